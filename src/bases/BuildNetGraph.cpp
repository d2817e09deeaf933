/*
 * Builds the net graph from corner sequences. AddSequences stores each sequence's moves, counts
 * its game at the root and walks the new sequences through a queue. Advance plays each move in the
 * canonical frame of its position, EdgeOf finds or creates the edge and its canonical child, and
 * PositionOf interns keys in the open-addressing table. A sequence reaching a position with fewer
 * than minGames_ arrivals waits on that position's list, and the arrival that reaches the
 * threshold puts every waiting sequence back on the queue.
 */
#include "bases/BuildNetGraph.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace kessaro {

namespace {

// Counts from the mover's side: Winner 1 or 2 is compared with the mover's colour, 0 counts as
// unknown; Strongest[0] keeps the mover's highest rank, Strongest[1] the opponent's.
void CountGame(StatRecord& r, const TKeptGame& g, bool moverWhite) {
  StatTriple& t = r.Triples[static_cast<std::size_t>(g.Category)];
  const int mover = moverWhite ? 2 : 1;
  if (g.Winner == 0)
    ++t.Unknown;
  else if (g.Winner == mover)
    ++t.MoverWins;
  else
    ++t.OpponentWins;
  const std::uint8_t own = moverWhite ? g.WhiteRank : g.BlackRank;
  const std::uint8_t other = moverWhite ? g.BlackRank : g.WhiteRank;
  r.Strongest[0] = std::max(r.Strongest[0], own);
  r.Strongest[1] = std::max(r.Strongest[1], other);
}

// A 64-bit mix of the key's bytes, eight at a time.
std::uint64_t Mix(std::uint64_t h) {
  // Shift-xor and multiply rounds spread every input bit, so both the low bits that pick a slot
  // and the high half kept as a tag depend on the whole key.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

// A minimum of 0 is raised to 1, so a position then expands on its first arrival. games_ is a
// reference: the caller's vector must outlive the graph.
TNetGraph::TNetGraph(int w, int h, std::uint32_t minGames, const std::vector<TKeptGame>& games)
    : frames_(w, h),
      minGames_(std::max<std::uint32_t>(minGames, 1)),
      games_(games),
      keyBytes_(frames_.KeyBytes()) {}

// Swapping with empty vectors frees their capacity; root_, rootStats_ and the frames stay.
void TNetGraph::Release() {
  std::vector<TSeqState>().swap(seqs_);
  std::vector<std::uint8_t>().swap(heldMoves_);
  std::vector<std::unique_ptr<std::uint8_t[]>>().swap(keys_);
  positions_.clear();
  std::vector<std::uint64_t>().swap(table_);
  hot_.clear();
  cold_.clear();
  bigStats_.clear();
}

// Without a full record the bytes are read back, e.g. category 1 from Small[5], Small[6] and
// Small[7].
StatRecord TNetGraph::Stats(std::uint32_t e) const {
  const TEdgeCold& c = cold_[e];
  if (c.BigStats != kNone) return bigStats_[c.BigStats];
  StatRecord r;
  r.Strongest = {c.Small[0], c.Small[1]};
  for (std::size_t k = 0; k < kStatCategories; ++k)
    r.Triples[k] = {c.Small[2 + 3 * k], c.Small[3 + 3 * k], c.Small[4 + 3 * k]};
  return r;
}

void TNetGraph::CountPass(std::uint32_t e, const TKeptGame& g, bool moverWhite) {
  TEdgeCold& c = cold_[e];
  if (c.BigStats == kNone) {
    const int mover = moverWhite ? 2 : 1;
    // Category 1 with the mover winning gives 2 + 3 + 0 = 5; an unknown result gives 7.
    const std::size_t at = 2 + 3 * static_cast<std::size_t>(g.Category) +
                           (g.Winner == 0       ? 2
                            : g.Winner == mover ? 0
                                                : 1);
    if (c.Small[at] < 0xFF) {
      ++c.Small[at];
      const std::uint8_t own = moverWhite ? g.WhiteRank : g.BlackRank;
      const std::uint8_t other = moverWhite ? g.BlackRank : g.WhiteRank;
      c.Small[0] = std::max(c.Small[0], own);
      c.Small[1] = std::max(c.Small[1], other);
      return;
    }
    // Stats still reads Small here, as BigStats is set only after the push; from then on every
    // game of this edge is counted in the full record.
    c.BigStats = bigStats_.push_back(Stats(e));
  }
  CountGame(bigStats_[c.BigStats], g, moverWhite);
}

void TNetGraph::AddSequences(std::vector<TCornerSeq>& seqs) {
  // The empty corner becomes the root and is expanded at once, so every sequence plays its first
  // move whatever minGames_ is.
  if (positions_.size() == 0) {
    TMatrix empty(static_cast<std::size_t>(frames_.Cells()), kCellEmpty);
    std::string key;
    frames_.Pack(empty, key);
    root_ = PositionOf(key);
    positions_[root_].Flags |= kExpanded;
  }
  std::deque<std::uint32_t> active;
  for (TCornerSeq& seq : seqs) {
    TSeqState state;
    state.Game = seq.Game;
    state.Steps = static_cast<std::uint32_t>(seq.Moves.size());
    state.LastVarIndex = seq.VarIndex.empty() ? 0 : seq.VarIndex.back();
    state.Corner = seq.Corner;
    state.EndedBySetup = seq.EndedBySetup;
    state.Position = root_;
    // Moves, VarIndex and MoveNumber lie back to back from SpillAt, which Load reads as three
    // arrays of Steps 16-bit words.
    state.SpillAt = seqFile_ != nullptr ? seqFile_->Bytes() : heldMoves_.size();
    Store(seq.Moves.data(), state.Steps * sizeof(TMoveWord));
    Store(seq.VarIndex.data(), state.Steps * sizeof(std::uint16_t));
    Store(seq.MoveNumber.data(), state.Steps * sizeof(std::uint16_t));
    totalSteps_ += state.Steps;
    // Counted per sequence from Black's side, so a game with several corners counts once per
    // corner.
    CountGame(rootStats_, games_[seq.Game], false);
    active.push_back(static_cast<std::uint32_t>(seqs_.size()));
    seqs_.push_back(state);
  }
  // While current_ is set, Load points into this call's vectors and Advance keeps their stones, so
  // only sequences of earlier calls are read back and replayed.
  currentFirst_ = static_cast<std::uint32_t>(seqs_.size() - seqs.size());
  current_ = &seqs;
  currentStones_.assign(seqs.size(), TMatrix());
  while (!active.empty()) {
    const std::uint32_t s = active.front();
    active.pop_front();
    Advance(s, active);
  }
  current_ = nullptr;
  seqs.clear();
  std::vector<TMatrix>().swap(currentStones_);
}

// Without a file the bytes go to the end of heldMoves_, whose size was taken as SpillAt.
void TNetGraph::Store(const void* data, std::size_t size) {
  if (seqFile_ != nullptr) return seqFile_->AppendBytes(data, size);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  heldMoves_.insert(heldMoves_.end(), bytes, bytes + size);
}

bool TNetGraph::Load(std::uint32_t s) {
  const TSeqState& seq = seqs_[s];
  const std::size_t n = seq.Steps;
  if (current_ != nullptr && s >= currentFirst_) {
    const TCornerSeq& taken = (*current_)[s - currentFirst_];
    moves_ = taken.Moves.data();
    varIndex_ = taken.VarIndex.data();
    moveNumber_ = taken.MoveNumber.data();
    return true;
  }
  // With a file, Store never fills heldMoves_, so it serves as the read buffer. The copy into
  // loadedMoves_ gives aligned 16-bit arrays that stay valid until the next Load.
  const std::uint8_t* at = heldMoves_.data() + (seqFile_ == nullptr ? seq.SpillAt : 0);
  if (seqFile_ != nullptr) {
    heldMoves_.resize(n * 6);
    if (!seqFile_->ReadAt(seq.SpillAt, heldMoves_.data(), n * 6)) return false;
    at = heldMoves_.data();
  }
  loadedMoves_.resize(n * 3);
  std::memcpy(loadedMoves_.data(), at, n * 6);
  moves_ = loadedMoves_.data();
  varIndex_ = loadedMoves_.data() + n;
  moveNumber_ = loadedMoves_.data() + 2 * n;
  return true;
}

std::uint64_t TNetGraph::HashKey(const std::uint8_t* key) const {
  // Seeded with the key length; whole words are mixed in turn and the tail zero-padded: 19 bytes
  // give words at 0 and 8, then 3 bytes at 16.
  std::uint64_t h = keyBytes_;
  std::size_t i = 0;
  for (; i + 8 <= keyBytes_; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, key + i, 8);
    h = Mix(h ^ w);
  }
  if (i < keyBytes_) {
    std::uint64_t w = 0;
    std::memcpy(&w, key + i, keyBytes_ - i);
    h = Mix(h ^ w);
  }
  return h;
}

void TNetGraph::GrowTable() {
  // Sizes stay powers of two so that masking picks a slot; slots keep only half the hash, so each
  // key is hashed again.
  const std::size_t size = table_.empty() ? std::size_t{1} << 12 : table_.size() * 2;
  std::vector<std::uint64_t>().swap(table_);
  table_.assign(size, 0);
  const std::size_t mask = size - 1;
  for (std::uint32_t p = 0; p < positions_.size(); ++p) {
    const std::uint64_t h = HashKey(KeyOf(p));
    std::size_t i = h & mask;
    while (table_[i] != 0) i = (i + 1) & mask;
    table_[i] = (h & 0xFFFFFFFF00000000ull) | (std::uint64_t{p} + 1);
  }
}

std::uint32_t TNetGraph::PositionOf(const std::string& key) {
  const auto* k = reinterpret_cast<const std::uint8_t*>(key.data());
  // At most three quarters full, so that a search ends within a few slots.
  if ((std::size_t{positions_.size()} + 1) * 4 > table_.size() * 3) GrowTable();
  const std::uint64_t h = HashKey(k);
  const std::uint64_t tag = h & 0xFFFFFFFF00000000ull;
  const std::size_t mask = table_.size() - 1;
  std::size_t i = h & mask;
  for (; table_[i] != 0; i = (i + 1) & mask) {
    // A different tag rules a slot out without comparing keys.
    if ((table_[i] & 0xFFFFFFFF00000000ull) != tag) continue;
    const auto p = static_cast<std::uint32_t>((table_[i] & 0xFFFFFFFFu) - 1);
    if (std::memcmp(KeyOf(p), k, keyBytes_) == 0) return p;
  }
  // Not found: the new position takes the empty slot where the probe stopped; keys get a new block
  // every 2^15 positions.
  const std::uint32_t p = positions_.push_back(TPosition{});
  if ((p >> kKeyShift) == keys_.size())
    keys_.push_back(std::make_unique<std::uint8_t[]>(keyBytes_ << kKeyShift));
  std::memcpy(const_cast<std::uint8_t*>(KeyOf(p)), k, keyBytes_);
  table_[i] = tag | (std::uint64_t{p} + 1);
  return p;
}

void TNetGraph::Advance(std::uint32_t s, std::deque<std::uint32_t>& active) {
  TSeqState& w = seqs_[s];
  // A finished sequence, or one at an unexpanded position, does nothing; a failed Load stops the
  // walk here.
  if (w.Step >= w.Steps || !(positions_[w.Position].Flags & kExpanded)) return;
  if (!Load(s)) return;
  const TKeptGame& game = games_[w.Game];
  const int width = RegionWidth(frames_.Region()), height = RegionHeight(frames_.Region());
  // The stones the walk placed so far: kept for a sequence of this call, else placed again
  // in the same order.
  const bool current = current_ != nullptr && s >= currentFirst_;
  TMatrix& stones = current ? currentStones_[s - currentFirst_] : stones_;
  // A sequence of an earlier call, or one walked here the first time, replays its first Step
  // moves, as stones_ is shared scratch.
  if (!current || stones.empty()) {
    stones.assign(static_cast<std::size_t>(frames_.Cells()), kCellEmpty);
    for (std::uint32_t i = 0; i < w.Step; ++i) {
      const TMoveWord m = moves_[i];
      PlaceStone(stones, rkCorner, width, (m & kWhiteBit) ? kCellWhite : kCellBlack, MoveY(m),
                 MoveX(m), height);
    }
  }
  while (positions_[w.Position].Flags & kExpanded) {
    if (w.Step >= w.Steps) return;
    const TMoveWord m = moves_[w.Step];
    const int x = MoveX(m), y = MoveY(m);
    // A stone removed by a capture from outside the region cannot be followed.
    if (stones[static_cast<std::size_t>(x + y * width)] != kCellEmpty) {
      // Step at the maximum makes every later call return at once.
      w.Step = std::numeric_limits<std::uint32_t>::max();
      return;
    }
    // The move in the canonical frame; under a symmetric position the smallest image.
    TSymmetry code = w.ToCanon;
    TMoveWord best = frames_.Move(m, code);
    TPosition& at = positions_[w.Position];
    if (!(at.Flags & kStabilizerKnown)) {
      at.Stabilizer = frames_.Stabilizer(KeyOf(w.Position), scratch_);
      at.Flags |= kStabilizerKnown;
    }
    // Each stabilizing code maps the position onto itself, so composed with ToCanon it gives
    // another image of the same move; keeping the smallest image lets equivalent moves share one
    // edge.
    if (at.Stabilizer != 0)
      for (TSymmetry st : frames_.Codes()) {
        if (!(at.Stabilizer & (1u << st))) continue;
        const TSymmetry c = ComposeSymmetry(w.ToCanon, st);
        const TMoveWord image = frames_.Move(m, c);
        if (image < best) {
          best = image;
          code = c;
        }
      }
    const std::uint32_t e = EdgeOf(w.Position, best);
    if (passes_ != nullptr)
      passes_->Append(TEdgePass{e, game.BaseNumber, moveNumber_[w.Step],
                                static_cast<std::uint8_t>(1u << ((w.Corner >> 1) & 3)), 0});
    TEdgeCold& edge = cold_[e];
    // Woken sequences may be walked after later-numbered ones, so the lowest sequence number, not
    // the first walked, supplies the First fields.
    if (edge.Count == 0 || s < edge.FirstSeq) {
      edge.FirstSeq = s;
      edge.FirstVarIndex = varIndex_[w.Step];
      edge.FirstCode = code;
    }
    ++edge.Count;
    CountPass(e, game, (m & kWhiteBit) != 0);
    PlaceStone(stones, rkCorner, width, (m & kWhiteBit) ? kCellWhite : kCellBlack, y, x, height);
    const TEdgeHot& hot = hot_[e];
    // The canonical From frame turns into the canonical To frame by the inverse child code.
    w.ToCanon = ComposeSymmetry(code, InverseSymmetry(hot.ChildCode));
    w.Position = hot.To;
    ++w.Step;
    TPosition& to = positions_[hot.To];
    ++to.Arrivals;
    // With minGames_ 3 the third arrival expands the position: this sequence goes on in the loop
    // and the two waiting ones are queued, read from the latest-first list and pushed in reverse.
    if (!(to.Flags & kExpanded) && to.Arrivals >= minGames_) {
      to.Flags |= kExpanded;
      // The waiting sequences go on in the order they came.
      woken_.clear();
      for (std::uint32_t o = to.WaitHead; o != kNone; o = seqs_[o].NextWaiting) woken_.push_back(o);
      for (auto it = woken_.rbegin(); it != woken_.rend(); ++it) active.push_back(*it);
      to.WaitHead = kNone;
    } else if (!(to.Flags & kExpanded)) {
      // Step is already past the move, so a woken walk resumes at the next one; the loop ends as
      // the position is not expanded.
      w.NextWaiting = to.WaitHead;
      to.WaitHead = s;
    }
  }
}

std::uint32_t TNetGraph::EdgeOf(std::uint32_t from, TMoveWord move) {
  // The edge found moves to the front of its position's list, so that the moves played most
  // are found first.
  std::uint32_t& head = positions_[from].FirstEdge;
  for (std::uint32_t prev = kNone, e = head; e != kNone; prev = e, e = hot_[e].Next) {
    if (hot_[e].Move != move) continue;
    if (prev != kNone) {
      hot_[prev].Next = hot_[e].Next;
      hot_[e].Next = head;
      head = e;
    }
    return e;
  }
  // The from key is already canonical, so the move is played in that frame; ChildCode is the
  // inverse of the code that canonicalises the child.
  const int width = RegionWidth(frames_.Region()), height = RegionHeight(frames_.Region());
  frames_.Unpack(KeyOf(from), scratch_);
  PlaceStone(scratch_, rkCorner, width, (move & kWhiteBit) ? kCellWhite : kCellBlack, MoveY(move),
             MoveX(move), height);
  const TSymmetry toCanon = frames_.Canonical(scratch_, canon_);
  TEdgeHot hot;
  hot.Move = move;
  hot.ChildCode = InverseSymmetry(toCanon);
  hot.To = PositionOf(canon_);  // may add a position: `head` is taken again below
  TEdgeCold cold;
  cold.From = from;
  const std::uint32_t id = hot_.push_back(hot);
  cold_.push_back(cold);
  hot_[id].Next = positions_[from].FirstEdge;
  positions_[from].FirstEdge = id;
  return id;
}

}  // namespace kessaro
