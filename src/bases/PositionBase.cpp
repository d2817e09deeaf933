#include "bases/PositionBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_set>

#include "board/CheckSum.h"
#include "board/HashFunc.h"
#include "board/PositionFunc.h"
#include "board/SealedHeader.h"
#include "platform/FileCommit.h"
#include "platform/FileSystem.h"
#include "storage/ByteOrder.h"

namespace kessaro {
namespace {

// The largest data size a save map holds (its file size is a 32-bit value).
constexpr std::uint64_t kMaxDataSize = 0xFFFFFFFFull - kSignatureSize;
// Room kept free at the end for the worst store: a record, a tag list of the most items and a
// new table.
constexpr std::uint64_t kStoreReserve =
    kPosRecordHeadSize + kBoardPositionHeaderSize + 0x3FFF + kMaxPosData + 8 + kPosRecordHeadSize +
    std::uint64_t{kPosTagSize} * 0x10000 + 8 + kTableAreaSize + 8;
constexpr std::size_t kScanChunk = 1u << 20;

std::uint64_t RoundUp4(std::uint64_t n) {
  return (n + 3) & ~std::uint64_t{3};
}

// Only the kind, width and height identify a region; the reserved byte is not part of the key.
TRegionWord RegionKey(TRegionWord region) {
  return region & 0x00FFFFFF;
}

bool MatrixFits(const TMatrix& matrix, TRegionWord region) {
  return IsValidRegion(region) &&
         matrix.size() >= static_cast<std::size_t>(RegionWidth(region) * RegionHeight(region));
}

TMatrix Target(const TMatrix& matrix, TRegionWord region) {
  TMatrix t(matrix.begin(), matrix.begin() + RegionWidth(region) * RegionHeight(region));
  NormalizeCells(t);
  return t;
}

void EncodeTableRecord(const TPosTable& t, std::uint32_t crc, std::uint32_t prev,
                       std::uint32_t next, std::uint8_t* out) {
  std::memset(out, 0, kPosTableRecordSize);
  StoreLE32(out, t.Region);
  StoreLE32(out + 4, t.Buckets);
  StoreLE32(out + 8, crc);
  StoreLE32(out + 12, prev);
  StoreLE32(out + 16, next);
  StoreLE16(out + 22, Crc16(out, kPosTableRecordSize - 2));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPosHeader

void TPosHeader::Decode(const std::uint8_t* b) {
  Created = LoadDouble(b + kPhCreated);
  Modified = LoadDouble(b + kPhModified);
  std::copy(b + 16, b + 20, Reserved.begin());
  FirstTable = LoadLE32(b + kPhFirstTable);
  FirstFree = LoadLE32(b + kPhFirstFree);
  std::copy(b + 28, b + 30, Reserved2.begin());
  HeaderCrc = LoadLE16(b + kPhHeaderCrc);
}

void TPosHeader::Encode(std::uint8_t* b) {
  StoreDouble(b + kPhCreated, Created);
  StoreDouble(b + kPhModified, Modified);
  std::copy(Reserved.begin(), Reserved.end(), b + 16);
  StoreLE32(b + kPhFirstTable, FirstTable);
  StoreLE32(b + kPhFirstFree, FirstFree);
  std::copy(Reserved2.begin(), Reserved2.end(), b + 28);
  const std::span<std::uint8_t> image(b, kPosHeaderSize);
  SealHeader(image);
  HeaderCrc = StoredHeaderCheck(image);
}

// ---------------------------------------------------------------------------------------------
// Matching

bool MatchPosition(const TMatrix& target, TRegionWord region, TMatrix q, TSymmetry& code) {
  const int w = RegionWidth(region);
  const int h = RegionHeight(region);
  if (q.size() != target.size()) return false;
  bool inverted = false;
  auto found = [&](TSymmetry c) {
    code = static_cast<TSymmetry>(c | (inverted ? kSymColours : 0));
    return true;
  };
  if (q == target) return found(0);
  InvertColours(q);
  inverted = true;
  if (q == target) return found(0);
  const std::uint8_t set = RegionSymmetries(region);
  // With the full set each step is one mirror or swap away from the last.
  static constexpr TSymmetry kAscending[] = {1, 2, 3, 4, 5, 6, 7};
  static constexpr TSymmetry kSingleSteps[] = {2, 6, 4, 3, 7, 5, 1};
  const TSymmetry* order = set == 0xFF ? kSingleSteps : kAscending;
  TSymmetry previous = 0;
  for (int k = 0; k < 7; ++k) {
    const TSymmetry c = order[k];
    if (!(set & (1u << c))) continue;
    TransformMatrix(q, RelativeSymmetry(previous, c), w, h);
    previous = c;
    if (q == target) return found(c);
    InvertColours(q);
    inverted = !inverted;
    if (q == target) return found(c);
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// TCustomPositionBase

TCustomPositionBase::TCustomPositionBase() {
  OnBeforeSave = [this](TCustomMap&) { Save(); };
}

TCustomPositionBase::~TCustomPositionBase() {
  TCustomPositionBase::Close();
}

void TCustomPositionBase::ResetState() {
  header_ = TPosHeader{};
  headerIntact_ = true;
  chainsIntact_ = true;
  damagedAtOpen_ = false;
  tables_.clear();
  free_.clear();
  freeBySize_.clear();
}

void TCustomPositionBase::InitHeader() {
  header_ = TPosHeader{};
  header_.Created = Now();
  std::uint8_t bytes[kPosHeaderSize] = {};
  header_.Encode(bytes);
  Write(bytes, 0, kPosHeaderSize);
}

std::vector<std::uint8_t> TCustomPositionBase::NewImage(std::uint32_t signature) {
  TPosHeader header;
  header.Created = header.Modified = Now();
  std::vector<std::uint8_t> image(kSignatureSize + kPosHeaderSize);
  StoreLE32(image.data(), signature);
  header.Encode(image.data() + kSignatureSize);
  return image;
}

bool TCustomPositionBase::CreateNew(const std::string& fileName) {
  const bool ok = TSaveMap::CreateNew(fileName);
  ResetState();
  if (!active_) return ok;
  InitHeader();
  return active_;
}

bool TCustomPositionBase::Open(const std::string& fileName) {
  const bool ok = TSaveMap::Open(fileName);  // creates a missing file through CreateNew
  if (!active_) return ok;
  ResetState();
  opening_ = true;
  const bool opened = CheckOpened();
  opening_ = false;
  return opened;
}

bool TCustomPositionBase::CheckOpened() {
  if (LogicalDataSize() == 0 && !readOnly_) {
    InitHeader();  // an empty file is an empty base
    return active_;
  }
  std::uint8_t bytes[kPosHeaderSize] = {};
  const bool intact = ReadSealedHeader(*this, bytes);
  header_.Decode(bytes);
  if (LogicalDataSize() < kPosHeaderSize || !intact) {
    // The chains cannot be trusted; the tables are found again by their own checksums, the
    // free space is given up.
    MarkCorrupt();
    headerIntact_ = false;
    chainsIntact_ = false;
    header_.FirstTable = 0;
    header_.FirstFree = 0;
    ScanForTables();
    damagedAtOpen_ = true;
    MarkChanged();
    return active_;
  }
  LoadTables();
  // A file cut short keeps whole tables and a good header, yet has lost the blocks at its end.
  if (!BlocksInsideData()) {
    MarkCorrupt();
    DropInvalidEntries();
  }
  LoadFreeList();
  freeVerified_ = free_.empty();
  damagedAtOpen_ = (errors_ & ErrCorrupt) != 0;
  // Damage found here is mended by the next save, which rewrites the chains and the header.
  // The user's base (TPositionBase) never opens a damaged file for writing.
  if (damagedAtOpen_) MarkChanged();
  return active_;
}

void TCustomPositionBase::Close() {
  TSaveMap::Close();
  ResetState();
}

bool TCustomPositionBase::OverlapsTable(std::uint64_t begin, std::uint64_t end) const {
  for (const auto& t : tables_) {
    const std::uint64_t tb = std::uint64_t{t.Index} * 4;
    const std::uint64_t te = std::uint64_t{t.Buckets} * 4 + kBucketTableSize;
    if (begin < te && tb < end) return true;
  }
  return false;
}

bool TCustomPositionBase::ValidBlock(std::uint64_t index, std::uint64_t size) const {
  if (index < kPosHeaderWords || size == 0) return false;
  const std::uint64_t begin = index * 4;
  const std::uint64_t end = begin + size;
  return end <= LogicalDataSize() && !OverlapsTable(begin, end);
}

bool TCustomPositionBase::AcceptTable(std::uint32_t index, const std::uint8_t* record,
                                      bool& damaged) {
  damaged = false;
  if (Crc16(record, kPosTableRecordSize - 2) != LoadLE16(record + kPosTableRecordSize - 2))
    return false;
  const TRegionWord region = LoadLE32(record);
  const std::uint32_t buckets = LoadLE32(record + 4);
  if (index < kPosHeaderWords || buckets != std::uint64_t{index} + kBucketTableGap) return false;
  const std::uint64_t end = std::uint64_t{buckets} * 4 + kBucketTableSize;
  if (!IsValidRegion(region) || RegionKey(region) != region || end > LogicalDataSize() ||
      OverlapsTable(std::uint64_t{index} * 4, end) || TableOf(region) != 0)
    return false;
  TPosTable t;
  t.Index = index;
  t.Region = region;
  t.Buckets = buckets;
  t.Crc = LoadLE32(record + 8);
  std::vector<std::uint8_t> table(kBucketTableSize);
  Read(table.data(), std::int64_t{buckets} * 4, kBucketTableSize);
  if (Crc32(table.data(), table.size()) != t.Crc) {
    // Every record behind the buckets has its own checksum, so the table stays in use.
    MarkCorrupt();
    t.Damaged = damaged = true;
  }
  tables_.push_back(t);
  return true;
}

void TCustomPositionBase::LoadTables() {
  std::unordered_set<std::uint32_t> seen;
  bool broken = false;
  for (std::uint32_t at = header_.FirstTable; at != 0;) {
    std::uint8_t record[kPosTableRecordSize];
    bool damaged = false;
    if (!seen.insert(at).second ||
        std::uint64_t{at} * 4 + kPosTableRecordSize > LogicalDataSize()) {
      broken = true;
      break;
    }
    Read(record, std::int64_t{at} * 4, kPosTableRecordSize);
    if (!AcceptTable(at, record, damaged)) {
      broken = true;
      break;
    }
    at = LoadLE32(record + 16);
  }
  if (broken) {
    // The tables after a bad link are still whole; find them by their own checksums.
    MarkCorrupt();
    chainsIntact_ = false;
    ScanForTables();
  }
}

void TCustomPositionBase::ScanForTables() {
  const std::uint64_t size = LogicalDataSize();
  std::vector<std::uint8_t> chunk(kScanChunk + kPosTableRecordSize);
  for (std::uint64_t start = kPosHeaderSize; start + kPosTableRecordSize <= size;
       start += kScanChunk) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk.size(), size - start));
    Read(chunk.data(), static_cast<std::int64_t>(start), n);
    for (std::uint32_t off = 0; off + kPosTableRecordSize <= n && off < kScanChunk; off += 4) {
      const auto word = static_cast<std::uint32_t>((start + off) / 4);
      const std::uint8_t* record = chunk.data() + off;
      if (LoadLE32(record + 4) != std::uint64_t{word} + kBucketTableGap) continue;
      bool damaged = false;
      AcceptTable(word, record, damaged);
    }
  }
}

void TCustomPositionBase::LoadFreeList() {
  std::unordered_set<std::uint32_t> seen;
  std::map<std::uint64_t, std::uint64_t> spans;  // begin -> end, to refuse overlapping blocks
  bool broken = false;
  for (std::uint32_t at = header_.FirstFree; at != 0;) {
    std::uint8_t record[kPosFreeRecordSize];
    if (!seen.insert(at).second || !ValidBlock(at, kPosFreeRecordSize)) {
      broken = true;
      break;
    }
    Read(record, std::int64_t{at} * 4, kPosFreeRecordSize);
    const std::uint32_t size = LoadLE32(record);
    if (Crc16(record, kPosFreeRecordSize - 2) != LoadLE16(record + kPosFreeRecordSize - 2) ||
        size % 4 != 0 || size < kPosMinFreeBlock || !ValidBlock(at, size)) {
      broken = true;
      break;
    }
    const std::uint64_t begin = std::uint64_t{at} * 4;
    const std::uint64_t end = begin + size;
    auto after = spans.lower_bound(begin);
    if ((after != spans.end() && after->first < end) ||
        (after != spans.begin() && std::prev(after)->second > begin)) {
      broken = true;
      break;
    }
    spans.emplace(begin, end);
    free_.push_back({at, size});
    at = LoadLE32(record + 8);
  }
  for (auto it = free_.begin(); it != free_.end(); ++it) freeBySize_[it->Size].push_back(it);
  if (broken) CutFreeChain();
}

void TCustomPositionBase::CutFreeChain() {
  MarkCorrupt();
  chainsIntact_ = false;
  if (free_.empty()) {
    header_.FirstFree = 0;
  } else {
    const TPosFreeBlock& last = free_.back();
    const std::uint32_t prev = free_.size() > 1 ? std::prev(free_.end(), 2)->Index : 0;
    WriteFreeRecord(last.Index, last.Size, prev, 0);
  }
}

void TCustomPositionBase::VerifyFreeChain() {
  if (freeVerified_) return;
  freeVerified_ = true;
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> live = LiveSpans(nullptr, true);
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    const std::uint64_t begin = std::uint64_t{it->Index} * 4;
    const std::uint64_t end = begin + it->Size;
    // The spans are disjoint and sorted: only the first one that ends after `begin` can meet
    // the block.
    const auto span =
        std::upper_bound(live.begin(), live.end(), begin,
                         [](std::uint64_t value, const auto& s) { return value < s.second; });
    if (span == live.end() || span->first >= end) continue;
    for (auto cut = it; cut != free_.end(); ++cut) {
      auto& sameSize = freeBySize_[cut->Size];
      std::erase(sameSize, cut);
      if (sameSize.empty()) freeBySize_.erase(cut->Size);
    }
    free_.erase(it, free_.end());
    CutFreeChain();
    if (!opening_) DamageMet();
    return;
  }
}

bool TCustomPositionBase::BlocksInsideData() {
  // In a sound file the blocks do not overlap, so only the block that begins last can reach
  // past a cut end: every other block is checked by where it begins.
  std::uint32_t lastRecord = 0;
  std::unordered_set<std::uint32_t> lists;
  for (const auto& t : tables_) {
    for (const std::uint32_t entry : ReadBuckets(t)) {
      if (entry == 0) continue;
      if (!(entry & kTagListBit)) {
        if (!ValidBlock(entry, kPosRecordHeadSize + 2)) return false;
        lastRecord = std::max(lastRecord, entry);
        continue;
      }
      const std::uint32_t list = entry & ~kTagListBit;
      if (!lists.insert(list).second) continue;
      std::uint8_t head[kPosRecordHeadSize];
      if (!ValidBlock(list, sizeof head)) return false;
      Read(head, std::int64_t{list} * 4, sizeof head);
      const std::uint32_t n = LoadLE16(head + 2);
      if (!ValidBlock(list, kPosRecordHeadSize + kPosTagSize * n)) return false;
      std::vector<std::uint8_t> items(kPosTagSize * n);
      Read(items.data(), std::int64_t{list} * 4 + kPosRecordHeadSize,
           static_cast<std::uint32_t>(items.size()));
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t index = LoadLE32(items.data() + kPosTagSize * i + 4);
        if (!ValidBlock(index, kPosRecordHeadSize + 2)) return false;
        lastRecord = std::max(lastRecord, index);
      }
    }
  }
  if (lastRecord == 0) return true;
  std::uint8_t head[kPosRecordHeadSize + 2];
  Read(head, std::int64_t{lastRecord} * 4, sizeof head);
  return ValidBlock(lastRecord, kPosRecordHeadSize + LoadLE16(head + 2) +
                                    (LoadLE16(head + 4) & 0x3FFFu) + kBoardPositionHeaderSize);
}

