#pragma once
// The database build's second stage: the net graph. Corner sequences walk from the empty
// corner through positions keyed by their canonical form under the region's symmetries and
// colour inversion, so that move orders and orientations that reach one position share its
// moves; a position that fewer than MinGames sequences reach is not expanded.

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bases/BuildGames.h"
#include "bases/BuildSpill.h"
#include "bases/Statistic.h"
#include "board/PointTypes.h"
#include "board/PositionFunc.h"
#include "board/SymmetryFunctions.h"

namespace kessaro {

// Positions and moves under the region's symmetries.
class TFrames {
 public:
  TFrames(int w, int h) : w_(w), h_(h), region_(MakeRegion(rkCorner, w, h)) {
    const std::uint8_t geometric = RegionSymmetries(region_);
    // Geometric codes first: where a colour swap gives the same image as a turn, the turn
    // is kept, so that a path shows its moves in the colours they were played in.
    for (TSymmetry colours : {TSymmetry{0}, kSymColours})
      for (int c = 0; c < 8; ++c)
        if (geometric & (1u << c)) codes_.push_back(static_cast<TSymmetry>(c | colours));
    // For every code (and the identity, which a region without symmetries does not list),
    // the cell of the position that lands on each cell of the image.
    std::vector<TSymmetry> all = codes_;
    all.push_back(0);
    for (TSymmetry c : all) {
      std::vector<std::uint16_t>& from = sources_[c];
      from.resize(static_cast<std::size_t>(w * h));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          int tx = x, ty = y;
          TransformXY(tx, ty, c, w, h);
          from[static_cast<std::size_t>(tx + ty * w)] = static_cast<std::uint16_t>(x + y * w);
        }
    }
  }

  TRegionWord Region() const { return region_; }
  int Cells() const { return w_ * h_; }
  const std::vector<TSymmetry>& Codes() const { return codes_; }

  TMoveWord Move(TMoveWord m, TSymmetry code) const { return TransformMove(m, code, w_, h_); }

  // Four cells a byte, the first in the high bits, so that packed keys compare as the cells.
  void Pack(const TMatrix& p, std::string& key) const { PackImage(p, 0, key); }
  std::size_t KeyBytes() const { return (static_cast<std::size_t>(Cells()) + 3) / 4; }
  void Unpack(const std::uint8_t* key, TMatrix& p) const {
    p.assign(static_cast<std::size_t>(Cells()), kCellEmpty);
    for (std::size_t i = 0; i < p.size(); ++i)
      p[i] = static_cast<std::uint8_t>((key[i / 4] >> (6 - 2 * (i % 4))) & 3);
  }
  // The packed canonical form of a position (the smallest image) and the code that gives it.
  // Images are compared cell by cell up to the first difference, without building them.
  TSymmetry Canonical(const TMatrix& p, std::string& canon) const {
    TSymmetry best = 0;
    for (TSymmetry c : codes_) {
      if (c == 0) continue;
      const std::uint16_t* a = sources_[c].data();
      const std::uint16_t* b = sources_[best].data();
      for (std::size_t j = 0, n = p.size(); j < n; ++j) {
        const std::uint8_t va = Cell(p[a[j]], c), vb = Cell(p[b[j]], best);
        if (va != vb) {
          if (va < vb) best = c;
          break;
        }
      }
    }
    PackImage(p, best, canon);
    return best;
  }
  // Codes under which the position is unchanged, as a mask; `p` is scratch.
  std::uint16_t Stabilizer(const std::uint8_t* key, TMatrix& p) const {
    Unpack(key, p);
    std::uint16_t mask = 0;
    for (TSymmetry c : codes_) {
      const std::uint16_t* from = sources_[c].data();
      bool same = true;
      for (std::size_t j = 0; same && j < p.size(); ++j) same = Cell(p[from[j]], c) == p[j];
      if (same) mask = static_cast<std::uint16_t>(mask | 1u << c);
    }
    return mask;
  }

