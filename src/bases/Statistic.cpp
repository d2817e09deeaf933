/*
 * Keeps a file of game statistics per position: a header beginning with four little-endian counts,
 * records of fixed stride holding two strongest-player bytes and one packed cell per counter, and
 * after the records a table of overflow triples for values a cell cannot hold. A writable open
 * keeps the overflow table in memory and appends to it as records are written. Close then writes
 * the table after the records, writes the header, and cuts the file to that layout. A read-only
 * open reads overflow entries from the file when needed and checks each record against the root
 * record 0. Reads and writes go through a memory view when SetMapped made one, otherwise through
 * positioned file I/O.
 */
#include "bases/Statistic.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "storage/ByteOrder.h"
#include "storage/FileMapping.h"

namespace kessaro {
namespace {

// Entry numbers are stored in the cell bits below the overflow bit, so the table can hold fewer
// entries than that bit's value.
constexpr std::uint32_t kMaxOverflow = kStatOverflowBit;

// A cell packs MoverWins and OpponentWins in 10 bits each and Unknown in 3: 1023/1023/7 fits,
// while 1024 wins for either side needs an overflow entry.
bool FitsCell(const StatTriple& t) {
  return t.MoverWins <= 0x3FF && t.OpponentWins <= 0x3FF && t.Unknown <= 7;
}

// An overflow entry is three little-endian 32-bit words, in triple order.
StatTriple LoadOverflow(const std::uint8_t* p) {
  return {LoadLE32(p), LoadLE32(p + 4), LoadLE32(p + 8)};
}

}  // namespace

const char* const kStatCategoryNames[kStatCategories] = {"Pro",     "Pro/SemiPro", "Strong Ama",
                                                         "Ama Dan", "Kyu",         "Unknown"};

void AddTriple(const StatTriple& source, StatTriple& destination) {
  destination.MoverWins += source.MoverWins;
  destination.OpponentWins += source.OpponentWins;
  destination.Unknown += source.Unknown;
}

// Triples are added per category, and each of the two strongest-player bytes keeps the larger
// value.
void MergeStatRecords(const StatRecord& source, StatRecord& destination) {
  for (std::size_t i = 0; i < kStatCategories; ++i)
    AddTriple(source.Triples[i], destination.Triples[i]);
  for (std::size_t i = 0; i < 2; ++i)
    destination.Strongest[i] = std::max(destination.Strongest[i], source.Strongest[i]);
}

bool SameStatRecords(const StatRecord& a, const StatRecord& b) {
  return a == b;
}

TStatistic::~TStatistic() {
  Close();
}

std::uint32_t TStatistic::TakeErrors() {
  const std::uint32_t e = errors_;
  errors_ = 0;
  return e;
}

// A writable base counts its in-memory table, which grows as records are written. A read-only base
// uses the header count, which Open checked against the file size.
std::uint32_t TStatistic::OverflowCount() const {
  return readOnly_ ? overflowCount_ : static_cast<std::uint32_t>(overflow_.size());
}

std::uint64_t TStatistic::LayoutSize() const {
  return RecordsEnd() + std::uint64_t{kStatOverflowSize} * OverflowCount();
}

// The owner identity, counter count, record count and overflow count go to offsets 0, 4, 8 and 12
// as little-endian words.
void TStatistic::EncodeHeader(std::uint8_t* out) const {
  StoreLE32(out, ownerIdentity_);
  StoreLE32(out + 4, counterCount_);
  StoreLE32(out + 8, recordCount_);
  StoreLE32(out + 12, OverflowCount());
}

// Ignored while a file is open, because the mode decides how the file was opened and where the
// overflow table lives.
void TStatistic::SetReadOnly(bool readOnly) {
  if (!active_) readOnly_ = readOnly;
}

void TStatistic::Open(const std::string& fileName) {
  Close();
  errors_ = 0;
  fileName_ = fileName;
  // Read-only shares reading and needs an existing file. Writable takes the file exclusively and
  // creates it when it is missing.
  fileHandle_ = readOnly_ ? OpenFile(fileName, TFileAccess::faRead, TFileCreation::fcOpenExisting,
                                     TFileShare::fsShareRead)
                          : OpenFile(fileName, TFileAccess::faReadWrite,
                                     TFileCreation::fcOpenAlways, TFileShare::fsExclusive);
  active_ = fileHandle_ != kInvalidHandle;
  if (!active_) return;
  ownerIdentity_ = counterCount_ = recordCount_ = overflowCount_ = 0;
  overflow_.clear();
  root_ = StatRecord{};
  implausible_ = 0;
  firstImplausible_ = 0;
  const auto size = FileSizeOf(fileHandle_);
  if (!size) {
    errors_ |= ErrIO;
    Close();
    return;
  }
  fileSize_ = *size;
  if (fileSize_ < kStatHeaderSize) {
    if (readOnly_) {
      errors_ |= ErrFormat;
      Close();
    }
    return;  // a writable file starts with an all-zero header
  }
  std::uint8_t header[kStatHeaderSize];
  if (!ReadAt(fileHandle_, header, sizeof header, 0)) {
    errors_ |= ErrIO;
    Close();
    return;
  }
  ownerIdentity_ = LoadLE32(header);
  counterCount_ = LoadLE32(header + 4);
  recordCount_ = LoadLE32(header + 8);
  overflowCount_ = LoadLE32(header + 12);
  // The counts must describe a file that fits; divide first so that no product overflows.
  const std::uint64_t stride = RecordSize();
  const bool recordsFit =
      recordCount_ == 0 || stride <= (fileSize_ - kStatHeaderSize) / recordCount_;
  const bool fits = recordsFit && std::uint64_t{kStatOverflowSize} * overflowCount_ <=
                                      fileSize_ - kStatHeaderSize - stride * recordCount_;
  if (!fits) {
    errors_ |= ErrFormat;
    if (readOnly_) {
      Close();
      return;
    }
    // A writable file keeps what fits of its records and drops the overflow it cannot read.
    recordCount_ = static_cast<std::uint32_t>(recordsFit ? recordCount_
                                                         : (fileSize_ - kStatHeaderSize) /
                                                               std::max<std::uint64_t>(stride, 1));
    overflowCount_ = 0;
  }
  // The plausibility checks compare records with the root, so the root is decoded once here. An
  // unreadable root leaves root_ empty.
  if (readOnly_ && recordCount_ > 0) {
    bool smallOverflow = false;
    DecodeRecord(0, root_, &smallOverflow);
  }
  // A writable base works on an in-memory copy of the overflow table. When the table cannot be
  // read, the copy stays empty and ErrIO stays set.
  if (!readOnly_ && overflowCount_ > 0) {
    std::vector<std::uint8_t> bytes(std::size_t{kStatOverflowSize} * overflowCount_);
    if (!ReadAt(fileHandle_, bytes.data(), bytes.size(), RecordsEnd())) {
      errors_ |= ErrIO;
    } else {
      overflow_.reserve(overflowCount_);
      for (std::uint32_t j = 0; j < overflowCount_; ++j)
        overflow_.push_back(LoadOverflow(&bytes[std::size_t{kStatOverflowSize} * j]));
    }
  }
}

void TStatistic::Close() {
  // The table and the header are written before Unmap because WriteBytes may still write through
  // the view. The header carries the in-memory overflow count.
  if (active_ && !readOnly_) {
    // Overflow entries after the records, then the header; the file is cut to the layout.
    std::vector<std::uint8_t> bytes(std::size_t{kStatOverflowSize} * overflow_.size());
    for (std::size_t j = 0; j < overflow_.size(); ++j) {
      StoreLE32(&bytes[12 * j], overflow_[j].MoverWins);
      StoreLE32(&bytes[12 * j + 4], overflow_[j].OpponentWins);
      StoreLE32(&bytes[12 * j + 8], overflow_[j].Unknown);
    }
    if (!bytes.empty()) WriteBytes(RecordsEnd(), bytes.data(), bytes.size());
    std::uint8_t header[kStatHeaderSize];
    EncodeHeader(header);
    WriteBytes(0, header, sizeof header);
  }
  // Unmap already cuts a writable file to LayoutSize when there was a view. This call does the
  // same for a file that was written without one.
  Unmap();
  if (active_ && !readOnly_ && !SetEndOfFile(fileHandle_, LayoutSize())) errors_ |= ErrIO;
  if (fileHandle_ != kInvalidHandle && !CloseFile(fileHandle_)) errors_ |= ErrIO;
  fileHandle_ = kInvalidHandle;
  active_ = false;
  fileSize_ = 0;
  overflow_.clear();
}

bool TStatistic::MapView(std::uint64_t size) {
  // A zero size cannot be mapped, and a size past SIZE_MAX cannot be addressed.
  if (size == 0 || size > SIZE_MAX) return false;
  if (!readOnly_) {
    // The file is first grown to the size of the view. If that fails and the file had been
    // shorter, it is set back to its old size.
    if (!ReserveSpace(fileHandle_, 0, size)) {
      errors_ |= ErrMapping;
      if (fileSize_ < size) SetEndOfFile(fileHandle_, fileSize_);
      return false;
    }
    fileSize_ = std::max(fileSize_, size);
  }
  void* view = MapFile(fileHandle_, static_cast<std::size_t>(size), !readOnly_);
  if (view == nullptr) {
    errors_ |= ErrMapping;
    return false;
  }
  view_ = static_cast<std::uint8_t*>(view);
  mapSize_ = size;
  return true;
}

void TStatistic::Unmap() {
  if (view_ == nullptr) return;
  if (!UnmapFile(view_, static_cast<std::size_t>(mapSize_))) errors_ |= ErrIO;
  view_ = nullptr;
  mapSize_ = 0;
  // A writable view spans spare room beyond the layout, so the file is cut back to exactly the
  // header, the records and the overflow table.
  if (active_ && !readOnly_) {
    if (!SetEndOfFile(fileHandle_, LayoutSize()))
      errors_ |= ErrIO;
    else
      fileSize_ = LayoutSize();
  }
}

void TStatistic::SetMapped(bool mapped) {
  if (!active_ || mapped == Mapped()) return;
  if (!mapped) {
    Unmap();
    return;
  }
  // Read-only maps the file as it is. Writable adds kStatWritableRoom so that appended records
  // land inside the view.
  MapView(readOnly_ ? fileSize_ : LayoutSize() + kStatWritableRoom);
}

bool TStatistic::ReadBytes(std::uint64_t offset, void* buffer, std::size_t count) {
  if (view_ != nullptr) {
    // The offset is tested against the size and the count against what is left, so offset + count
    // is never computed and cannot overflow.
    if (offset > mapSize_ || count > mapSize_ - offset) return false;
    std::memcpy(buffer, view_ + offset, count);
    return true;
  }
  if (offset > fileSize_ || count > fileSize_ - offset) return false;
  if (ReadAt(fileHandle_, buffer, count, offset)) return true;
  errors_ |= ErrIO;
  return false;
}

bool TStatistic::WriteBytes(std::uint64_t offset, const void* buffer, std::size_t count) {
  if (view_ != nullptr && (offset > mapSize_ || count > mapSize_ - offset)) {
    // Grow the mapping with the usual room, or a quarter more for a large file so that
    // writing record after record remaps it a bounded number of times; without a mapping
    // fall back to positioned writes.
    const std::uint64_t wanted =
        offset + count + std::max<std::uint64_t>(kStatWritableRoom, mapSize_ / 4);
    // If the new view cannot be made, view_ stays null and the write below falls back to WriteAt.
    Unmap();
    MapView(wanted);
  }
  if (view_ != nullptr) {
    std::memcpy(view_ + offset, buffer, count);
    return true;
  }
  if (!WriteAt(fileHandle_, buffer, count, offset)) {
    errors_ |= ErrIO;
    return false;
  }
  // A positioned write past the end extends the file, so the known size follows it.
  fileSize_ = std::max(fileSize_, offset + count);
  return true;
}

// Only a read-only base checks records. A record whose overflow entry holds a triple that fits a
// cell, or that fails Plausible, reads as empty, sets ErrInconsistent and is counted, and the
// first such index is kept. A writable base returns the record exactly as decoded.
void TStatistic::ReadRecord(std::uint32_t index, StatRecord& out) {
  bool smallOverflow = false;
  DecodeRecord(index, out, &smallOverflow);
  if (!readOnly_ || !active_ || index >= recordCount_) return;
  // An overflow entry exists only for a triple a cell cannot hold.
  if (!smallOverflow && Plausible(index, out)) return;
  out = StatRecord{};
  errors_ |= ErrInconsistent;
  if (implausible_++ == 0) firstImplausible_ = index;
}

// Every record except the root may not have more games than the root, both in each category and in
// total. A nonzero maxGames_ caps every record.
bool TStatistic::Plausible(std::uint32_t index, const StatRecord& record) const {
  std::uint64_t games = 0, rootGames = 0;
  for (std::size_t c = 0; c < kStatCategories; ++c) {
    const StatTriple& t = record.Triples[c];
    games += t.Games();
    rootGames += root_.Triples[c].Games();
    if (index != 0 && t.Games() > root_.Triples[c].Games()) return false;
  }
  if (index != 0 && games > rootGames) return false;
  if (maxGames_ != 0 && games > maxGames_) return false;
  // A position no game reached has no strongest player.
  return games != 0 || (record.Strongest[0] == 0 && record.Strongest[1] == 0);
}

// The root is decoded afresh and errors_ is restored afterwards, so the check leaves no error
// behind. It fails on a new read or overflow error, a small overflow entry or an implausible root.
bool TStatistic::RootPlausible() {
  if (!active_ || recordCount_ == 0) return true;
  StatRecord root;
  const std::uint32_t before = errors_;
  bool smallOverflow = false;
  DecodeRecord(0, root, &smallOverflow);
  const bool ok = !smallOverflow && errors_ == before && Plausible(0, root);
  errors_ = before;
  return ok;
}

void TStatistic::DecodeRecord(std::uint32_t index, StatRecord& out, bool* smallOverflow) {
  // The record is cleared first, so an index out of range or an unreadable record reads as empty.
  out = StatRecord{};
  if (!active_ || index >= recordCount_) return;
  const std::uint64_t stride = RecordSize();
  std::uint8_t bytes[2 + kStatCellSize * kStatCategories] = {};
  // Counters past kStatCategories are part of the stride but are not decoded. Fewer counters leave
  // the remaining triples zero.
  const std::uint32_t cells = std::min(counterCount_, kStatCategories);
  if (!ReadBytes(kStatHeaderSize + stride * index, bytes, 2 + kStatCellSize * cells)) {
    errors_ |= ErrCorrupt;
    return;
  }
  out.Strongest = {bytes[0], bytes[1]};
  for (std::uint32_t c = 0; c < cells; ++c) {
    const std::uint32_t v = LoadLE24(&bytes[2 + kStatCellSize * c]);
    StatTriple& t = out.Triples[c];
    if (!(v & kStatOverflowBit)) {
      // For example, v = 5 | 3 << 10 | 1 << 20 gives MoverWins 5, OpponentWins 3 and Unknown 1.
      t = {v & 0x3FF, (v >> 10) & 0x3FF, (v >> 20) & 7};
      continue;
    }
    const std::uint32_t entry = v & (kStatOverflowBit - 1);
    // A writable base takes the entry from its in-memory table. An entry past the end of that
    // table sets ErrCorrupt and leaves the triple zero.
    if (!readOnly_) {
      if (entry < overflow_.size())
        t = overflow_[entry];
      else
        errors_ |= ErrCorrupt;
      continue;
    }
    std::uint8_t e[kStatOverflowSize];
    if (entry >= overflowCount_ ||
        !ReadBytes(RecordsEnd() + std::uint64_t{kStatOverflowSize} * entry, e, sizeof e)) {
      errors_ |= ErrCorrupt;
      continue;
    }
    t = LoadOverflow(e);
    // The writer makes an entry only for a triple that does not fit a cell, so an entry that fits
    // tells ReadRecord the record is damaged.
    if (FitsCell(t)) *smallOverflow = true;
  }
}

// Returns the raw cell words after the two strongest bytes, which CheckStatistic uses to count how
// often each overflow entry is referenced.
bool TStatistic::ReadCells(std::uint32_t index, std::array<std::uint32_t, kStatCategories>& cells) {
  cells.fill(0);
  if (!active_ || index >= recordCount_) return false;
  std::uint8_t bytes[kStatCellSize * kStatCategories] = {};
  const std::uint32_t count = std::min(counterCount_, kStatCategories);
  if (!ReadBytes(kStatHeaderSize + RecordSize() * index + 2, bytes, kStatCellSize * count))
    return false;
  for (std::uint32_t c = 0; c < count; ++c) cells[c] = LoadLE24(&bytes[kStatCellSize * c]);
  return true;
}

// Only a read-only base reads entries from the file. Otherwise, or when the entry is out of range,
// the result is a zero triple.
StatTriple TStatistic::ReadOverflow(std::uint32_t entry) {
  std::uint8_t e[kStatOverflowSize];
  if (!active_ || !readOnly_ || entry >= overflowCount_ ||
      !ReadBytes(RecordsEnd() + std::uint64_t{kStatOverflowSize} * entry, e, sizeof e))
    return {};
  return LoadOverflow(e);
}

bool TStatistic::SetCounterCount(std::uint32_t count) {
  // The counter count fixes the stride of every record, so it can change only before the first
  // record is written.
  if (!active_ || readOnly_ || recordCount_ != 0 || count > 0xFFFF) return false;
  counterCount_ = count;
  return true;
}

void TStatistic::WriteRecord(std::uint32_t index, const StatRecord& record) {
  // Index 0xFFFFFFFF is refused because recordCount_ becomes index + 1.
  if (!active_ || readOnly_ || index == 0xFFFFFFFF) return;
  const std::uint64_t stride = RecordSize();
  // Records of the usual counters fit a buffer on the stack: a build writes millions.
  std::array<std::uint8_t, 2 + kStatCellSize * kStatCategories> small{};
  std::vector<std::uint8_t> large;
  std::uint8_t* bytes = small.data();
  // More counters than categories need a larger buffer, and the extra cells stay zero.
  if (stride > small.size()) {
    large.assign(static_cast<std::size_t>(stride), 0);
    bytes = large.data();
  }
  if (index > recordCount_) {
    // Records skipped over may hold the old overflow bytes: clear them.
    const std::uint64_t from = RecordsEnd();
    const std::uint64_t to = kStatHeaderSize + stride * index;
    // The zeros are written in 64 KiB pieces. A failed piece abandons the record, and the record
    // count stays unchanged.
    std::vector<std::uint8_t> zeros(65536, 0);
    for (std::uint64_t at = from; at < to; at += zeros.size())
      if (!WriteBytes(at, zeros.data(),
                      static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), to - at))))
        return;
  }
  bytes[0] = record.Strongest[0];
  bytes[1] = record.Strongest[1];
  const std::uint32_t cells = std::min(counterCount_, kStatCategories);
  for (std::uint32_t c = 0; c < cells; ++c) {
    const StatTriple& t = record.Triples[c];
    std::uint32_t v;
    if (FitsCell(t)) {
      v = t.MoverWins | t.OpponentWins << 10 | t.Unknown << 20;
    } else {
      // When the table is full, the record is not written and ErrIO is set.
      if (overflow_.size() >= kMaxOverflow) {
        errors_ |= ErrIO;
        return;
      }
      // Each triple that does not fit gets a new entry at the end of the table, and the cell
      // stores that entry's number together with the overflow bit.
      v = kStatOverflowBit | static_cast<std::uint32_t>(overflow_.size());
      overflow_.push_back(t);
    }
    // A cell is stored little-endian in kStatCellSize bytes.
    for (std::uint32_t b = 0; b < kStatCellSize; ++b)
      bytes[2 + kStatCellSize * c + b] = static_cast<std::uint8_t>(v >> (8 * b));
  }
  if (!WriteBytes(kStatHeaderSize + stride * index, bytes, static_cast<std::size_t>(stride)))
    return;
  // The count grows only after a successful write, so rewriting a record inside the existing range
  // keeps the count.
  recordCount_ = std::max(recordCount_, index + 1);
}