void TCustomPositionBase::Corrupt() {
  MarkCorrupt();
  if (!opening_) DamageMet();
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> TCustomPositionBase::LiveSpans(bool* outside,
                                                                                    bool collect) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  std::unordered_set<std::uint32_t> lists;
  const auto valid = [&](std::uint32_t index, std::uint64_t size) {
    if (ValidBlock(index, size)) return true;
    if (outside != nullptr) *outside = true;
    return false;
  };
  auto addRecord = [&](std::uint32_t index) {
    std::uint8_t head[kPosRecordHeadSize + 2];
    if (!valid(index, sizeof head)) return;
    Read(head, std::int64_t{index} * 4, sizeof head);
    const std::uint64_t total = kPosRecordHeadSize + LoadLE16(head + 2) +
                                (LoadLE16(head + 4) & 0x3FFFu) + kBoardPositionHeaderSize;
    if (valid(index, total) && collect)
      spans.emplace_back(std::uint64_t{index} * 4, index * 4ull + total);
  };
  for (const auto& t : tables_) {
    for (const std::uint32_t entry : ReadBuckets(t)) {
      if (entry == 0) continue;
      if (!(entry & kTagListBit)) {
        addRecord(entry);
        continue;
      }
      const std::uint32_t list = entry & ~kTagListBit;
      if (!lists.insert(list).second) continue;
      std::uint8_t head[kPosRecordHeadSize];
      if (!valid(list, sizeof head)) continue;
      Read(head, std::int64_t{list} * 4, sizeof head);
      const std::uint32_t n = LoadLE16(head + 2);
      const std::uint32_t total = kPosRecordHeadSize + kPosTagSize * n;
      if (!valid(list, total)) continue;
      if (collect) spans.emplace_back(std::uint64_t{list} * 4, list * 4ull + total);
      std::vector<std::uint8_t> items(kPosTagSize * n);
      Read(items.data(), std::int64_t{list} * 4 + kPosRecordHeadSize,
           static_cast<std::uint32_t>(items.size()));
      for (std::uint32_t i = 0; i < n; ++i) addRecord(LoadLE32(items.data() + kPosTagSize * i + 4));
    }
  }
  std::sort(spans.begin(), spans.end());
  // Merged into disjoint spans.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> merged;
  for (const auto& s : spans) {
    if (!merged.empty() && s.first < merged.back().second)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  return merged;
}

void TCustomPositionBase::DropInvalidEntries() {
  if (readOnly_) return;
  const auto validRecord = [&](std::uint32_t index) {
    std::uint8_t head[kPosRecordHeadSize + 2];
    if (!ValidBlock(index, sizeof head)) return false;
    Read(head, std::int64_t{index} * 4, sizeof head);
    return ValidBlock(index, kPosRecordHeadSize + LoadLE16(head + 2) +
                                 (LoadLE16(head + 4) & 0x3FFFu) + kBoardPositionHeaderSize);
  };
  for (auto& t : tables_) {
    const std::vector<std::uint32_t> words = ReadBuckets(t);
    for (std::uint32_t bucket = 0; bucket < words.size(); ++bucket) {
      const std::uint32_t entry = words[bucket];
      if (entry == 0) continue;
      if (!(entry & kTagListBit)) {
        if (!validRecord(entry)) SetBucket(t, static_cast<std::uint16_t>(bucket), 0);
        continue;
      }
      const std::uint32_t list = entry & ~kTagListBit;
      std::uint8_t head[kPosRecordHeadSize];
      bool listValid = ValidBlock(list, sizeof head);
      std::uint32_t n = 0;
      if (listValid) {
        Read(head, std::int64_t{list} * 4, sizeof head);
        n = LoadLE16(head + 2);
        listValid = n != 0 && ValidBlock(list, kPosRecordHeadSize + kPosTagSize * n);
      }
      if (!listValid) {
        SetBucket(t, static_cast<std::uint16_t>(bucket), 0);
        continue;
      }
      std::vector<std::uint8_t> items(kPosTagSize * n);
      Read(items.data(), std::int64_t{list} * 4 + kPosRecordHeadSize,
           static_cast<std::uint32_t>(items.size()));
      TPosTags kept;
      for (std::uint32_t i = 0; i < n; ++i) {
        const TPosTag item{LoadLE32(items.data() + kPosTagSize * i),
                           LoadLE32(items.data() + kPosTagSize * i + 4)};
        if (validRecord(item.Index)) kept.push_back(item);
      }
      if (kept.size() == n) continue;
      // The shorter list fits where the list was; the rest of its block is given up.
      if (kept.empty())
        SetBucket(t, static_cast<std::uint16_t>(bucket), 0);
      else
        WriteTagList(list, kept);
      t.Dirty = true;
    }
  }
}

std::vector<TPosFreeBlock> TCustomPositionBase::FreeBlocks() {
  VerifyFreeChain();
  return {free_.begin(), free_.end()};
}

std::uint32_t TCustomPositionBase::TakeErrors() {
  if (active_) VerifyFreeChain();
  return TSaveMap::TakeErrors();
}

std::uint32_t TCustomPositionBase::ReadWord(std::uint32_t wordIndex) {
  std::uint8_t b[4];
  Read(b, std::int64_t{wordIndex} * 4, 4);
  return LoadLE32(b);
}

void TCustomPositionBase::WriteWord(std::uint32_t wordIndex, std::uint32_t value) {
  std::uint8_t b[4];
  StoreLE32(b, value);
  Write(b, std::int64_t{wordIndex} * 4, 4);
}

void TCustomPositionBase::SetBucket(TPosTable& table, std::uint16_t bucket, std::uint32_t value) {
  WriteWord(table.Buckets + bucket, value);
  table.Dirty = true;
}

void TCustomPositionBase::WriteFreeRecord(std::uint32_t index, std::uint32_t size,
                                          std::uint32_t prev, std::uint32_t next) {
  std::uint8_t r[kPosFreeRecordSize];
  StoreLE32(r, size);
  StoreLE32(r + 4, prev);
  StoreLE32(r + 8, next);
  StoreLE16(r + 12, Crc16(r, kPosFreeRecordSize - 2));
  Write(r, std::int64_t{index} * 4, kPosFreeRecordSize);
}

void TCustomPositionBase::WriteTagList(std::uint32_t index, const TPosTags& tags) {
  std::vector<std::uint8_t> b(kPosRecordHeadSize + kPosTagSize * tags.size());
  StoreLE16(b.data() + 2, static_cast<std::uint16_t>(tags.size()));
  for (std::size_t i = 0; i < tags.size(); ++i) {
    StoreLE32(b.data() + kPosRecordHeadSize + kPosTagSize * i, tags[i].Tag);
    StoreLE32(b.data() + kPosRecordHeadSize + kPosTagSize * i + 4, tags[i].Index);
  }
  StoreLE16(b.data(), Crc16(b.data() + 2, b.size() - 2));
  Write(b.data(), std::int64_t{index} * 4, static_cast<std::uint32_t>(b.size()));
}

TPosTable* TCustomPositionBase::FindTable(TRegionWord region) {
  region = RegionKey(region);
  for (auto& t : tables_)
    if (t.Region == region) return &t;
  return nullptr;
}

std::uint32_t TCustomPositionBase::TableOf(TRegionWord region) const {
  region = RegionKey(region);
  for (const auto& t : tables_)
    if (t.Region == region) return t.Buckets;
  return 0;
}

std::uint32_t TCustomPositionBase::AddTable(TRegionWord region) {
  region = RegionKey(region);
  if (const std::uint32_t t = TableOf(region)) return t;
  if (!active_ || readOnly_ || !IsValidRegion(region)) return 0;
  const std::uint32_t r = std::max(EndWord(), kPosHeaderWords);
  const std::uint64_t end = (std::uint64_t{r} + kBucketTableGap) * 4 + kBucketTableSize;
  if (end > kMaxDataSize) return 0;
  // The new area lies beyond everything written, so it reads as zeros: an empty table.
  SetDataSize(static_cast<std::uint32_t>(end));
  TPosTable t;
  t.Index = r;
  t.Region = region;
  t.Buckets = r + kBucketTableGap;
  t.Dirty = true;
  tables_.push_back(t);
  return t.Buckets;
}

std::uint32_t TCustomPositionBase::Allocate(std::uint32_t size) {
  if (!active_ || readOnly_ || size == 0) return 0;
  VerifyFreeChain();
  if (readOnly_) return 0;  // the check found damage
  const std::uint64_t rounded = RoundUp4(size);
  if (auto it = freeBySize_.find(static_cast<std::uint32_t>(rounded));
      it != freeBySize_.end() && !it->second.empty()) {
    const auto block = it->second.front();
    it->second.pop_front();
    if (it->second.empty()) freeBySize_.erase(it);
    const std::uint32_t index = block->Index;
    const bool hasPrev = block != free_.begin();
    const auto next = std::next(block);
    const std::uint32_t prevIndex = hasPrev ? std::prev(block)->Index : 0;
    const std::uint32_t nextIndex = next != free_.end() ? next->Index : 0;
    if (hasPrev) {
      const auto prev = std::prev(block);
      const std::uint32_t prevPrev = prev != free_.begin() ? std::prev(prev)->Index : 0;
      WriteFreeRecord(prev->Index, prev->Size, prevPrev, nextIndex);
    } else {
      header_.FirstFree = nextIndex;
    }
    if (next != free_.end()) {
      const auto nextNext = std::next(next);
      WriteFreeRecord(next->Index, next->Size, prevIndex,
                      nextNext != free_.end() ? nextNext->Index : 0);
    }
    free_.erase(block);
    return index;
  }
  const std::uint32_t index = std::max(EndWord(), kPosHeaderWords);
  if (std::uint64_t{index} * 4 + rounded > kMaxDataSize) return 0;
  return index;
}

void TCustomPositionBase::Release(std::uint32_t index, std::uint32_t size) {
  if (!active_ || readOnly_) return;
  // Checked while the released block is still reached, before it joins the chain.
  VerifyFreeChain();
  if (readOnly_) return;
  const std::uint64_t rounded = RoundUp4(size);
  // A block too small for its free record, or one that is not a block of this file, is left.
  if (rounded < kPosMinFreeBlock || !ValidBlock(index, size)) return;
  const auto blockSize = static_cast<std::uint32_t>(rounded);
  if (free_.empty()) {
    WriteFreeRecord(index, blockSize, 0, 0);
    header_.FirstFree = index;
  } else {
    const TPosFreeBlock& tail = free_.back();
    const std::uint32_t tailPrev = free_.size() > 1 ? std::prev(free_.end(), 2)->Index : 0;
    WriteFreeRecord(index, blockSize, tail.Index, 0);
    WriteFreeRecord(tail.Index, tail.Size, tailPrev, index);
  }
  free_.push_back({index, blockSize});
  freeBySize_[blockSize].push_back(std::prev(free_.end()));
}

bool TCustomPositionBase::ReadCheckedBlock(std::uint32_t index, std::uint32_t headSize,
                                           TBlockSize sizeOf, std::vector<std::uint8_t>& out) {
  std::uint8_t head[kPosRecordHeadSize + 2];
  if (headSize > sizeof head || !ValidBlock(index, headSize)) {
    Corrupt();
    return false;
  }
  Read(head, std::int64_t{index} * 4, headSize);
  const std::uint32_t total = sizeOf(head);
  if (total == 0 || !ValidBlock(index, total)) {
    Corrupt();
    return false;
  }
  out.resize(total);
  Read(out.data(), std::int64_t{index} * 4, total);
  if (Crc16(out.data() + 2, total - 2) != LoadLE16(out.data())) {
    Corrupt();
    return false;
  }
  return true;
}

bool TCustomPositionBase::ReadPositionRecord(std::uint32_t index, TPosRecord& out) {
  out = TPosRecord{};
  out.Index = index;
  // Check value, data length d, then the stored position whose header gives its size p.
  const auto sizeOf = [](const std::uint8_t* head) -> std::uint32_t {
    const std::uint32_t d = LoadLE16(head + 2);
    const std::uint32_t p = (LoadLE16(head + 4) & 0x3FFFu) + kBoardPositionHeaderSize;
    return kPosRecordHeadSize + p + d;
  };
  std::vector<std::uint8_t> b;
  if (!ReadCheckedBlock(index, kPosRecordHeadSize + 2, sizeOf, b)) return false;
  const std::uint32_t p = (LoadLE16(b.data() + 4) & 0x3FFFu) + kBoardPositionHeaderSize;
  out.Position.assign(b.begin() + kPosRecordHeadSize, b.begin() + kPosRecordHeadSize + p);
  out.Data.assign(b.begin() + kPosRecordHeadSize + p, b.end());
  return true;
}

bool TCustomPositionBase::ReadTagList(std::uint32_t index, TPosTags& out) {
  out.clear();
  // Check value, count n (never 0), n items.
  const auto sizeOf = [](const std::uint8_t* head) -> std::uint32_t {
    const std::uint32_t n = LoadLE16(head + 2);
    return n == 0 ? 0 : kPosRecordHeadSize + kPosTagSize * n;
  };
  std::vector<std::uint8_t> b;
  if (!ReadCheckedBlock(index, kPosRecordHeadSize, sizeOf, b)) return false;
  const std::uint32_t n = LoadLE16(b.data() + 2);
  out.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    out[i].Tag = LoadLE32(b.data() + kPosRecordHeadSize + kPosTagSize * i);
    out[i].Index = LoadLE32(b.data() + kPosRecordHeadSize + kPosTagSize * i + 4);
  }
  return true;
}