 private:
  // A cell's value in the image of a code: the colours swap under the colour bit.
  static std::uint8_t Cell(std::uint8_t v, TSymmetry code) {
    v &= 3;
    return (code & kSymColours) && (v == kCellBlack || v == kCellWhite)
               ? static_cast<std::uint8_t>(v ^ 3)
               : v;
  }
  void PackImage(const TMatrix& p, TSymmetry code, std::string& key) const {
    const std::uint16_t* from = sources_[code].data();
    key.assign((p.size() + 3) / 4, '\0');
    for (std::size_t i = 0; i < p.size(); ++i)
      key[i / 4] = static_cast<char>(static_cast<unsigned char>(key[i / 4]) |
                                     Cell(p[from[i]], code) << (6 - 2 * (i % 4)));
  }

  int w_, h_;
  TRegionWord region_;
  std::vector<TSymmetry> codes_;
  std::array<std::vector<std::uint16_t>, 16> sources_;
};

// What a build keeps of a game once it is read, a million of them at a time: its moves and
// sort keys wait on disk.
struct TKeptGame {
  std::uint64_t MovesAt = 0;  // in the moves file, MoveCount moves
  std::uint32_t MoveCount = 0;
  std::uint32_t VarNumber = 0;   // in the variations base, 0 while not referenced
  std::uint32_t BaseNumber = 0;  // in the game base, 0 for a game it could not take
  std::uint8_t BlackRank = 0, WhiteRank = 0;
  std::uint8_t Category = scUnknown;  // a TStatCategory
  std::uint8_t Winner = 0;            // 1 Black, 2 White
};

// Records in blocks of a fixed size: growing never moves what is stored nor holds two copies
// of it, and an index stays valid.
template <typename T>
class TBlockVector {
 public:
  static constexpr unsigned kShift = 15;
  static constexpr std::uint32_t kMask = (1u << kShift) - 1;

  std::uint32_t size() const { return size_; }
  T& operator[](std::uint32_t i) { return blocks_[i >> kShift][i & kMask]; }
  const T& operator[](std::uint32_t i) const { return blocks_[i >> kShift][i & kMask]; }
  std::uint32_t push_back(const T& v) {
    if ((size_ >> kShift) == blocks_.size()) blocks_.push_back(std::make_unique<T[]>(kMask + 1));
    (*this)[size_] = v;
    return size_++;
  }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::uint32_t size_ = 0;
};

// One step of a corner sequence along an edge: the games behind each net record.
struct TEdgePass {
  std::uint32_t Edge = 0;
  std::uint32_t Game = 0;        // in the game base, 0 for a game it could not take
  std::uint16_t MoveNumber = 0;  // of the step among the main line's nodes
  std::uint8_t Corners = 0;      // the bit of the corner that made the step
  std::uint8_t Unused = 0;
};
static_assert(sizeof(TEdgePass) == 12);

// The net graph, kept compact because it holds a record per position and per move of the
// net: positions in an open-addressing table over their packed keys (stored together, a
// fixed number of bytes each), edges as a hot part for the walk (target, move, the next edge
// of the same position) and a cold part with the statistics, everything numbered by integers.
// Statistics start as byte counters and move to a full record when one would overflow.
class TNetGraph {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // What stays of a corner sequence once its moves wait in the sequence file: a few dozen
  // bytes, while millions of them wait for good at positions too few games reach.
  struct TSeqState {
    std::uint64_t SpillAt = 0;  // its moves, then their VarIndex, then their MoveNumber
    std::uint32_t Game = 0;
    std::uint32_t Steps = 0;  // the number of moves
    std::uint32_t Position = 0;
    std::uint32_t Step = 0;  // the next move to play
    std::uint32_t NextWaiting = kNone;
    std::uint16_t LastVarIndex = 0;
    std::uint8_t Corner = 0;
    TSymmetry ToCanon = 0;  // turns the stones into the canonical form of Position
    bool EndedBySetup = false;
  };

