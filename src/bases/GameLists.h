#pragma once
// The games behind a net (".ngl", a format of this program's own, beside the net it belongs
// to): for every net record the games of the game base whose corner sequence passed through
// it, each with the move number at which it got there and the corners that did, and a table
// of positions that finds every record reaching one position, whatever its move order.
//
// Format (data offsets count from byte 4; integers little-endian):
//   signature kGameListSignature (4 bytes)
//   header, kGameListHeaderSize bytes at 0:
//     0 Created (double), 8 Modified (double), 16 RecordCount (u32, the net's NodeCount),
//     20 PositionCount (u32), 24 ListsSize (u32), 28 NetIdentity (u32), 32 GameBaseIdentity
//     (u32), 36 RegionWidth (u8), 37 RegionHeight (u8), 38..61 reserved (0), 62 CRC-16 of
//     bytes 0..61.
//   record directory at kGameListHeaderSize: record i (1-based) at + (i - 1) * 16: ListAt
//     (u32, offset in the list area), ListSize (u32), Games (u32), ListCrc (u16, CRC-16 of
//     the list bytes), Crc (u16, CRC-16 of the 14 bytes before it).
//   position table after the directory, PositionCount entries of 16 bytes sorted by hash
//     then record: Hash (u64, of the position's canonical form), Record (u32), reserved (u16),
//     Crc (u16, CRC-16 of the 14 bytes before it).
//   list area after the table: per record its games in ascending number, each two unsigned
//     LEB128 values: the number's difference to the one before (from 0), then
//     move number * 16 + corner mask (bit c: the corner of geometric code c turned it).
// Identity: the CRC-32 of the header.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/PointTypes.h"
#include "storage/FileMapping.h"

namespace kessaro {

constexpr std::uint32_t kGameListSignature = 0x4C47E5B3;

constexpr std::uint32_t kGlCreated = 0;            // 8
constexpr std::uint32_t kGlModified = 8;           // 8
constexpr std::uint32_t kGlRecordCount = 16;       // 4
constexpr std::uint32_t kGlPositionCount = 20;     // 4
constexpr std::uint32_t kGlListsSize = 24;         // 4
constexpr std::uint32_t kGlNetIdentity = 28;       // 4
constexpr std::uint32_t kGlGameBaseIdentity = 32;  // 4
constexpr std::uint32_t kGlRegion = 36;            // 1 + 1
constexpr std::uint32_t kGlHeaderCrc = 62;         // 2, after 24 reserved bytes
constexpr std::uint32_t kGameListHeaderSize = 8 + 8 + 4 + 4 + 4 + 4 + 4 + 2 + 24 + 2;
static_assert(kGlHeaderCrc + 2 == kGameListHeaderSize && kGameListHeaderSize == 64);

constexpr std::uint32_t kGlDirEntrySize = 4 + 4 + 4 + 2 + 2;
constexpr std::uint32_t kGlPositionEntrySize = 8 + 4 + 2 + 2;
static_assert(kGlDirEntrySize == 16 && kGlPositionEntrySize == 16);

constexpr const char* kGameListExt = ".ngl";

// One game of a record's list.
struct TGameListEntry {
  std::uint32_t Game = 0;        // number in the game base
  std::uint16_t MoveNumber = 0;  // of the move by which it first got there (1-based)
  std::uint8_t Corners = 0;      // mask of the corners that got there
  friend bool operator==(const TGameListEntry&, const TGameListEntry&) = default;
};
using TGameList = std::vector<TGameListEntry>;

// The 64-bit hash of a packed canonical position under which the table files it.
std::uint64_t PositionKeyHash(const std::string& packedCanonical);

// Joins lists of one position: each game once, at its first move number, with the corners of
// all; the result in ascending game number.
TGameList UniteGameLists(const std::vector<TGameList>& lists);

// What reading every list and position entry of a game lists file found.
struct TGameListsCheck {
  std::uint64_t badRecords = 0;  // lists that fail their checks or name games past the base's
  std::vector<std::uint32_t> firstBad;  // record numbers
  std::uint64_t badPositions = 0;  // entries that fail their check, name no record or are unsorted
  bool Ok() const { return badRecords == 0 && badPositions == 0; }
};

class TGameLists : public TMap {
 public:
  TGameLists();
  ~TGameLists() override;

  bool Open(const std::string& fileName) override;

  std::uint32_t RecordCount() const;
  std::uint32_t PositionCount() const;
  std::uint32_t NetIdentity() const;
  std::uint32_t GameBaseIdentity() const;
  int RegionWidth() const { return header_[kGlRegion]; }
  int RegionHeight() const { return header_[kGlRegion + 1]; }
  std::uint32_t Identity() const;

  // The list of record `index`; false (and the file marked corrupt on a failed check) when it
  // cannot be read; a list is read only as far as it is sound.
  bool ReadList(std::uint32_t index, TGameList& list);
  // The records filed under a position hash, in ascending order.
  std::vector<std::uint32_t> RecordsAt(std::uint64_t hash);
  // Reads every list and every position entry; `gameCount` (0: not checked) bounds the game
  // numbers a list may name. The file's errors are taken after each read.
  TGameListsCheck Check(std::uint32_t gameCount, std::size_t reportLimit = 10);

 private:
  std::uint32_t U32(std::uint32_t at) const;
  bool ReadPosition(std::uint32_t i, std::uint64_t& hash, std::uint32_t& record);

  std::array<std::uint8_t, kGameListHeaderSize> header_{};
};

// What the writer takes: per record (index - 1) its list, per record the hash of the position
// it reaches.
struct TGameListsContents {
  std::vector<TGameList> Lists;
  std::vector<std::uint64_t> PositionHashes;
  std::uint32_t NetIdentity = 0, GameBaseIdentity = 0;
  int RegionWidth = 0, RegionHeight = 0;
};

bool WriteGameLists(const std::string& fileName, const TGameListsContents& contents,
                    double created);
// The same with the lists made one at a time (record 1 to `records`) instead of held in
// contents.Lists, so that a large net's lists never all exist at once.
using TGameListSource = std::function<void(std::uint32_t record, TGameList& list)>;
bool WriteGameLists(const std::string& fileName, const TGameListsContents& contents,
                    std::uint32_t records, const TGameListSource& listOf, double created);

}  // namespace kessaro