std::vector<std::uint32_t> TCustomPositionBase::ReadBuckets(const TPosTable& table) {
  std::vector<std::uint32_t> words;
  if (TableOf(table.Region) != table.Buckets || table.Buckets == 0) return words;
  std::vector<std::uint8_t> b(kBucketTableSize);
  Read(b.data(), std::int64_t{table.Buckets} * 4, kBucketTableSize);
  words.resize(kBucketCount);
  for (std::uint32_t i = 0; i < kBucketCount; ++i) words[i] = LoadLE32(b.data() + 4 * i);
  return words;
}

bool TCustomPositionBase::DecodeRecord(const TPosRecord& record, TRegionWord region, TMatrix& out) {
  TRegionWord stored = 0;
  return DecodePosition(record.Position, out, stored) && stored == RegionKey(region);
}

std::uint32_t TCustomPositionBase::WriteNewRecord(const TBoardPosition& position,
                                                  const TPosData& data) {
  const auto size = static_cast<std::uint32_t>(kPosRecordHeadSize + position.size() + data.size());
  const std::uint32_t index = Allocate(size);
  if (index == 0) return 0;
  if (OnWriteRecord) OnWriteRecord(*this, index, data);
  std::vector<std::uint8_t> b(size);
  StoreLE16(b.data() + 2, static_cast<std::uint16_t>(data.size()));
  std::copy(position.begin(), position.end(), b.begin() + kPosRecordHeadSize);
  std::copy(data.begin(), data.end(),
            b.begin() + kPosRecordHeadSize + static_cast<std::ptrdiff_t>(position.size()));
  StoreLE16(b.data(), Crc16(b.data() + 2, size - 2));
  Write(b.data(), std::int64_t{index} * 4, size);
  return index;
}