  TNetGraph(int w, int h, std::uint32_t minGames, const std::vector<TKeptGame>& games);

  // Takes the sequences (their Game counted in `games`) and walks them, with those that wait
  // at positions they expand, as far as the net expands; their moves go to the sequence
  // file. Where a walk stops does not depend on the order of the calls: a position expands
  // once MinGames sequences reach it, and every sequence waiting there goes on.
  void AddSequences(std::vector<TCornerSeq>& seqs);
  // The corner sequences taken, in order, and the moves of all.
  std::uint32_t SequenceCount() const { return static_cast<std::uint32_t>(seqs_.size()); }
  const TSeqState& Sequence(std::uint32_t s) const { return seqs_[s]; }
  std::uint64_t TotalSteps() const { return totalSteps_; }

  TFrames& Frames() { return frames_; }
  // Every step of the walks is written to `passes` (for the game lists) when it is given;
  // the file is the caller's and must outlive the walks.
  void SetPassFile(TSpillFile* passes) { passes_ = passes; }
  // With a file, the moves of a sequence wait there while it is not walked, else in memory.
  // The file is the caller's.
  void SetSequenceFile(TSpillFile* file) { seqFile_ = file; }
  std::uint32_t Root() const { return root_; }
  const StatRecord& RootStats() const { return rootStats_; }

  // Positions, numbered in the order the walks first reached them.
  std::uint32_t PositionCount() const { return positions_.size(); }
  bool Expanded(std::uint32_t p) const { return positions_[p].Flags & kExpanded; }
  // The packed canonical form of position p.
  std::string Key(std::uint32_t p) const {
    const std::uint8_t* k = KeyOf(p);
    return std::string(reinterpret_cast<const char*>(k), keyBytes_);
  }
  // Calls f(edge) for every edge from position p, in no fixed order.
  template <typename F>
  void ForEachOut(std::uint32_t p, F&& f) const {
    for (std::uint32_t e = positions_[p].FirstEdge; e != kNone; e = hot_[e].Next) f(e);
  }

  // Edges, numbered in the order they were first played.
  std::uint32_t EdgeCount() const { return hot_.size(); }
  std::uint32_t From(std::uint32_t e) const { return cold_[e].From; }
  std::uint32_t To(std::uint32_t e) const { return hot_[e].To; }
  TMoveWord Move(std::uint32_t e) const { return hot_[e].Move; }  // in the canonical From frame
  // Turns the canonical To frame into the canonical From frame.
  TSymmetry ChildCode(std::uint32_t e) const { return hot_[e].ChildCode; }
  std::uint32_t Count(std::uint32_t e) const { return cold_[e].Count; }
  // The first corner sequence (in file order) that played the edge, for a leaf's game
  // reference: its move index and the code from its corner frame to the canonical From frame.
  std::uint32_t FirstSeq(std::uint32_t e) const { return cold_[e].FirstSeq; }
  std::uint16_t FirstVarIndex(std::uint32_t e) const { return cold_[e].FirstVarIndex; }
  TSymmetry FirstCode(std::uint32_t e) const { return cold_[e].FirstCode; }
  StatRecord Stats(std::uint32_t e) const;
  std::uint32_t Record(std::uint32_t e) const { return cold_[e].Record; }
  void SetRecord(std::uint32_t e, std::uint32_t record) { cold_[e].Record = record; }

  // Lets positions, edges and sequences go once the files no longer need them; the root's
  // statistic stays.
  void Release();

