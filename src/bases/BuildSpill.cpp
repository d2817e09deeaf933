/*
 * Spills build data to temporary files so that it need not stay in memory. TSpillFile gathers
 * appends in pending_ and writes them at written_; it reads back at given offsets (ReadAt) or in
 * order from cursor_ (Rewind, then Read), with a read block filled once reads follow each other. A
 * failed write or read sets failed_, after which Write, ReadAt, ReadBytes and Rewind do nothing,
 * so the caller checks Good at the end. TSortKeySpill keeps one TSpillFile per sort index, each
 * holding length-prefixed keys in game order, and Load rebuilds one index's keys into slots.
 */
#include "bases/BuildSpill.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kessaro {

TSpillFile::~TSpillFile() {
  Remove();
}

bool TSpillFile::Create(const std::string& path) {
  Remove();
  handle_ = OpenFile(path, TFileAccess::faReadWrite, TFileCreation::fcCreateAlways,
                     TFileShare::fsExclusive);
  if (handle_ == kInvalidHandle) return false;
  path_ = path;
  count_ = bytes_ = written_ = 0;
  pending_.clear();
  pending_.reserve(kBlock);
  block_.clear();
  blockAt_ = 0;
  lastEnd_ = UINT64_MAX;
  streak_ = 0;
  cursor_ = 0;
  failed_ = false;
  return true;
}

void TSpillFile::Write(const void* data, std::size_t size) {
  if (!Good()) return;
  ++count_;
  bytes_ += size;
  // A record that would overflow the pending block flushes it first, so pending_ stays within
  // kBlock.
  if (pending_.size() + size > kBlock && !Flush()) return;
  // Records of a block or more bypass pending_ and are written at written_; the flush above has
  // already put earlier bytes before them, so the order holds.
  if (size >= kBlock) {
    if (!WriteAt(handle_, data, size, written_))
      failed_ = true;
    else
      written_ += size;
    return;
  }
  const auto* p = static_cast<const std::uint8_t*>(data);
  pending_.insert(pending_.end(), p, p + size);
}

bool TSpillFile::Flush() {
  if (pending_.empty()) return true;
  if (!WriteAt(handle_, pending_.data(), pending_.size(), written_)) {
    failed_ = true;
    return false;
  }
  written_ += pending_.size();
  pending_.clear();
  return true;
}

bool TSpillFile::Fetch(std::uint64_t offset, void* out, std::size_t size) {
  if (size == 0) return true;
  // Bytes still in pending_ are not in the file yet, so a read reaching past written_ flushes them
  // first.
  if (offset + size > written_ && !Flush()) return false;
  auto* o = static_cast<std::uint8_t*>(out);
  const bool inBlock = offset >= blockAt_ && offset + size <= blockAt_ + block_.size();
  if (!inBlock) {
    // Reads at scattered offsets go straight to the file; a run of reads that follow each
    // other (or a scan from the start) fills blocks, larger the longer the run.
    streak_ = offset == lastEnd_ ? streak_ + 1 : 0;
    lastEnd_ = offset + size;
    if (streak_ < kStreak || size >= kBlock / 2) {
      if (!kessaro::ReadAt(handle_, o, size, offset)) failed_ = true;
      return !failed_;
    }
    // The fill grows with the run: kBlock / 16 is 64 KiB when streak_ equals kStreak, doubling
    // with each further read up to kBlock (1 MiB) four reads later.
    const std::uint64_t fill =
        std::min<std::uint64_t>(kBlock, (kBlock / 16) << std::min(streak_ - kStreak, 4u));
    // The preceding flush means written_ covers the read, so the block never reaches past the end
    // of the file.
    block_.resize(static_cast<std::size_t>(std::min(fill, written_ - offset)));
    if (!kessaro::ReadAt(handle_, block_.data(), block_.size(), offset)) {
      block_.clear();
      failed_ = true;
      return false;
    }
    blockAt_ = offset;
  }
  std::memcpy(o, block_.data() + (offset - blockAt_), size);
  lastEnd_ = offset + size;
  return true;
}