bool TCustomPositionBase::FindPosition(const TMatrix& matrix, TRegionWord region, TSymmetry& code,
                                       TPosData& data) {
  code = 0;
  data.clear();
  region = RegionKey(region);
  if (!active_ || !MatrixFits(matrix, region)) return false;
  const std::uint32_t table = TableOf(region);
  if (table == 0) return false;
  const TPositionHash hash = PositionHash(matrix, region);
  const std::uint32_t entry = ReadWord(table + hash.bucket);
  if (entry == 0) return false;
  std::vector<std::uint32_t> candidates;
  if (entry & kTagListBit) {
    TPosTags tags;
    if (!ReadTagList(entry & ~kTagListBit, tags)) return false;
    for (const auto& t : tags)
      if (t.Tag == hash.tag) candidates.push_back(t.Index);
  } else {
    candidates.push_back(entry);
  }
  const TMatrix target = Target(matrix, region);
  for (const std::uint32_t index : candidates) {
    TPosRecord record;
    TMatrix stored;
    if (!ReadPositionRecord(index, record)) continue;
    if (!DecodeRecord(record, region, stored)) {
      Corrupt();
      continue;
    }
    TSymmetry c = 0;
    if (MatchPosition(target, region, std::move(stored), c)) {
      code = c;
      data = std::move(record.Data);
      return true;
    }
  }
  return false;
}