 private:
  static constexpr std::uint8_t kExpanded = 1, kStabilizerKnown = 2;
  struct TPosition {
    std::uint32_t Arrivals = 0;
    std::uint32_t WaitHead = kNone;   // sequences stopped here while not expanded, latest first
    std::uint32_t FirstEdge = kNone;  // the edges from here, a list through TEdgeHot::Next
    std::uint16_t Stabilizer = 0;
    std::uint8_t Flags = 0;
  };
  // What the walk reads at every step, 12 bytes.
  struct TEdgeHot {
    std::uint32_t To = 0;
    std::uint32_t Next = kNone;
    TMoveWord Move = kNoMove;
    TSymmetry ChildCode = 0;
  };
  // Byte counters of a statistic record: Strongest, then per category the mover's wins, the
  // opponent's wins and the unknown results.
  using TSmallStats = std::array<std::uint8_t, 2 + 3 * kStatCategories>;
  struct TEdgeCold {
    std::uint32_t From = 0;
    std::uint32_t Count = 0;
    std::uint32_t FirstSeq = 0;
    std::uint32_t Record = 0;
    std::uint32_t BigStats = kNone;  // in bigStats_ once a counter passed a byte
    std::uint16_t FirstVarIndex = 0;
    TSymmetry FirstCode = 0;
    TSmallStats Small{};
  };
  const std::uint8_t* KeyOf(std::uint32_t p) const {
    return &keys_[p >> kKeyShift][static_cast<std::size_t>(p & kKeyMask) * keyBytes_];
  }
  std::uint64_t HashKey(const std::uint8_t* key) const;
  std::uint32_t PositionOf(const std::string& key);
  void GrowTable();
  // Moves sequence s on while its position is expanded; it waits at the first one that is not.
  void Advance(std::uint32_t s, std::deque<std::uint32_t>& active);
  void Store(const void* data, std::size_t size);
  // The moves of sequence s at moves_, varIndex_ and moveNumber_; false when the file
  // failed (its fault shows when the build checks it).
  bool Load(std::uint32_t s);
  std::uint32_t EdgeOf(std::uint32_t from, TMoveWord move);
  void CountPass(std::uint32_t e, const TKeptGame& g, bool moverWhite);

  static constexpr unsigned kKeyShift = 15;
  static constexpr std::uint32_t kKeyMask = (1u << kKeyShift) - 1;

  TFrames frames_;
  std::uint32_t minGames_;
  const std::vector<TKeptGame>& games_;
  std::vector<TSeqState> seqs_;
  std::uint64_t totalSteps_ = 0;
  TSpillFile* seqFile_ = nullptr;
  // What the sequence file holds, without one; with one, the bytes of a sequence read back.
  std::vector<std::uint8_t> heldMoves_;
  // The sequences of the call being walked, from sequence currentFirst_ on, with the stones
  // of each walk while it waits within the call.
  const std::vector<TCornerSeq>* current_ = nullptr;
  std::vector<TMatrix> currentStones_;
  std::uint32_t currentFirst_ = 0;
  std::size_t keyBytes_;
  std::vector<std::unique_ptr<std::uint8_t[]>> keys_;  // blocks of 2^kKeyShift keys
  TBlockVector<TPosition> positions_;
  // Open addressing with linear probing: per slot the upper half of the key's hash and the
  // position + 1 (0 for an empty slot).
  std::vector<std::uint64_t> table_;
  TBlockVector<TEdgeHot> hot_;
  TBlockVector<TEdgeCold> cold_;
  TBlockVector<StatRecord> bigStats_;
  TSpillFile* passes_ = nullptr;
  std::uint32_t root_ = 0;
  StatRecord rootStats_;
  // Scratch of the walk, kept so that a step allocates nothing.
  TMatrix stones_, scratch_;
  // The moves of the sequence walked, with their VarIndex and MoveNumber.
  const TMoveWord* moves_ = nullptr;
  const std::uint16_t *varIndex_ = nullptr, *moveNumber_ = nullptr;
  std::vector<std::uint16_t> loadedMoves_;
  std::string canon_;
  std::vector<std::uint32_t> woken_;
};

}  // namespace kessaro
