#pragma once
// The game base (".kgb", a format of this program's own): the games of a built collection,
// each with every game information field, its move list and the file it came from, read by
// game number in constant time. Its texts live in a string base of the same name (".str",
// ".sid"), each distinct text set once.
//
// Format (data offsets count from byte 4; integers little-endian):
//   signature kGameBaseSignature (4 bytes)
//   header, kGameBaseHeaderSize bytes at 0:
//     0 Created (double), 8 Modified (double), 16 GameCount (u32), 20 RecordSize (u32, =
//     kGameRecordSize), 24 MovesSize (u32, bytes of the move area), 28 StringMaxID (u32, the
//     highest string ID the game base uses), 32..61 reserved (0), 62 CRC-16 of bytes 0..61.
//   move area at kGameBaseHeaderSize: every game's moves, two bytes each (column in bits 0-4,
//     row in bits 8-12, bit 15 set for White; 0x1F1F is a pass).
//   records at kGameBaseHeaderSize + MovesSize: game n (1-based) at + (n - 1) * RecordSize,
//     laid out as the kGr... offsets below, ending in the CRC-16 of the bytes before it.
// Identity: the CRC-32 of the header. A game's moves carry their own CRC-16 in its record.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bases/SubBase.h"
#include "board/PointTypes.h"
#include "records/GameTypes.h"
#include "storage/FileMapping.h"
#include "strings/StringBase.h"

namespace kessaro {

constexpr std::uint32_t kGameBaseSignature = 0x47B5E1A7;

constexpr std::uint32_t kGbCreated = 0;       // 8, double
constexpr std::uint32_t kGbModified = 8;      // 8, double
constexpr std::uint32_t kGbGameCount = 16;    // 4
constexpr std::uint32_t kGbRecordSize = 20;   // 4
constexpr std::uint32_t kGbMovesSize = 24;    // 4
constexpr std::uint32_t kGbStringMaxID = 28;  // 4
constexpr std::uint32_t kGbHeaderCrc = 62;    // 2, after 30 reserved bytes
constexpr std::uint32_t kGameBaseHeaderSize = 8 + 8 + 4 + 4 + 4 + 4 + 30 + 2;
static_assert(kGbHeaderCrc + 2 == kGameBaseHeaderSize && kGameBaseHeaderSize == 64);

// The text fields of a game in their stored order (the order of TGameInfo without Sources).
constexpr std::size_t kGameTextFields = 20;

// Record fields: offset (width).
constexpr std::uint32_t kGrBoardSize = 0;    // 1
constexpr std::uint32_t kGrHandicap = 1;     // 1, signed
constexpr std::uint32_t kGrMoveCount = 2;    // 2
constexpr std::uint32_t kGrDate = 4;         // 8, double
constexpr std::uint32_t kGrKomi = 12;        // 2, signed hundredths
constexpr std::uint32_t kGrGameRanks = 14;   // 1 + 1, black then white
constexpr std::uint32_t kGrBaseRanks = 16;   // 1 + 1
constexpr std::uint32_t kGrCharset = 18;     // 1, then 1 reserved
constexpr std::uint32_t kGrMovesAt = 20;     // 4, first move's index in the move area
constexpr std::uint32_t kGrMovesCrc = 24;    // 2, CRC-16 of the game's move bytes
constexpr std::uint32_t kGrSourcePage = 26;  // 2
constexpr std::uint32_t kGrSourceDia = 28;   // 1, then 1 reserved
constexpr std::uint32_t kGrTexts = 30;       // 4 each: string IDs, 0 for none
constexpr std::uint32_t kGrSourceName = kGrTexts + 4 * kGameTextFields;  // 4
constexpr std::uint32_t kGrFileName = kGrSourceName + 4;                 // 4, a string ID
constexpr std::uint32_t kGrGameInFile = kGrFileName + 4;                 // 4, 1-based
constexpr std::uint32_t kGrOffsetInFile = kGrGameInFile + 4;             // 4, byte of its '('
constexpr std::uint32_t kGrCrc = kGrOffsetInFile + 4;                    // 2
constexpr std::uint32_t kGameRecordSize = kGrCrc + 2;
static_assert(kGameRecordSize == 128);

// Where a game came from.
struct TGameOrigin {
  std::string FileName;
  std::uint32_t GameInFile = 0;  // its number among the file's games, from 1
  std::uint32_t Offset = 0;      // byte of its '(' in the file
};

// Reads a game base. Everything read is hostile: the header's sizes must agree with the file
// before a record is read, a record or a move list whose check fails marks the base corrupt
// and loads nothing, and a move list must lie inside the move area.
class TGameBase : public TMap, public TGameSource {
 public:
  TGameBase();
  ~TGameBase() override;