bool TCustomPositionBase::StorePosition(const TMatrix& matrix, TRegionWord region,
                                        const TPosData& data) {
  region = RegionKey(region);
  if (!active_ || readOnly_ || data.size() > kMaxPosData || !MatrixFits(matrix, region))
    return false;
  VerifyFreeChain();
  if (readOnly_) return false;
  TBoardPosition position;
  if (!EncodePosition(matrix, coBest, region, position)) return false;
  // Checked once here, so that no step below can fail halfway for want of room.
  if (std::uint64_t{EndWord()} * 4 + kStoreReserve > kMaxDataSize) return false;
  const TPositionHash hash = PositionHash(matrix, region);
  if (data.empty() && TableOf(region) == 0) return true;
  AddTable(region);
  TPosTable* table = FindTable(region);
  if (table == nullptr) return false;
  const std::uint32_t entry = ReadWord(table->Buckets + hash.bucket);
  const TMatrix target = Target(matrix, region);
  auto placeSingle = [&] {
    if (data.empty()) return true;
    const std::uint32_t index = WriteNewRecord(position, data);
    if (index == 0) return false;
    SetBucket(*table, hash.bucket, index);
    return true;
  };
  if (entry == 0) return placeSingle();

  if (entry & kTagListBit) {
    const std::uint32_t list = entry & ~kTagListBit;
    TPosTags tags;
    // An unreadable list cannot be trusted for any of its items: the bucket starts anew.
    if (!ReadTagList(list, tags)) return placeSingle();
    for (auto& item : tags) {
      if (item.Tag != hash.tag) continue;
      TPosRecord old;
      TMatrix stored;
      TSymmetry c = 0;
      if (!ReadPositionRecord(item.Index, old)) continue;
      if (!DecodeRecord(old, region, stored)) {
        Corrupt();
        continue;
      }
      if (!MatchPosition(target, region, std::move(stored), c)) continue;
      Release(old.Index, old.Size());
      const std::uint32_t index = WriteNewRecord(position, data);
      if (index == 0) return false;
      item.Index = index;
      WriteTagList(list, tags);
      table->Dirty = true;
      return true;
    }
    if (data.empty()) return true;
    if (tags.size() >= 0xFFFF) return false;
    const std::uint32_t index = WriteNewRecord(position, data);
    if (index == 0) return false;
    tags.push_back({hash.tag, index});
    const std::uint32_t longer =
        Allocate(static_cast<std::uint32_t>(kPosRecordHeadSize + kPosTagSize * tags.size()));
    if (longer == 0) return false;
    WriteTagList(longer, tags);
    SetBucket(*table, hash.bucket, longer | kTagListBit);
    Release(list, static_cast<std::uint32_t>(kPosRecordHeadSize + kPosTagSize * (tags.size() - 1)));
    return true;
  }

  TPosRecord old;
  TMatrix stored;
  const bool usable = ReadPositionRecord(entry, old) && DecodeRecord(old, region, stored) &&
                      PositionHash(stored, region).bucket == hash.bucket;
  if (!usable) {
    // A bad record, or one that belongs to another bucket: dropped from this bucket.
    Corrupt();
    return placeSingle();
  }
  const std::uint32_t oldTag = PositionHash(stored, region).tag;
  TSymmetry c = 0;
  if (MatchPosition(target, region, std::move(stored), c)) {
    // Replaced even by empty data: the bucket must not keep pointing at the released block.
    Release(old.Index, old.Size());
    const std::uint32_t index = WriteNewRecord(position, data);
    if (index == 0) return false;
    SetBucket(*table, hash.bucket, index);
    return true;
  }
  if (data.empty()) return true;
  const std::uint32_t index = WriteNewRecord(position, data);
  if (index == 0) return false;
  const TPosTags tags = {{oldTag, entry}, {hash.tag, index}};
  const std::uint32_t list = Allocate(kPosRecordHeadSize + kPosTagSize * 2);
  if (list == 0) return false;
  WriteTagList(list, tags);
  SetBucket(*table, hash.bucket, list | kTagListBit);
  return true;
}

void TCustomPositionBase::Save() {
  if (!active_ || readOnly_) return;
  std::vector<std::uint8_t> buckets(kBucketTableSize);
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    TPosTable& t = tables_[i];
    if (t.Dirty || t.Damaged) {
      Read(buckets.data(), std::int64_t{t.Buckets} * 4, kBucketTableSize);
      t.Crc = Crc32(buckets.data(), buckets.size());
      t.Dirty = t.Damaged = false;
    }
    std::uint8_t record[kPosTableRecordSize], stored[kPosTableRecordSize];
    EncodeTableRecord(t, t.Crc, i > 0 ? tables_[i - 1].Index : 0,
                      i + 1 < tables_.size() ? tables_[i + 1].Index : 0, record);
    // Unchanged records are not rewritten, so that their pages stay untouched.
    Read(stored, std::int64_t{t.Index} * 4, kPosTableRecordSize);
    if (std::memcmp(record, stored, kPosTableRecordSize) != 0)
      Write(record, std::int64_t{t.Index} * 4, kPosTableRecordSize);
  }
  header_.FirstTable = tables_.empty() ? 0 : tables_.front().Index;
  header_.FirstFree = free_.empty() ? 0 : free_.front().Index;
  header_.Modified = Now();
  std::uint8_t bytes[kPosHeaderSize] = {};
  header_.Encode(bytes);
  Write(bytes, 0, kPosHeaderSize);
}

// ---------------------------------------------------------------------------------------------
// TPositionBase

TPosData EncodePosMoves(const TPosMoves& moves) {
  TPosData d(moves.size() * kPosMoveSize);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    std::uint8_t* p = d.data() + i * kPosMoveSize;
    StoreLE16(p, moves[i].Move);
    p[2] = moves[i].Annotation;
    p[3] = moves[i].Flags;
    StoreLE32(p + 4, moves[i].Comment);
  }
  return d;
}

bool DecodePosMoves(const TPosData& data, TPosMoves& moves) {
  moves.clear();
  if (data.size() % kPosMoveSize != 0) return false;
  moves.resize(data.size() / kPosMoveSize);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const std::uint8_t* p = data.data() + i * kPosMoveSize;
    moves[i] = {LoadLE16(p), p[2], p[3], LoadLE32(p + 4)};
  }
  return true;
}

