/*
 * Reads and appends single variations kept in three files: a keyed position store, an index of
 * fixed 14-byte records, and a file of move data records, each record guarded by a Crc16. ReadVar
 * follows an index record to its move data and to the shared start position, then turns that
 * position back into the variation's own orientation by matching a stored Crc32 of the cells.
 * AppendVariation writes the move data, then the index record, then the position; the store's
 * write hook, OnPositionWritten, points every variation of that start at the position record's
 * current place. VarsEndsAgree and CheckVarsIndex check the files against each other.
 */
#include "bases/VarsBase.h"

#include <algorithm>

#include "board/CheckSum.h"
#include "board/PositionFunc.h"
#include "board/SymmetryFunctions.h"
#include "storage/ByteOrder.h"

namespace kessaro {
namespace {

// The cells of a region only: a matrix may be larger than the region it serves.
std::uint32_t MatrixCrc(const TMatrix& m) {
  // The checksum runs over the matrix as it stands, so AppendVariation trims the start to the
  // region's w * h cells before storing its checksum, and ReadVar compares decoded positions
  // against it.
  return Crc32(m.data(), m.size());
}

}  // namespace

TVarsBase::TVarsBase() {
  // The hook is set once for the object's lifetime, so it survives Close and Open; the store calls
  // it with the record's word index and data when it writes a record.
  positions_.OnWriteRecord = [this](TCustomPositionBase&, std::uint32_t index,
                                    const TPosData& data) { OnPositionWritten(index, data); };
}

TVarsBase::~TVarsBase() {
  Close();
}

bool TVarsBase::SetReadOnly(bool readOnly) {
  // Modes change only while closed; a true result means the base was open and the request was
  // ignored.
  if (!Active()) readOnly_ = readOnly;
  return Active();
}

bool TVarsBase::SetMapped(bool mapped) {
  if (!Active()) mapped_ = mapped;
  return Active();
}

bool TVarsBase::Active() const {
  return positions_.Active() && info_.Active() && data_.Active();
}

bool TVarsBase::Open(const std::string& fileName) {
  // Closing first lets Open be called on an open base; the modes set while closed go to each file
  // before it opens.
  Close();
  TSaveMap* files[] = {&positions_, &info_, &data_};
  const char* extensions[] = {".vpb", ".vim", ".vdm"};
  for (int i = 0; i < 3; ++i) {
    files[i]->SetMapped(mapped_);
    files[i]->SetReadOnly(readOnly_);
    files[i]->Open(fileName + extensions[i]);
  }
  // Active is false if any of the three files failed to open.
  return Active();
}

void TVarsBase::Close() {
  TSaveMap* files[] = {&positions_, &info_, &data_};
  for (TSaveMap* f : files) {
    // The save setting is passed on at close time, so SetSaveEnabled may change it at any point
    // before Close.
    f->SetSaveEnabled(saveEnabled_);
    f->Close();
  }
}

std::uint32_t TVarsBase::TakeErrors() {
  // The three files' error bits are combined with OR, so a bit set by any file shows in the
  // result.
  return positions_.TakeErrors() | info_.TakeErrors() | data_.TakeErrors();
}

std::array<std::uint8_t, kPosHeaderSize> TVarsBase::StoreHeader() const {
  std::array<std::uint8_t, kPosHeaderSize> bytes{};
  // Read keeps no state but the error bits, which a failed read sets.
  const_cast<TPosVarsBase&>(positions_).Read(bytes.data(), 0, kPosHeaderSize);
  return bytes;
}

std::uint32_t TVarsBase::Identity() const {
  const auto bytes = StoreHeader();
  // The base's identity is the Crc32 of the position store's header bytes, so it changes whenever
  // that header changes.
  return Crc32(bytes.data(), bytes.size());
}

std::uint32_t TVarsBase::RecordedCount() const {
  // Bytes 16 to 19 of the position store's header, read little-endian.
  return LoadLE32(StoreHeader().data() + 16);
}

std::uint32_t TVarsBase::VariationCount() const {
  // Rounds up, so a trailing partial record counts: 30 bytes give (30 + 13) / 14 = 3 variations,
  // and ReadIndex then rejects the third because 3 * 14 = 42 exceeds 30.
  return info_.Active() ? (info_.LogicalDataSize() + kVarIndexSize - 1) / kVarIndexSize : 0;
}

bool TVarsBase::ReadIndex(std::uint32_t n, TVarIndex& out) {
  // out is cleared first, so a false result never leaves stale fields.
  out = TVarIndex{};
  if (n == 0 || n > VariationCount() || std::uint64_t{n} * kVarIndexSize > info_.LogicalDataSize())
    return false;
  std::uint8_t b[kVarIndexSize];
  // Records are 1-based: record n occupies bytes (n - 1) * 14 up to n * 14 - 1.
  info_.Read(b, std::int64_t{n - 1} * kVarIndexSize, kVarIndexSize);
  // The last two bytes hold a little-endian Crc16 of the first twelve; a mismatch marks ".vim"
  // corrupt.
  if (Crc16(b, 12) != LoadLE16(b + 12)) {
    info_.MarkCorrupt();
    return false;
  }
  out.Next = LoadLE32(b);
  out.DataWord = LoadLE32(b + 4);
  out.PositionWord = LoadLE32(b + 8);
  return true;
}

void TVarsBase::WriteIndex(std::uint32_t n, const TVarIndex& index) {
  std::uint8_t b[kVarIndexSize];
  StoreLE32(b, index.Next);
  StoreLE32(b + 4, index.DataWord);
  StoreLE32(b + 8, index.PositionWord);
  StoreLE16(b + 12, Crc16(b, 12));
  // Nothing bounds n here: writing at VariationCount() + 1 extends the file, which is how
  // AppendVariation adds a record.
  info_.Write(b, std::int64_t{n - 1} * kVarIndexSize, kVarIndexSize);
}

bool TVarsBase::ReadVar(std::uint32_t n, TVar& v) {
  v = TVar{};
  TVarIndex index;
  if (!Active() || !ReadIndex(n, index)) return false;

  // The move data record, checked against the file before its items are read.
  const std::uint64_t at = (std::uint64_t{index.DataWord} - 1) * 4;
  if (index.DataWord == 0 || at + kVarDataHeadSize > data_.LogicalDataSize()) {
    data_.MarkCorrupt();
    return false;
  }
  std::uint8_t head[kVarDataHeadSize];
  data_.Read(head, static_cast<std::int64_t>(at), kVarDataHeadSize);
  // Head layout as AppendVariation writes it: bytes 4-7 hold the Crc32 of the start cells, bytes
  // 8-9 the move count, and bytes 10-11 a Crc16 over bytes 0-9 followed by the moves. Each move
  // takes 3 bytes.
  const std::uint32_t m = LoadLE16(head + 8);
  // The move count is checked against the file before the buffer is sized, so a count that reaches
  // past ".vdm" fails here instead of in the read.
  if (at + kVarDataHeadSize + std::uint64_t{m} * kVarMoveSize > data_.LogicalDataSize()) {
    data_.MarkCorrupt();
    return false;
  }
  std::vector<std::uint8_t> items(std::size_t{m} * kVarMoveSize);
  // With no moves there is nothing to read.
  if (m != 0)
    data_.Read(items.data(), static_cast<std::int64_t>(at + kVarDataHeadSize),
               static_cast<std::uint32_t>(items.size()));
  if (Crc16Continue(Crc16(head, 10), items.data(), items.size()) != LoadLE16(head + 10)) {
    data_.MarkCorrupt();
    return false;
  }
  // The checksum is read now but compared only after the start position is decoded.
  const std::uint32_t storedCrc = LoadLE32(head + 4);
  for (std::uint32_t i = 0; i < m; ++i)
    v.Moves.push_back({LoadLE16(&items[i * kVarMoveSize]), items[i * kVarMoveSize + 2]});
  v.Id = n;

  TPosRecord record;
  TRegionWord region = 0;
  if (!positions_.ReadPositionRecord(index.PositionWord, record) ||
      !DecodePosition(record.Position, v.StartPosition, region)) {
    // v is reset, so a failed position read returns an empty variation with no moves.
    v = TVar{};
    return false;
  }
  v.Region = region;
  const int w = RegionWidth(region), h = RegionHeight(region);
  // A match means the stored position is already in this variation's orientation.
  if (MatrixCrc(v.StartPosition) == storedCrc) return true;

  // The shared start position is stored in another orientation: find the code that turns it
  // back into this variation's own. The colour swap alone is tried as well, since the store
  // matches positions under it.
  const TMatrix stored = v.StartPosition;
  const std::uint8_t codes = RegionSymmetries(region);
  // Code 0 is always tried; other codes are tried only when their bit is set in
  // RegionSymmetries(region). Code 0 tests only the colour swap, since the unturned position was
  // checked above.
  for (TSymmetry c = 0; c < 8; ++c) {
    if (c != 0 && !(codes & (1u << c))) continue;
    TMatrix turned = stored;
    if (c != 0) {
      TransformMatrix(turned, c, w, h);
      if (MatrixCrc(turned) == storedCrc) {
        v.StartPosition = std::move(turned);
        return true;
      }
    }
    // turned is inverted after the plain turn was tested, so each code tries its turn alone and
    // its turn with colours swapped.
    InvertColours(turned);
    if (MatrixCrc(turned) == storedCrc) {
      v.StartPosition = std::move(turned);
      return true;
    }
  }
  // When no orientation matches, the variation is reported unreadable, with Moves and
  // StartPosition emptied while Id and Region stay set.
  v.Moves.clear();
  v.StartPosition.clear();
  return false;
}

void TVarsBase::OnPositionWritten(std::uint32_t index, const TPosData& data) {
  // Only records holding the 12-byte variation data carry a chain; records of any other size are
  // left alone.
  if (data.size() != kVarPosDataSize) return;
  // Every variation of the chain points at the record's new place; a chain longer than the
  // index is a cycle.
  std::uint32_t n = LoadLE32(data.data());
  for (std::uint32_t steps = 0; n != 0 && steps <= VariationCount(); ++steps) {
    TVarIndex record;
    // The walk stops at the first record that already names index, so an already re-pointed chain
    // is not walked again; a failed read also ends the walk.
    if (!ReadIndex(n, record) || record.PositionWord == index) return;
    record.PositionWord = index;
    WriteIndex(n, record);
    n = record.Next;
  }
}

std::uint32_t TVarsBase::AppendVariation(const TMatrix& start, TRegionWord region,
                                         const TVarMoves& moves) {
  // The move count is stored in 16 bits, hence the limit of 0xFFFF moves. The failure result is 0
  // because variation numbers start at 1.
  if (!Active() || readOnly_ || moves.size() > 0xFFFF) return 0;
  const int w = RegionWidth(region), h = RegionHeight(region);
  if (!IsValidRegion(region) || start.size() < static_cast<std::size_t>(w * h)) return 0;
  // Only the region's w * h cells are kept, so the checksum and the stored position ignore any
  // larger remainder of start.
  const TMatrix own(start.begin(), start.begin() + w * h);

  // The move data record at the end of ".vdm", padded to whole words.
  const std::uint32_t word = (data_.LogicalDataSize() + 3) / 4 + 1;
  std::vector<std::uint8_t> b(kVarDataHeadSize + moves.size() * kVarMoveSize);
  StoreLE32(b.data() + 4, MatrixCrc(own));
  StoreLE16(b.data() + 8, static_cast<std::uint16_t>(moves.size()));
  for (std::size_t i = 0; i < moves.size(); ++i) {
    StoreLE16(&b[kVarDataHeadSize + i * kVarMoveSize], moves[i].Move);
    b[kVarDataHeadSize + i * kVarMoveSize + 2] = moves[i].Annotation;
  }
  StoreLE16(b.data() + 10, Crc16Continue(Crc16(b.data(), 10), b.data() + kVarDataHeadSize,
                                         b.size() - kVarDataHeadSize));
  // Zero padding to a multiple of four keeps the next record on a word boundary. The Crc16 above
  // was taken before padding, so it does not cover the padding.
  b.resize((b.size() + 3) / 4 * 4, 0);
  data_.Write(b.data(), std::int64_t{word - 1} * 4, static_cast<std::uint32_t>(b.size()));

  // The index record first, chained in front of the variations of the same start; storing
  // the position then points the whole chain at the record (OnPositionWritten).
  TSymmetry code = 0;
  TPosData data;
  std::uint32_t first = 0;
  // A record found here names the head of the existing chain, which becomes this variation's Next;
  // with no record, the chain starts here with Next 0.
  if (positions_.FindPosition(own, region, code, data) && data.size() == kVarPosDataSize)
    first = LoadLE32(data.data());
  data.assign(kVarPosDataSize, 0);
  const std::uint32_t n = VariationCount() + 1;
  // The index record must exist before StorePosition, because the write hook reads it through
  // ReadIndex to fill in PositionWord, which is written as 0 here.
  WriteIndex(n, {first, word, 0});
  StoreLE32(data.data(), n);
  if (!positions_.StorePosition(own, region, data)) return 0;
  return n;
}

bool VarsEndsAgree(TVarsBase& vars) {
  if (!vars.Active()) return false;
  const std::uint32_t count = vars.VariationCount();
  const std::uint64_t dataSize = vars.MoveData().LogicalDataSize();
  TVarIndex index;
  // An empty index agrees only with an empty ".vdm".
  if (count == 0) return dataSize == 0;
  const bool read = vars.ReadIndex(count, index) && index.DataWord != 0;
  vars.TakeErrors();  // what a read met is told by the answer
  if (!read) return false;
  const std::uint64_t at = (std::uint64_t{index.DataWord} - 1) * 4;
  if (at + kVarDataHeadSize > dataSize) return false;
  std::uint8_t head[kVarDataHeadSize];
  vars.MoveData().Read(head, static_cast<std::int64_t>(at), kVarDataHeadSize);
  // For example, a record at byte 32 with 3 moves ends at 32 + (12 + 9 + 3) / 4 * 4 = 56, so data
  // sizes 53 to 56 agree.
  const std::uint64_t end =
      at + (kVarDataHeadSize + std::uint64_t{LoadLE16(head + 8)} * kVarMoveSize + 3) / 4 * 4;
  // The last record may end inside its final padding word.
  return end >= dataSize && end - dataSize < 4;
}

TVarsIndexCheck CheckVarsIndex(TVarsBase& vars, std::size_t reportLimit) {
  TVarsIndexCheck result;
  if (!vars.Active()) return result;
  const std::uint32_t count = vars.VariationCount();
  result.variations = count;
  result.dataSize = vars.MoveData().LogicalDataSize();
  // The position record each variation names, checked below against the chains.
  std::vector<std::uint32_t> positionOf(std::size_t{count} + 1, 0);
  // Every bad record is counted, but only the first reportLimit numbers are listed.
  const auto bad = [&](std::uint32_t n) {
    ++result.badRecords;
    if (result.firstBad.size() < reportLimit) result.firstBad.push_back(n);
  };
  for (std::uint32_t n = 1; n <= count; ++n) {
    TVarIndex index;
    // A Next beyond count would point outside the index, so such a record is bad even though it
    // reads.
    if (!vars.ReadIndex(n, index) || index.DataWord == 0 || index.Next > count) {
      bad(n);
      continue;
    }
    const std::uint64_t at = (std::uint64_t{index.DataWord} - 1) * 4;
    std::uint8_t head[kVarDataHeadSize];
    if (at + kVarDataHeadSize > result.dataSize) {
      bad(n);
      continue;
    }
    vars.MoveData().Read(head, static_cast<std::int64_t>(at), kVarDataHeadSize);
    const std::uint64_t size = kVarDataHeadSize + std::uint64_t{LoadLE16(head + 8)} * kVarMoveSize;
    if (at + size > result.dataSize) {
      bad(n);
      continue;
    }
    result.dataBytes += (size + 3) / 4 * 4;  // records are padded to whole words
    positionOf[n] = index.PositionWord;
  }
  // Every variation is in the chain of the position it names, and in no other.
  std::vector<bool> seen(std::size_t{count} + 1, false);
  // Each position record with 12 bytes of data starts a chain; any other data size counts as a bad
  // chain.
  ForEachPosition(vars.Positions(), [&](const TPosTable&, const TPosRecord& record) {
    if (record.Data.size() != kVarPosDataSize) {
      ++result.badChains;
      return;
    }
    std::uint32_t n = LoadLE32(record.Data.data());
    for (std::uint32_t steps = 0; n != 0; ++steps) {
      TVarIndex index;
      // A chain fails at the first variation that is outside the index, already seen (a cycle or a
      // variation in two chains), names another position record, or cannot be read. steps > count
      // also stops a chain longer than the index.
      if (n > count || seen[n] || steps > count || positionOf[n] != record.Index ||
          !vars.ReadIndex(n, index)) {
        ++result.badChains;
        return;
      }
      seen[n] = true;
      // chained grows only for variations reached for the first time, so Ok() requires each
      // variation to be reached exactly once.
      ++result.chained;
      n = index.Next;
    }
  });
  // The last record of ".vdm" may end inside its final padding word.
  if (result.dataBytes > result.dataSize && result.dataBytes - result.dataSize < 4)
    result.dataSize = result.dataBytes;
  // Errors met by the reads are cleared here; the counts carry the result.
  vars.TakeErrors();
  return result;
}

void TransformVar(TVar& v, TSymmetry code) {
  const int w = RegionWidth(v.Region), h = RegionHeight(v.Region);
  for (TVarMove& item : v.Moves) {
    int x = MoveX(item.Move), y = MoveY(item.Move);
    // Moves outside the region, such as a pass, keep their point and change only their colour.
    if (x < w && y < h) {
      if (code & kSymSwapXY) std::swap(x, y);
      if (code & kSymMirrorX) x = w - 1 - x;
      if (code & kSymMirrorY) y = h - 1 - y;
      // x goes to bits 0-4 and y to bits 8-12; bits outside kPointMask, such as the colour bit,
      // are kept.
      item.Move = static_cast<TMoveWord>((item.Move & ~kPointMask) | (x & 0x1F) | (y & 0x1F) << 8);
    }
    // The colour swap flips the colour bit of every move, including moves outside the region.
    if (code & kSymColours) item.Move ^= kWhiteBit;
  }
  // The start position is turned only when it covers the region, so an empty one, as GameAsVar
  // leaves it, is skipped.
  if (v.StartPosition.size() >= static_cast<std::size_t>(w * h) && w > 0 && h > 0) {
    // Bits 0-2 select the turn; bit 3 is applied by the colour inversion that follows.
    TransformMatrix(v.StartPosition, static_cast<TSymmetry>(code & 7), w, h);
    if (code & kSymColours) InvertColours(v.StartPosition);
  }
}

void GameAsVar(const TGame& game, TVar& v) {
  v = TVar{};
  v.Id = static_cast<std::uint32_t>(game.GameNo);
  v.BoardSize = game.BoardSize;
  v.Region = MakeRegion(rkWholeBoard, game.BoardSize, game.BoardSize);
  // Without moves, the variation stays empty but keeps its number, board size and whole-board
  // region.
  if (!(game.Flags & kGameHasMoves) || game.Moves.empty()) return;
  // Moves[0] is not a move: moves run from 1 to count, bounded both by NumberOfMoves and by the
  // stored list.
  const std::size_t count = std::min<std::size_t>(game.NumberOfMoves, game.Moves.size() - 1);
  for (std::size_t j = 1; j <= count; ++j) {
    const TGameMove& move = game.Moves[j];
    // A skipped no-move still uses up its number, so the colours of later moves keep alternating
    // by j.
    if (IsNoMove(move.Point)) continue;
    // Odd move numbers are Black and even ones White.
    const bool white = j % 2 == 0;
    v.Moves.push_back(
        {static_cast<TMoveWord>((move.Point & kPointMask) | (white ? kWhiteBit : 0)), move.Marks});
  }
}

}  // namespace kessaro