  // `name` without extension ("DIR/Games"): opens NAME.kgb and its string base.
  bool Open(const std::string& name) override;
  void Close() override;
  std::uint32_t TakeErrors() override;

  std::uint32_t GameCount() const override;
  std::uint32_t Identity() const override;
  // Fills the header fields, the texts, the sources and the moves of game `number`.
  bool LoadGame(std::uint32_t number, TGame& game) override;
  // The same from the record and the string base alone: Moves stays empty, kGameHasMoves
  // unset, NumberOfMoves is the record's count. The move list is checked when it is read.
  bool LoadGameInfo(std::uint32_t number, TGame& game) override;
  // The moves of game `number` as move words; false when they cannot be read.
  bool ReadMoves(std::uint32_t number, std::vector<TMoveWord>& moves);
  bool ReadOrigin(std::uint32_t number, TGameOrigin& origin);
  // The numeric date of game `number` from its record alone (0 when it has none); false when
  // the record cannot be read.
  bool ReadDate(std::uint32_t number, TDateTime& date);
  // Lets go of the resident pages of the records of games first..last (see ReleasePages):
  // a pass over every record need not keep the whole base in memory.
  void ReleaseRecords(std::uint32_t first, std::uint32_t last);

  double Created() const;
  double Modified() const;
  const std::array<std::uint8_t, kGameBaseHeaderSize>& HeaderBytes() const { return header_; }

 private:
  std::uint32_t U32(std::uint32_t at) const;
  // The record of game `number` with its check verified; false (the base marked corrupt on a
  // failed check) when it cannot be had.
  bool ReadRecord(std::uint32_t number, std::array<std::uint8_t, kGameRecordSize>& record);
  // Whether the move list a record names lies inside the move area (the base is marked
  // corrupt when it does not).
  bool MovesInArea(const std::array<std::uint8_t, kGameRecordSize>& record);
  // The moves a record read names, checked against its move checksum.
  bool ReadMovesOf(const std::array<std::uint8_t, kGameRecordSize>& record,
                   std::vector<TMoveWord>& moves);
  // Header fields and texts of a record read; false when a text cannot be read.
  bool FillInfo(const std::array<std::uint8_t, kGameRecordSize>& record, TGame& game);
  std::uint32_t RecordsAt() const { return kGameBaseHeaderSize + U32(kGbMovesSize); }

  std::array<std::uint8_t, kGameBaseHeaderSize> header_{};
  TStringBase strings_;
};

// Writes a game base game by game: the moves are appended as they come, the records are kept
// (128 bytes a game) and written after them by Finish; texts go into the string base, each
// distinct text set once.
class TGameBaseWriter {
 public:
  TGameBaseWriter() = default;
  ~TGameBaseWriter();
  TGameBaseWriter(const TGameBaseWriter&) = delete;
  TGameBaseWriter& operator=(const TGameBaseWriter&) = delete;

  // `name` without extension; false when a file cannot be created.
  bool Create(const std::string& name, double created);
  // Appends a game (its moves as move words of the main line, passes included); returns its
  // number, 0 on failure (a full move area or a write error).
  std::uint32_t Add(const TGame& game, const std::vector<TMoveWord>& moves,
                    const TGameOrigin& origin);
  bool Finish();
  std::uint32_t Count() const { return static_cast<std::uint32_t>(records_.size()); }

 private:
  std::uint32_t TextId(const TStringSet* set);
  std::uint32_t FileNameId(const std::string& name);

  std::FILE* file_ = nullptr;
  std::string path_;
  double created_ = 0;
  std::uint64_t movesSize_ = 0;
  std::vector<std::array<std::uint8_t, kGameRecordSize>> records_;
  TStringBase strings_;
  // Looked up by the bytes of a text set without making a string of them.
  struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::uint32_t, TTextHash, std::equal_to<>> textIds_;
  std::vector<std::uint8_t> moveBytes_;  // of the game being added
  std::string lastFile_;
  std::uint32_t lastFileId_ = 0;
  std::uint32_t nextId_ = 1;
  bool failed_ = false;
};

constexpr const char* kGameBaseExt = ".kgb";

// What reading every game of a game base found.
struct TGameBaseCheck {
  std::uint64_t badGames = 0;
  std::vector<std::uint32_t> firstBad;  // game numbers
  bool Ok() const { return badGames == 0; }
};

// Reads every game's record, moves and texts; a game any of them fails for is bad. The
// base's errors are taken after each game, so that one bad game does not hide the rest.
TGameBaseCheck CheckGameBase(TGameBase& base, std::size_t reportLimit = 10);

}  // namespace kessaro