namespace {

constexpr std::uint32_t kDamageBits = ErrFormat | ErrCorrupt | ErrLayout;

// The damage bits of the position file `name`: it does not open as a position base (another
// signature, shorter than one) or its open finds damage. A file that cannot be opened at all
// (in use, not permitted) is no damage of its own: 0.
std::uint32_t PositionFileDamage(const std::string& name, std::uint32_t signature) {
  TCustomPositionBase probe;
  probe.SetSignature(signature);
  probe.SetReadOnly(true);
  if (probe.Open(name)) return probe.DamagedAtOpen() ? (probe.TakeErrors() | ErrCorrupt) : 0;
  return probe.TakeErrors() & kDamageBits;
}

// The files of a string base whose signature or header fail (a writable open would take a
// file too short for its header as an empty one): the holder first, then the tag file.
// Missing files are no damage (they are made); the rest of the checks fail the writable
// open itself.
std::vector<TPositionBase::TDamagedFile> StringBaseDamage(const TStringBase& like,
                                                          const std::string& name) {
  std::vector<TPositionBase::TDamagedFile> found;
  const std::string holder = ChangeFileExt(name, like.HolderExt());
  const std::string tags = ChangeFileExt(name, like.TagExt());
  if (FileExists(holder)) {
    TStringHolderFile probe;
    probe.SetReadOnly(true);
    if (!probe.Open(holder))
      if (const std::uint32_t bits = probe.TakeErrors() & kDamageBits)
        found.push_back({holder, {}, bits});
  }
  if (FileExists(tags)) {
    TStringTagFile probe;
    probe.SetReadOnly(true);
    if (!probe.Open(tags))
      if (const std::uint32_t bits = probe.TakeErrors() & kDamageBits)
        found.push_back({tags, {}, bits});
  }
  return found;
}

// A commit record that does not read as a whole record while none of the side files it
// could name exists: the record of a save whose renames had begun, damaged since. (A save
// cut while its record was written leaves the side files, which were written first.)
bool CommitRecordDamaged(const std::string& record, const std::vector<std::string>& files) {
  if (!FileExists(record) || !ReadCommitRecord(record).empty()) return false;
  return std::none_of(files.begin(), files.end(),
                      [](const std::string& f) { return FileExists(ResolvePath(f) + ".saving"); });
}

// Copies the file behind an open handle to a new file `to`, synced; false (and no file) when
// a step fails.
bool CopyOpenFile(TFileHandle in, const std::string& to) {
  const TFileHandle out =
      OpenFile(to, TFileAccess::faReadWrite, TFileCreation::fcCreateNew, TFileShare::fsExclusive);
  if (out == kInvalidHandle) return false;
  std::vector<std::uint8_t> buffer(1 << 16);
  std::uint64_t offset = 0;
  bool ok = true;
  for (;;) {
    const std::optional<std::size_t> got = ReadUpTo(in, buffer.data(), buffer.size(), offset);
    if (!got) ok = false;
    if (!got || *got == 0) break;
    if (!WriteAt(out, buffer.data(), *got, offset)) {
      ok = false;
      break;
    }
    offset += *got;
  }
  ok = SyncFile(out) && ok;
  CloseFile(out);
  if (!ok) RemoveFile(to);
  return ok;
}

bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  std::vector<char> ba(1 << 16), bb(1 << 16);
  for (;;) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin()))
      return false;
    if (fa.gcount() == 0 || fa.eof() || fb.eof()) return fa.eof() && fb.eof();
  }
}

}  // namespace

std::string KeepDamagedCopy(const std::string& file, TFileHandle from) {
  const std::filesystem::path path(file);
  const std::filesystem::path folder = path.parent_path();
  // Every open of the damaged base would otherwise add a copy of the same bytes.
  const std::string prefix = path.filename().string() + ".damaged-";
  for (const std::string& name : FindFiles(folder.empty() ? "." : folder.string(), prefix + "*"))
    if (const std::string copy = (folder / name).string(); SameBytes(file, copy)) return copy;
  const TCivilDateTime t = DecodeDateTime(Now());
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.date.year, t.date.month,
                t.date.day, t.hour, t.minute, t.second);
  const std::string stem = file + ".damaged-" + stamp;
  for (int n = 1; n < 100; ++n) {
    const std::string copy = n == 1 ? stem : stem + "-" + std::to_string(n);
    if (FileExists(copy)) continue;
    if (!(from != kInvalidHandle ? CopyOpenFile(from, copy) : CopyFileNoOverwrite(file, copy)))
      return {};
    SyncFolderOf(copy);
    return copy;
  }
  return {};
}

TPositionBase::TPositionBase() {
  signature_ = kPositionBaseSignature;
  letterBase_.SetHolderExt(".ltr");
  letterBase_.SetBackupExt(".lbk");
  letterBase_.SetTagExt(".lid");
}

TPositionBase::~TPositionBase() {
  TPositionBase::Close();
}

bool TPositionBase::Open(const std::string& fileName) {
  return OpenAll(fileName, false);
}

bool TPositionBase::CreateNew(const std::string& fileName) {
  return OpenAll(fileName, true);
}

std::vector<std::string> TPositionBase::FileSet(const std::string& fileName) {
  std::vector<std::string> files;
  for (const char* ext : {".pos", ".str", ".sid", ".ltr", ".lid"})
    files.push_back(ChangeFileExt(fileName, ext));
  return files;
}

std::string TPositionBase::CommitRecord(const std::string& fileName) {
  // Beside the file itself when the name is a link, as the side files are.
  return ResolvePath(ChangeFileExt(fileName, ".pos")) + ".commit";
}

bool TPositionBase::RecoverSave(const std::string& fileName, bool mayWrite) {
  const std::string record = CommitRecord(fileName);
  std::vector<std::string> sides;
  for (const auto& f : FileSet(fileName)) sides.push_back(ResolvePath(f) + ".saving");
  TFolderLock lock(record);
  return RecoverCommit(record, sides, mayWrite) != TRecoverResult::rrFailed;
}

bool TPositionBase::Save() {
  lastSaveFailure_.clear();
  if (!Active() || ReadOnly()) {
    lastSaveFailure_ = FileName();
    return false;
  }
  const bool saved = SaveTogether();
  if (!saved && lastSaveFailure_.empty()) lastSaveFailure_ = FileName();
  return saved;
}

bool TPositionBase::SaveTogether() {
  std::vector<TCustomSaveMap*> maps = {this, &commentBase_.HolderFile(), &commentBase_.TagFile(),
                                       &letterBase_.HolderFile(), &letterBase_.TagFile()};
  std::vector<TCustomSaveMap*> changed;
  if (FileName().empty()) return false;
  for (TCustomSaveMap* m : maps) {
    // A file without a name (never opened) has nothing to save beside the others.
    if (!m->Active() || m->ReadOnly() || m->FileName().empty()) continue;
    m->StampSignature();
    if (m->Changed()) changed.push_back(m);
  }
  if (changed.empty()) return true;
  const std::string record = CommitRecord(FileName());
  TFolderLock lock(record);
  // A record left by an earlier commit of this session that could not finish is finished by
  // the next open; a new set must not replace it.
  if (FileExists(record)) {
    for (TCustomSaveMap* m : changed) m->AddErrors(ErrIO);
    return false;
  }
  // All or nothing: a file that cannot be written (a full disk, or its save given up at the
  // disk-full question) keeps every file of the set as it was. The save flags that gave up
  // are restored, so that a later save tries again; the edits stay in memory meanwhile.
  std::vector<bool> saving;
  for (TCustomSaveMap* m : changed) saving.push_back(m->SaveEnabled());
  bool prepared = true;
  for (TCustomSaveMap* m : changed)
    if (!m->PrepareSide()) {
      prepared = false;
      lastSaveFailure_ = m->FileName();
      break;
    }
  if (!prepared)
    for (std::size_t i = 0; i < changed.size(); ++i) {
      changed[i]->AddErrors(ErrIO);
      changed[i]->SetSaveEnabled(saving[i]);
    }
  std::vector<TCommitEntry> entries;
  for (TCustomSaveMap* m : changed) {
    // A string base that gave up saving after one of its files was written gives up both.
    if (m->HasSide() && !m->SaveEnabled()) m->FinishSide(false);
    if (m->HasSide()) entries.push_back({m->SidePath(), m->TargetPath()});
  }
  const TCommitResult result =
      prepared && !entries.empty() ? CommitFiles(record, entries) : TCommitResult::crNotCommitted;
  for (TCustomSaveMap* m : changed) {
    if (result == TCommitResult::crPending) m->AddErrors(ErrIO);
    if (!m->HasSide()) continue;
    const bool placed = result != TCommitResult::crNotCommitted && !FileExists(m->SidePath());
    m->FinishSide(placed, result == TCommitResult::crPending);
  }
  return result == TCommitResult::crCommitted;
}