bool TSpillFile::Rewind() {
  if (!Good()) return false;
  cursor_ = 0;
  lastEnd_ = 0;  // a scan from the start fills whole blocks at once
  // With lastEnd_ at 0 and streak_ at kStreak + 4, the first read from offset 0 counts as a run
  // and fills a whole kBlock.
  streak_ = kStreak + 4;
  return true;
}

bool TSpillFile::ReadAt(std::uint64_t offset, void* out, std::size_t size) {
  if (!Good()) return false;
  // A failed read fails the file, so that the build that asked reports it.
  if (offset > bytes_ || size > bytes_ - offset) {
    failed_ = true;
    return false;
  }
  return Fetch(offset, out, size);
}

std::size_t TSpillFile::ReadBytes(void* out, std::size_t size, std::size_t max) {
  if (!Good() || size == 0) return 0;
  // Only whole records are read: with 10 bytes left and size 4, n is 2 and the last 2 bytes stay
  // unread.
  const std::uint64_t n = std::min<std::uint64_t>(max, (bytes_ - cursor_) / size);
  if (n == 0) return 0;
  if (!Fetch(cursor_, out, static_cast<std::size_t>(n * size))) return 0;
  cursor_ += n * size;
  return static_cast<std::size_t>(n);
}

void TSpillFile::Remove() {
  if (handle_ == kInvalidHandle) return;
  CloseFile(handle_);
  std::remove(path_.c_str());
  handle_ = kInvalidHandle;
  path_.clear();
  std::vector<std::uint8_t>().swap(pending_);
  std::vector<std::uint8_t>().swap(block_);
}

bool TSortKeySpill::Create(const std::string& path) {
  games_ = 0;
  for (std::size_t i = 0; i < kBuildSortIndexes; ++i)
    if (!columns_[i].Create(path + "." + std::to_string(i))) return false;
  return true;
}

bool TSortKeySpill::Good() const {
  return std::all_of(columns_.begin(), columns_.end(),
                     [](const TSpillFile& f) { return f.Good(); });
}

void TSortKeySpill::Remove() {
  for (TSpillFile& f : columns_) f.Remove();
}

void TSortKeySpill::Add(const std::array<std::string, kBuildSortIndexes>& keys) {
  for (std::size_t i = 0; i < kBuildSortIndexes; ++i) {
    const auto n = static_cast<std::uint32_t>(keys[i].size());
    // Each key is stored as a 32-bit length followed by its bytes, the layout Load reads back.
    columns_[i].Append(n);
    columns_[i].AppendBytes(keys[i].data(), n);
  }
  ++games_;
}

bool TSortKeySpill::Load(std::size_t index,
                         const std::function<std::uint32_t(std::uint32_t)>& slotOf,
                         std::uint32_t slots, TKeyColumn& column) {
  TSpillFile& file = columns_[index];
  column.Bytes.clear();
  column.Starts.assign(slots, 0);
  column.Lengths.assign(slots, 0);
  if (!file.Rewind()) return false;
  // The keys in game order, each into the slot its game asks for.
  std::string key;
  for (std::uint32_t g = 0; g < games_; ++g) {
    std::uint32_t n = 0;
    if (file.Read(&n, 1) != 1) return false;
    const std::uint32_t slot = slotOf(g);
    if (slot >= slots) {
      // Keys of games without a slot are still read, so that the next length lies at the reading
      // position.
      key.resize(n);
      if (n != 0 && file.ReadBytes(key.data(), 1, n) != n) return false;
      continue;
    }
    const std::size_t at = column.Bytes.size();
    column.Bytes.resize(at + n);
    if (n != 0 && file.ReadBytes(column.Bytes.data() + at, 1, n) != n) return false;
    column.Starts[slot] = at;
    column.Lengths[slot] = n;
  }
  // A read failure inside the loop marks the file, so Good reports it here as well.
  return file.Good();
}

}  // namespace kessaro
