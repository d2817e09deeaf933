/*
 * Reads and writes the game lists file laid out in GameLists.h. TGameLists maps the file read-only
 * and, on Open, checks that the header's counts add up to the file size. It then reads single
 * directory entries, lists and position entries on demand, each under its own CRC-16, and a failed
 * check marks the file corrupt. RecordsAt binary-searches the position table, which the writer
 * sorts by hash and record. The writer encodes each list as delta varints and streams the lists
 * into the list area first, then seeks back to write the header, directory and table.
 */
#include "bases/GameLists.h"

#include <sys/types.h>
#include <algorithm>
#include <bit>
#include <cstdio>

#include "board/CheckSum.h"
#include "board/SealedHeader.h"
#include "platform/DateTime.h"
#include "storage/ByteOrder.h"

namespace kessaro {
namespace {

// Unsigned LEB128, seven bits a byte with the low bits first, and the high bit set on every byte
// but the last; for example 197 becomes 0xC5 0x01.
void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
}

// False when the bytes end inside the value or it has more than 35 bits.
bool GetVarint(const std::uint8_t*& p, const std::uint8_t* end, std::uint64_t& v) {
  v = 0;
  // Five bytes at most are read, so a run of set high bits cannot carry the read past them.
  for (int shift = 0; shift < 35; shift += 7) {
    if (p == end) return false;
    const std::uint8_t b = *p++;
    v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

}  // namespace

// Each char is taken as unsigned before mixing, so the hash does not depend on whether char is
// signed.
std::uint64_t PositionKeyHash(const std::string& packed) {
  // FNV-1a, 64 bits.
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const char c : packed) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  return h;
}

TGameList UniteGameLists(const std::vector<TGameList>& lists) {
  // Orders by game, then move number, so within one game the entry with the lowest move number
  // comes first and is the one the fold below keeps.
  const auto less = [](const TGameListEntry& a, const TGameListEntry& b) {
    return a.Game != b.Game ? a.Game < b.Game : a.MoveNumber < b.MoveNumber;
  };
  // Lists are stored in game order: merged one after the other, else sorted whole.
  TGameList all;
  bool sorted = true;
  for (const TGameList& list : lists) {
    const auto middle = static_cast<std::ptrdiff_t>(all.size());
    all.insert(all.end(), list.begin(), list.end());
    // While every list so far is sorted, merging the new one in keeps the whole sorted; after the
    // first unsorted list the rest are only appended, and the full sort below does the work.
    if (sorted && std::is_sorted(list.begin(), list.end(), less))
      std::inplace_merge(all.begin(), all.begin() + middle, all.end(), less);
    else
      sorted = false;
  }
  if (!sorted) std::sort(all.begin(), all.end(), less);
  TGameList out;
  out.reserve(all.size());
  // Runs of one game fold into their first entry, OR-ing the corner masks: {5, move 12, corners 1}
  // and {5, move 9, corners 2} become {5, move 9, corners 3}.
  for (const TGameListEntry& e : all) {
    if (!out.empty() && out.back().Game == e.Game)
      out.back().Corners = static_cast<std::uint8_t>(out.back().Corners | e.Corners);
    else
      out.push_back(e);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Reading

TGameLists::TGameLists() {
  SetSignature(kGameListSignature);
  SetMapped(true);
  SetReadOnly(true);
}

TGameLists::~TGameLists() {
  TGameLists::Close();
}

std::uint32_t TGameLists::U32(std::uint32_t at) const {
  return LoadLE32(&header_[at]);
}

// Any file already open is closed first. Any error, including a size that differs from header,
// directory, table and list area added up, leaves the object closed.
bool TGameLists::Open(const std::string& fileName) {
  Close();
  if (!TMap::Open(fileName) || !active_) return false;
  LoadSealedHeader(*this, header_);
  // Computed in 64 bits so that counts near 2^32 times 16 cannot wrap around and pass the check.
  const std::uint64_t expected =
      std::uint64_t{kGameListHeaderSize} + std::uint64_t{RecordCount()} * kGlDirEntrySize +
      std::uint64_t{PositionCount()} * kGlPositionEntrySize + U32(kGlListsSize);
  if (errors_ == 0 && expected != DataSize()) errors_ |= ErrLayout;
  if (errors_ != 0) {
    Close();
    return false;
  }
  return true;
}

std::uint32_t TGameLists::RecordCount() const {
  return U32(kGlRecordCount);
}
std::uint32_t TGameLists::PositionCount() const {
  return U32(kGlPositionCount);
}
std::uint32_t TGameLists::NetIdentity() const {
  return U32(kGlNetIdentity);
}
std::uint32_t TGameLists::GameBaseIdentity() const {
  return U32(kGlGameBaseIdentity);
}
std::uint32_t TGameLists::Identity() const {
  return Crc32(header_.data(), header_.size());
}

// Record indices are 1-based: record i's directory entry lies at the header size plus (i - 1) *
// 16, so index 0 and anything past RecordCount return false with an empty list.
bool TGameLists::ReadList(std::uint32_t index, TGameList& list) {
  list.clear();
  if (!active_ || index == 0 || index > RecordCount()) return false;
  std::uint8_t d[kGlDirEntrySize];
  Read(d, kGameListHeaderSize + std::int64_t{index - 1} * kGlDirEntrySize, kGlDirEntrySize);
  if (errors_ != 0) return false;
  if (Crc16(d, kGlDirEntrySize - 2) != LoadLE16(d + kGlDirEntrySize - 2)) {
    MarkCorrupt();
    return false;
  }
  const std::uint64_t at = LoadLE32(d), size = LoadLE32(d + 4), games = LoadLE32(d + 8);
  // A list lies inside the list area and holds at least two bytes a game.
  if (at + size > U32(kGlListsSize) || games > size / 2) {
    MarkCorrupt();
    return false;
  }
  // The list area begins after the header, directory and position table, and `at` counts from its
  // start.
  const std::uint64_t area = kGameListHeaderSize + std::uint64_t{RecordCount()} * kGlDirEntrySize +
                             std::uint64_t{PositionCount()} * kGlPositionEntrySize;
  std::vector<std::uint8_t> bytes(size);
  if (size != 0)
    Read(bytes.data(), static_cast<std::int64_t>(area + at), static_cast<std::uint32_t>(size));
  if (errors_ != 0) return false;
  const bool intact = Crc16(bytes.data(), bytes.size()) == LoadLE16(d + 12);
  // A list whose CRC fails is still decoded, so the caller gets what can be salvaged, but the call
  // returns false.
  if (!intact) MarkCorrupt();
  // Decoded as far as it is sound: numbers must rise and stay within 32 bits.
  list.reserve(games);
  const std::uint8_t *p = bytes.data(), *end = bytes.data() + bytes.size();
  std::uint64_t game = 0;
  // Decoding stops at the directory's game count even if bytes remain.
  while (p != end && list.size() < games) {
    std::uint64_t delta = 0, rest = 0;
    if (!GetVarint(p, end, delta) || !GetVarint(p, end, rest)) break;
    // A zero delta after the first game would repeat a game number; a zero first game is caught
    // below because the game number then stays 0.
    if (delta == 0 && !list.empty()) break;
    game += delta;
    // The move number must fit the entry's 16 bits; the corners take the low four bits of rest.
    if (game == 0 || game > 0xFFFFFFFFu || rest >> 4 > 0xFFFF) break;
    list.push_back({static_cast<std::uint32_t>(game), static_cast<std::uint16_t>(rest >> 4),
                    static_cast<std::uint8_t>(rest & 0x0F)});
  }
  if (intact && (list.size() != games || p != end)) MarkCorrupt();
  return intact && list.size() == games;
}

// Position entries are 0-based, unlike records, and lie right after the directory.
bool TGameLists::ReadPosition(std::uint32_t i, std::uint64_t& hash, std::uint32_t& record) {
  std::uint8_t e[kGlPositionEntrySize];
  Read(e,
       kGameListHeaderSize + std::int64_t{RecordCount()} * kGlDirEntrySize +
           std::int64_t{i} * kGlPositionEntrySize,
       kGlPositionEntrySize);
  if (errors_ != 0) return false;
  if (Crc16(e, kGlPositionEntrySize - 2) != LoadLE16(e + kGlPositionEntrySize - 2)) {
    MarkCorrupt();
    return false;
  }
  hash = LoadLE64(e);
  record = LoadLE32(e + 8);
  return true;
}

TGameListsCheck TGameLists::Check(std::uint32_t gameCount, std::size_t reportLimit) {
  TGameListsCheck result;
  if (!active_) return result;
  // Clears errors left by earlier calls so they are not charged to the first record.
  TakeErrors();
  TGameList list;
  for (std::uint32_t i = 1; i <= RecordCount(); ++i) {
    const bool read = ReadList(i, list);
    const bool inBase =
        gameCount == 0 || std::all_of(list.begin(), list.end(),
                                      [gameCount](const auto& e) { return e.Game <= gameCount; });
    // TakeErrors also clears what this read set, so one bad record does not taint the next.
    if (TakeErrors() == 0 && read && inBase) continue;
    ++result.badRecords;
    if (result.firstBad.size() < reportLimit) result.firstBad.push_back(i);
  }
  std::uint64_t lastHash = 0;
  std::uint32_t lastRecord = 0;
  for (std::uint32_t i = 0; i < PositionCount(); ++i) {
    std::uint64_t hash = 0;
    std::uint32_t record = 0;
    const bool read = ReadPosition(i, hash, record);
    TakeErrors();
    if (!read) {
      ++result.badPositions;
      continue;
    }
    // Entries must rise strictly by hash and then by record, the order the writer produces; a
    // repeated pair counts as unsorted.
    const bool sorted = i == 0 || hash > lastHash || (hash == lastHash && record > lastRecord);
    if (record == 0 || record > RecordCount() || !sorted) ++result.badPositions;
    lastHash = hash;
    lastRecord = record;
  }
  return result;
}

std::vector<std::uint32_t> TGameLists::RecordsAt(std::uint64_t hash) {
  std::vector<std::uint32_t> out;
  if (!active_) return out;
  // The first entry whose hash is not below the one sought.
  std::uint32_t lo = 0, hi = PositionCount();
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    std::uint64_t h = 0;
    std::uint32_t r = 0;
    // A failed read ends the search with an empty result.
    if (!ReadPosition(mid, h, r)) return out;
    if (h < hash)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Scans the run of equal hashes. Records outside 1..RecordCount, or not above the last one kept,
  // are skipped, so the result is ascending without duplicates.
  for (std::uint32_t i = lo; i < PositionCount(); ++i) {
    std::uint64_t h = 0;
    std::uint32_t r = 0;
    if (!ReadPosition(i, h, r) || h != hash) break;
    if (r != 0 && r <= RecordCount() && (out.empty() || r > out.back())) out.push_back(r);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Writing

bool WriteGameLists(const std::string& fileName, const TGameListsContents& c, double created) {
  // Records are numbered from 1, so the source reads Lists[r - 1], and the record count is the
  // number of lists.
  return WriteGameLists(
      fileName, c, static_cast<std::uint32_t>(c.Lists.size()),
      [&](std::uint32_t r, TGameList& list) { list = c.Lists[r - 1]; }, created);
}

bool WriteGameLists(const std::string& fileName, const TGameListsContents& c, std::uint32_t records,
                    const TGameListSource& listOf, double created) {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> positions;
  // Record r + 1 is filed under PositionHashes[r]. Hashes past `records` are ignored, and records
  // beyond the hashes get no table entry.
  for (std::uint32_t r = 0; r < c.PositionHashes.size() && r < records; ++r)
    positions.emplace_back(c.PositionHashes[r], r + 1);
  // Pairs sort by hash and then by record, the order Check demands and RecordsAt searches.
  std::sort(positions.begin(), positions.end());
  std::vector<std::uint8_t> table(positions.size() * kGlPositionEntrySize);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    std::uint8_t* e = &table[i * kGlPositionEntrySize];
    StoreLE64(e, positions[i].first);
    StoreLE32(e + 8, positions[i].second);
    // Bytes 12 and 13 stay zero as the reserved field because the table starts zero-filled.
    StoreLE16(e + 14, Crc16(e, kGlPositionEntrySize - 2));
  }
  // Swapping with an empty vector frees the pairs' memory before the lists are made.
  std::vector<std::pair<std::uint64_t, std::uint32_t>>().swap(positions);
  std::FILE* f = std::fopen(fileName.c_str(), "wb");
  if (f == nullptr) return false;
  // The lists go straight to their place after the directory and the table, one at a time,
  // so that the list area (the largest part by far) is never held; the header and the
  // directory follow once the lists are known.
  std::vector<std::uint8_t> directory(std::size_t{records} * kGlDirEntrySize);
  // The 4 counts the signature that precedes the header.
  const auto areaAt = static_cast<off_t>(4 + kGameListHeaderSize + directory.size() + table.size());
  bool ok = fseeko(f, areaAt, SEEK_SET) == 0;
  std::uint64_t areaSize = 0;
  std::vector<std::uint8_t> bytes;
  TGameList list;
  for (std::uint32_t r = 0; ok && r < records; ++r) {
    std::uint32_t last = 0;
    list.clear();
    bytes.clear();
    listOf(r + 1, list);
    for (const TGameListEntry& e : list) {
      // Deltas need each list in ascending game order: games 3 and 7 write 3 and 4. A move of 12
      // with corners 5 writes 12 * 16 + 5 = 197.
      PutVarint(bytes, e.Game - last);
      PutVarint(bytes, std::uint64_t{e.MoveNumber} << 4 | (e.Corners & 0x0F));
      last = e.Game;
    }
    // Keeps the list area, and so every ListAt offset and ListsSize, within the 32 bits the header
    // and directory hold.
    if (areaSize + bytes.size() > 0xF0000000u) {
      ok = false;
      break;
    }
    std::uint8_t* d = &directory[std::size_t{r} * kGlDirEntrySize];
    StoreLE32(d, static_cast<std::uint32_t>(areaSize));
    StoreLE32(d + 4, static_cast<std::uint32_t>(bytes.size()));
    StoreLE32(d + 8, static_cast<std::uint32_t>(list.size()));
    StoreLE16(d + 12, Crc16(bytes.data(), bytes.size()));
    StoreLE16(d + 14, Crc16(d, kGlDirEntrySize - 2));
    // An empty list writes no bytes but still gets a directory entry with size 0.
    if (!bytes.empty()) ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    areaSize += bytes.size();
  }
  // Zero-filled, so the reserved header bytes are written as 0.
  std::array<std::uint8_t, 4 + kGameListHeaderSize> head{};
  StoreLE32(head.data(), kGameListSignature);
  std::uint8_t* h = head.data() + 4;
  StoreDouble(h + kGlCreated, created);
  StoreDouble(h + kGlModified, Now());
  StoreLE32(h + kGlRecordCount, records);
  StoreLE32(h + kGlPositionCount, static_cast<std::uint32_t>(table.size() / kGlPositionEntrySize));
  StoreLE32(h + kGlListsSize, static_cast<std::uint32_t>(areaSize));
  StoreLE32(h + kGlNetIdentity, c.NetIdentity);
  StoreLE32(h + kGlGameBaseIdentity, c.GameBaseIdentity);
  h[kGlRegion] = static_cast<std::uint8_t>(c.RegionWidth);
  h[kGlRegion + 1] = static_cast<std::uint8_t>(c.RegionHeight);
  SealHeader(std::span<std::uint8_t>(h, kGameListHeaderSize));
  // Only if the lists went out does it seek back and write the signature and header, then the
  // directory and table that fill the gap before the list area.
  ok = ok && fseeko(f, 0, SEEK_SET) == 0 &&
       std::fwrite(head.data(), 1, head.size(), f) == head.size();
  for (const auto* part : {&directory, &table})
    if (ok && !part->empty()) ok = std::fwrite(part->data(), 1, part->size(), f) == part->size();
  // fflush and fclose run even after an earlier failure, so the file is closed on every path; the
  // result is true only if every step succeeded.
  ok = std::fflush(f) == 0 && ok;
  return std::fclose(f) == 0 && ok;
}

}  // namespace kessaro