bool TPositionBase::CreateFiles(const std::string& fileName, bool replace,
                                std::vector<std::string>& created) {
  created.clear();
  const std::string record = CommitRecord(fileName);
  TFolderLock lock(record);
  const auto needed = [&](const std::string& ext) {
    return replace || !FileExists(ChangeFileExt(fileName, ext));
  };
  const std::string exts[] = {".pos", commentBase_.HolderExt(), commentBase_.TagExt(),
                              letterBase_.HolderExt(), letterBase_.TagExt()};
  if (std::none_of(std::begin(exts), std::end(exts), needed)) return true;
  // The side files of another program's commit that could not finish are left to the next
  // open, which finishes it.
  if (FileExists(record)) {
    errors_ |= ErrIO;
    return false;
  }
  const std::vector<std::uint8_t> images[] = {
      NewImage(signature_), TStringHolderFile::NewImage(), TStringTagFile::NewImage(),
      TStringHolderFile::NewImage(), TStringTagFile::NewImage()};
  std::vector<TCommitEntry> entries;
  std::vector<std::string> missing;
  // A file being replaced is held against other writers until the commit is done, as an
  // open of it would be: a base another program has open is not emptied under it.
  std::vector<TFileHandle> held;
  bool ok = true;
  for (std::size_t i = 0; i < std::size(exts); ++i) {
    if (!needed(exts[i])) continue;
    const std::string file = ChangeFileExt(fileName, exts[i]);
    const std::vector<std::uint8_t>& image = images[i];
    const bool exists = FileExists(file);
    const std::string target = ResolvePath(file);
    if (exists) {
      const TFileHandle h = OpenFile(target, TFileAccess::faReadWrite,
                                     TFileCreation::fcOpenExisting, TFileShare::fsExclusive);
      ok = h != kInvalidHandle;
      if (ok) held.push_back(h);
    }
    ok = ok && WriteSideFile(target + ".saving", image.data(), image.size());
    if (!ok) break;
    entries.push_back({target + ".saving", target});
    if (!exists) missing.push_back(file);
  }
  TCommitResult result = TCommitResult::crNotCommitted;
  if (ok && !entries.empty()) result = CommitFiles(record, entries);
  for (const TFileHandle h : held) CloseFile(h);
  if (result == TCommitResult::crNotCommitted)
    for (const auto& e : entries) RemoveFile(e.Side);
  // A pending commit is finished by the next open.
  if (result != TCommitResult::crCommitted) {
    errors_ |= ErrIO;
    return false;
  }
  created = std::move(missing);
  return true;
}

bool TPositionBase::OpenAll(const std::string& fileName, bool create) {
  Close();
  // Each open checks the files again. (Not done by Close: the inherited open closes first.)
  EndKeptReadOnly();
  damagedCopy_.clear();
  damaged_.clear();
  const std::string name = ChangeFileExt(fileName, ".pos");
  const bool forWriting = !readOnly_ && !create;
  // A file of the set that fails its checks is neither written over nor mended: a save would
  // keep only what could still be read. A copy of each is kept beside it before anything of
  // the base is written (the recovery of an interrupted save included), and the base opens
  // read-only.
  if (forWriting) {
    const std::string record = CommitRecord(name);
    if (CommitRecordDamaged(record, FileSet(name))) KeepReadOnly({{record, {}, ErrCorrupt}});
  }
  if (!RecoverSave(name, !readOnly_)) {
    errors_ |= ErrIO;
    return false;
  }
  if (forWriting) {
    std::vector<TDamagedFile> found;
    if (FileExists(name))
      if (const std::uint32_t bits = PositionFileDamage(name, signature_))
        found.push_back({name, {}, bits});
    for (const TStringBase* b : {&commentBase_, &letterBase_})
      for (TDamagedFile& d : StringBaseDamage(*b, fileName)) found.push_back(std::move(d));
    if (!found.empty()) KeepReadOnly(std::move(found));
  }
  // Nothing is created read-only (the inherited CreateNew refuses as well).
  if (readOnly_ && (create || !FileExists(name))) return false;
  std::vector<std::string> created;
  if (!readOnly_) {
    // A missing string holder file may come back from its backup rather than be made empty.
    if (!create)
      for (TStringBase* b : {&commentBase_, &letterBase_})
        if (!b->OfferRestore(fileName)) return false;
    if (!CreateFiles(fileName, create, created)) return false;
  }
  std::vector<TDamagedFile> damaged;
  if (OpenFiles(fileName, damaged)) return true;
  // Nothing of this failed open is written; files it created go again.
  Abandon();
  for (const std::string& file : created) RemoveFile(file);
  // Damage the writable open of a string base found beyond the checks above (records that
  // overlap its free blocks): kept and opened read-only like the rest.
  if (!readOnly_ && !damaged.empty()) {
    KeepReadOnly(std::move(damaged));
    damaged.clear();
    if (OpenFiles(fileName, damaged)) return true;
    Abandon();
  }
  EndKeptReadOnly();
  return false;
}

bool TPositionBase::OpenFiles(const std::string& fileName, std::vector<TDamagedFile>& damaged) {
  const std::string name = ChangeFileExt(fileName, ".pos");
  bool opened = TCustomPositionBase::Open(name);
  // A file that could not be opened at all (refused, or locked by another program) says so,
  // or its owner could not tell a failed base from none.
  if (!opened && errors_ == 0) errors_ = ErrIO;
  for (TStringBase* b : {&commentBase_, &letterBase_}) {
    b->SetReadOnly(readOnly_);
    if (!opened || b->Open(fileName)) continue;
    std::vector<TDamagedFile> found;
    for (TCustomMap* f :
         {static_cast<TCustomMap*>(&b->HolderFile()), static_cast<TCustomMap*>(&b->TagFile())})
      if (const std::uint32_t bits = f->Errors() & kDamageBits)
        found.push_back({f->FileName(), {}, bits});
    // Read-only, the positions stay readable without the comments or sources.
    if (readOnly_ && !found.empty()) {
      for (TDamagedFile& d : found)
        if (std::none_of(damaged_.begin(), damaged_.end(),
                         [&](const TDamagedFile& k) { return k.File == d.File; }))
          damaged_.push_back(std::move(d));
      continue;
    }
    for (TDamagedFile& d : found) damaged.push_back(std::move(d));
    opened = false;
  }
  return opened;
}

void TPositionBase::Abandon() {
  const bool saving = SaveEnabled();
  TCustomSaveMap::SetSaveEnabled(false);
  TCustomPositionBase::Close();
  TCustomSaveMap::SetSaveEnabled(saving);
  for (TStringBase* b : {&commentBase_, &letterBase_}) {
    const bool baseSaving = b->SaveEnabled();
    b->SetSaveEnabled(false);
    b->Close();
    b->SetSaveEnabled(baseSaving);
  }
}