// Reads every record with ReadStoredRecord, clearing the errors before each read. It applies the
// root, maxGames and strongest-player checks, counts bad records and lists up to reportLimit of
// their indices.
TStatCheck CheckStatistic(TStatistic& statistic, std::size_t reportLimit, std::uint64_t maxGames) {
  TStatCheck result;
  result.records = statistic.RecordCount();
  result.sizeMatches = statistic.FileSize() == statistic.LayoutSize();
  // The overflow table is bounded by the file (a layout larger than it does not open).
  const std::uint32_t overflow = statistic.ReadOnly() ? statistic.OverflowCount() : 0;
  std::vector<std::uint8_t> uses(overflow, 0);
  StatRecord root, record;
  statistic.TakeErrors();
  statistic.ReadStoredRecord(0, root);
  std::uint64_t rootGames = 0;
  for (const StatTriple& t : root.Triples) rootGames += t.Games();
  for (std::uint32_t i = 0; i < statistic.RecordCount(); ++i) {
    statistic.TakeErrors();
    statistic.ReadStoredRecord(i, record);
    bool ok = statistic.TakeErrors() == 0;
    std::uint64_t games = 0;
    for (std::size_t c = 0; c < kStatCategories; ++c) {
      games += record.Triples[c].Games();
      if (i != 0 && record.Triples[c].Games() > root.Triples[c].Games()) ok = false;
    }
    if (games > rootGames || (maxGames != 0 && games > maxGames)) ok = false;
    // A position no game reached has no strongest player.
    if (games == 0 && (record.Strongest[0] != 0 || record.Strongest[1] != 0)) ok = false;
    std::array<std::uint32_t, kStatCategories> cells{};
    if (statistic.ReadCells(i, cells)) {
      for (const std::uint32_t v : cells) {
        const std::uint32_t entry = v & (kStatOverflowBit - 1);
        // A use count stops at 2, which is enough to tell a shared entry from a single one.
        if ((v & kStatOverflowBit) && entry < overflow && uses[entry] < 2) ++uses[entry];
      }
    }
    if (ok) continue;
    ++result.badRecords;
    if (result.firstBad.size() < reportLimit) result.firstBad.push_back(i);
  }
  // An entry exists only for a triple that a cell cannot hold, and for one cell.
  for (std::uint32_t e = 0; e < overflow; ++e) {
    const StatTriple t = statistic.ReadOverflow(e);
    const bool fits = t.MoverWins <= 0x3FF && t.OpponentWins <= 0x3FF && t.Unknown <= 7;
    // An entry that no cell names, or that two or more cells name, is counted as bad. So is an
    // entry whose triple would fit a cell.
    if (uses[e] != 1 || fits) ++result.badOverflow;
  }
  // Errors raised by the check are cleared, so the base's error state is empty afterwards.
  statistic.TakeErrors();
  return result;
}

}  // namespace kessaro