void TPositionBase::KeepReadOnly(std::vector<TDamagedFile> files) {
  for (TDamagedFile& d : files) {
    d.Copy = KeepDamagedCopy(d.File);
    if (damagedCopy_.empty()) damagedCopy_ = d.Copy;
    damaged_.push_back(std::move(d));
  }
  readOnly_ = true;
  keptReadOnly_ = true;
}

void TPositionBase::DamageMet() {
  if (readOnly_ || !Active()) return;
  damaged_.push_back({FileName(), KeepDamagedCopy(FileName(), FileHandle()), ErrCorrupt});
  if (damagedCopy_.empty()) damagedCopy_ = damaged_.back().Copy;
  readOnly_ = true;
  keptReadOnly_ = true;
}

void TPositionBase::EndKeptReadOnly() {
  if (!keptReadOnly_) return;
  keptReadOnly_ = false;
  readOnly_ = false;
}

void TPositionBase::Close() {
  // A base kept read-only after it was opened for writing saves none of its files.
  if (keptReadOnly_) {
    Abandon();
    return;
  }
  if (Active() && !ReadOnly() && !SaveTogether()) {
    // What the commit did not save stays unsaved: no file is saved apart from the others.
    const bool saving[3] = {TCustomSaveMap::SaveEnabled(), commentBase_.SaveEnabled(),
                            letterBase_.SaveEnabled()};
    TCustomSaveMap::SetSaveEnabled(false);
    commentBase_.SetSaveEnabled(false);
    letterBase_.SetSaveEnabled(false);
    TCustomPositionBase::Close();
    commentBase_.Close();
    letterBase_.Close();
    TCustomSaveMap::SetSaveEnabled(saving[0]);
    commentBase_.SetSaveEnabled(saving[1]);
    letterBase_.SetSaveEnabled(saving[2]);
    return;
  }
  TCustomPositionBase::Close();
  commentBase_.Close();
  letterBase_.Close();
}

std::uint32_t TPositionBase::TakeErrors() {
  return TCustomPositionBase::TakeErrors() | commentBase_.TakeErrors() | letterBase_.TakeErrors();
}

bool TPositionBase::FindMoves(const TMatrix& matrix, TRegionWord region, TPosMoves& moves) {
  moves.clear();
  TSymmetry code = 0;
  TPosData data;
  if (!FindPosition(matrix, region, code, data) || !DecodePosMoves(data, moves)) return false;
  for (auto& m : moves) m.Move = TransformMoveWord(m.Move, code, region);
  return true;
}

bool TPositionBase::StoreMoves(const TMatrix& matrix, TRegionWord region, const TPosMoves& moves) {
  return StorePosition(matrix, region, EncodePosMoves(moves));
}

void TPositionBase::SetSaveEnabled(bool enabled) {
  TCustomSaveMap::SetSaveEnabled(enabled);
  commentBase_.SetSaveEnabled(enabled);
  letterBase_.SetSaveEnabled(enabled);
}

void TPositionBase::SetDiskFullHandler(TDiskFullHandler handler) {
  diskFull_ = std::move(handler);
  if (!diskFull_) {
    OnDiskFull = nullptr;
    commentBase_.OnDiskFull = nullptr;
    letterBase_.OnDiskFull = nullptr;
    return;
  }
  OnDiskFull = [this](TCustomMap& sender) {
    if (!diskFull_(sender.FileName())) static_cast<TCustomSaveMap&>(sender).SetSaveEnabled(false);
  };
  // A string base gives up both of its files together, so that its index never describes
  // records that were not saved.
  const auto forBase = [this](TStringBase& sender) {
    if (!diskFull_(sender.FileName())) sender.SetSaveEnabled(false);
  };
  commentBase_.OnDiskFull = forBase;
  letterBase_.OnDiskFull = forBase;
}

bool TPositionBase::Reopen() {
  const std::string name = FileName();
  if (name.empty()) return false;
  Close();
  return Open(name);
}

// ---------------------------------------------------------------------------------------------
// Listing and checking

void ForEachPosition(TCustomPositionBase& base,
                     const std::function<void(const TPosTable&, const TPosRecord&)>& visit) {
  const std::vector<TPosTable> tables = base.Tables();
  // A damaged file may name one list from many buckets; each is listed once, so the work stays
  // bounded by the size of the file.
  std::unordered_set<std::uint32_t> lists;
  for (const auto& t : tables) {
    const std::vector<std::uint32_t> words = base.ReadBuckets(t);
    for (const std::uint32_t entry : words) {
      if (entry == 0) continue;
      std::vector<std::uint32_t> indexes;
      if (entry & kTagListBit) {
        TPosTags tags;
        if (lists.insert(entry).second && base.ReadTagList(entry & ~kTagListBit, tags))
          for (const auto& item : tags) indexes.push_back(item.Index);
      } else {
        indexes.push_back(entry);
      }
      for (const std::uint32_t index : indexes) {
        TPosRecord record;
        if (base.ReadPositionRecord(index, record)) visit(t, record);
      }
    }
  }
}

TPosCommentCheck CheckCommentNumbers(TCustomPositionBase& base, TStringBase& comments) {
  TPosCommentCheck check;
  if (!comments.Active()) return check;
  TStringSet text;
  ForEachPosition(base, [&](const TPosTable&, const TPosRecord& record) {
    TPosMoves moves;
    DecodePosMoves(record.Data, moves);
    for (const TPosMove& mv : moves) {
      if (mv.Comment == 0) continue;
      comments.Read(mv.Comment, text);
      if (!text.Empty()) continue;
      if (check.Missing++ == 0) check.FirstMissing = mv.Comment;
    }
  });
  return check;
}

bool TPosBaseCheck::Ok() const {
  if (!HeaderOk || !ChainsOk || BadRecords != 0) return false;
  return std::none_of(Tables.begin(), Tables.end(), [](const auto& t) { return t.Damaged; });
}

TPosBaseCheck CheckPositionBase(TCustomPositionBase& base) {
  TPosBaseCheck check;
  check.HeaderOk = base.HeaderIntact();
  check.ChainsOk = base.ChainsIntact();
  const std::vector<TPosTable> tables = base.Tables();
  std::unordered_set<std::uint32_t> lists;
  for (const auto& t : tables) {
    TPosTableCheck tc;
    tc.Region = t.Region;
    tc.Index = t.Index;
    tc.Damaged = t.Damaged;
    const std::vector<std::uint32_t> words = base.ReadBuckets(t);
    for (std::uint32_t bucket = 0; bucket < words.size(); ++bucket) {
      const std::uint32_t entry = words[bucket];
      if (entry == 0) continue;
      TPosTags items;
      if (entry & kTagListBit) {
        if (!lists.insert(entry).second) {
          ++tc.BadRecords;  // a second bucket naming the same list
          continue;
        }
        ++tc.TagLists;
        if (!base.ReadTagList(entry & ~kTagListBit, items)) {
          ++tc.BadRecords;
          continue;
        }
      } else {
        items.push_back({0, entry});
      }
      for (const auto& item : items) {
        TPosRecord record;
        TMatrix m;
        TRegionWord region = 0;
        bool good = base.ReadPositionRecord(item.Index, record) &&
                    DecodePosition(record.Position, m, region) && region == t.Region;
        if (good) {
          // The record must be where its hash puts it.
          const TPositionHash h = PositionHash(m, region);
          good = h.bucket == bucket && ((entry & kTagListBit) == 0 || h.tag == item.Tag);
        }
        if (good)
          ++tc.Positions;
        else
          ++tc.BadRecords;
      }
    }
    check.Positions += tc.Positions;
    check.BadRecords += tc.BadRecords;
    check.Tables.push_back(tc);
  }
  for (const auto& f : base.FreeBlocks()) {
    ++check.FreeBlocks;
    check.FreeBytes += f.Size;
  }
  return check;
}

}  // namespace kessaro
