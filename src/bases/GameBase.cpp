/*
 * Writes and reads the game base. The writer appends each game's move words to the file as they
 * arrive and keeps its 128-byte record in memory. It gives each distinct text one ID in the string
 * base of the same name, and its Finish writes the records after the moves, then seeks back to
 * fill in the header. The reader opens the file only when the header's sizes add up to the data
 * size and the string base reaches the highest ID. It then loads games by number, checking each
 * record's and move list's CRC-16 first. Faults gather as error flags in the map and the string
 * base, and TakeErrors collects both.
 */
#include "bases/GameBase.h"

#include <algorithm>
#include <cstring>

#include "board/CheckSum.h"
#include "board/SealedHeader.h"
#include "platform/DateTime.h"
#include "records/GameFunc.h"
#include "storage/ByteOrder.h"

namespace kessaro {
namespace {

// The text fields in their stored order.
constexpr PStringSet TGameInfo::*kTextFields[kGameTextFields] = {
    &TGameInfo::Analysis,    &TGameInfo::GameName,    &TGameInfo::GameComment,
    &TGameInfo::BlackPlayer, &TGameInfo::WhitePlayer, &TGameInfo::BlackRank,
    &TGameInfo::WhiteRank,   &TGameInfo::BlackTeam,   &TGameInfo::WhiteTeam,
    &TGameInfo::CopyRight,   &TGameInfo::Event,       &TGameInfo::Place,
    &TGameInfo::Round,       &TGameInfo::Rules,       &TGameInfo::Result,
    &TGameInfo::DateString,  &TGameInfo::GameTime,    &TGameInfo::SpentTime,
    &TGameInfo::OverTime,    &TGameInfo::RecorderName};

using TRecord = std::array<std::uint8_t, kGameRecordSize>;

// Creates the set when it is absent and always clears it, so a field with ID 0 ends empty instead
// of keeping the previous game's text; a failed read shows in strings_.Errors(), which FillInfo
// returns on.
void ReadText(TStringBase& strings, std::uint32_t id, PStringSet& set) {
  if (!set) set = std::make_unique<TStringSet>();
  set->Clear();
  if (id != 0) strings.Read(id, *set);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

TGameBase::TGameBase() {
  // A file is opened only when it carries this signature; the map and the string base are both
  // read-only.
  SetSignature(kGameBaseSignature);
  SetMapped(true);
  SetReadOnly(true);
  strings_.SetReadOnly(true);
}

TGameBase::~TGameBase() {
  // Closes the string base as well as the map, through this class's own Close.
  TGameBase::Close();
}

std::uint32_t TGameBase::U32(std::uint32_t at) const {
  return LoadLE32(&header_[at]);
}

bool TGameBase::Open(const std::string& name) {
  Close();
  if (!TMap::Open(name + kGameBaseExt) || !active_) return false;
  LoadSealedHeader(*this, header_);
  // The sizes the header gives must make up the file exactly.
  const std::uint64_t expected = std::uint64_t{kGameBaseHeaderSize} + U32(kGbMovesSize) +
                                 std::uint64_t{U32(kGbGameCount)} * kGameRecordSize;
  // Example: 10 games with 2,000 bytes of moves need a data size of 64 + 2000 + 10 * 128 = 3344
  // bytes; an odd move size cannot hold whole two-byte moves.
  if (errors_ == 0 && (U32(kGbRecordSize) != kGameRecordSize || U32(kGbMovesSize) % 2 != 0 ||
                       expected != DataSize()))
    errors_ |= ErrLayout;
  // The string base must reach at least the highest ID the header says the records use.
  if (errors_ == 0 && (!strings_.Open(name) || strings_.MaxID() < U32(kGbStringMaxID)))
    errors_ |= ErrFormat;
  // On any fault the string base's errors are taken and dropped and both are closed, so a failed
  // Open leaves nothing half open.
  if (errors_ != 0) {
    strings_.TakeErrors();
    Close();
    return false;
  }
  return true;
}

void TGameBase::Close() {
  strings_.Close();
  TMap::Close();
}

std::uint32_t TGameBase::TakeErrors() {
  return TMap::TakeErrors() | strings_.TakeErrors();
}

std::uint32_t TGameBase::GameCount() const {
  // Zero when nothing is open, so CheckGameBase's loop does not run.
  return active_ ? U32(kGbGameCount) : 0;
}

std::uint32_t TGameBase::Identity() const {
  // The header holds the created and modified times, so two builds of the same games still get
  // different identities.
  return Crc32(header_.data(), header_.size());
}

double TGameBase::Created() const {
  return LoadDouble(&header_[kGbCreated]);
}

double TGameBase::Modified() const {
  return LoadDouble(&header_[kGbModified]);
}

bool TGameBase::ReadRecord(std::uint32_t number, TRecord& record) {
  if (!active_ || number == 0 || number > GameCount()) return false;
  // Records follow the move area: with 2,000 bytes of moves, game 3 lies at 64 + 2000 + 2 * 128 =
  // 2320 bytes into the data.
  Read(record.data(), RecordsAt() + std::int64_t{number - 1} * kGameRecordSize, kGameRecordSize);
  if (errors_ != 0) return false;
  // The check covers the 126 bytes before the stored CRC, which is the record's last field.
  if (Crc16(record.data(), kGrCrc) != LoadLE16(&record[kGrCrc])) {
    MarkCorrupt();
    return false;
  }
  return true;
}

bool TGameBase::ReadMoves(std::uint32_t number, std::vector<TMoveWord>& moves) {
  moves.clear();
  TRecord r;
  return ReadRecord(number, r) && ReadMovesOf(r, moves);
}

bool TGameBase::MovesInArea(const TRecord& r) {
  // Widened to 64 bits so the sum cannot overflow; two bytes a move, so first 100 and count 50
  // need a move area of at least 300 bytes.
  const std::uint64_t first = LoadLE32(&r[kGrMovesAt]), count = LoadLE16(&r[kGrMoveCount]);
  if ((first + count) * 2 <= U32(kGbMovesSize)) return true;
  MarkCorrupt();
  return false;
}

bool TGameBase::ReadMovesOf(const TRecord& r, std::vector<TMoveWord>& moves) {
  moves.clear();
  if (!MovesInArea(r)) return false;
  const std::uint64_t first = LoadLE32(&r[kGrMovesAt]), count = LoadLE16(&r[kGrMoveCount]);
  std::vector<std::uint8_t> bytes(count * 2);
  // An empty list reads nothing, yet its CRC over zero bytes is still compared, as the writer
  // stored it over the same empty bytes.
  if (count != 0)
    Read(bytes.data(), kGameBaseHeaderSize + static_cast<std::int64_t>(first * 2),
         static_cast<std::uint32_t>(bytes.size()));
  if (errors_ != 0) return false;
  if (Crc16(bytes.data(), bytes.size()) != LoadLE16(&r[kGrMovesCrc])) {
    MarkCorrupt();
    return false;
  }
  moves.resize(count);
  // Each move is a little-endian 16-bit word, as the writer stored it.
  for (std::size_t i = 0; i < count; ++i) moves[i] = LoadLE16(&bytes[2 * i]);
  return true;
}

bool TGameBase::ReadDate(std::uint32_t number, TDateTime& date) {
  date = 0;
  TRecord r;
  if (!ReadRecord(number, r)) return false;
  date = LoadDouble(&r[kGrDate]);
  return true;
}

void TGameBase::ReleaseRecords(std::uint32_t first, std::uint32_t last) {
  if (!active_ || first == 0 || first > last) return;
  // The span covers last - first + 1 whole records; a reversed or zero range releases nothing.
  ReleasePages(RecordsAt() + std::int64_t{first - 1} * kGameRecordSize,
               std::uint64_t{last - first + 1} * kGameRecordSize);
}

bool TGameBase::ReadOrigin(std::uint32_t number, TGameOrigin& origin) {
  origin = TGameOrigin{};
  TRecord r;
  if (!ReadRecord(number, r)) return false;
  TStringSet name;
  // An ID of 0 skips the lookup; only string base errors make this fail.
  if (const std::uint32_t id = LoadLE32(&r[kGrFileName])) strings_.Read(id, name);
  origin.FileName = name.GetText(0);
  origin.GameInFile = LoadLE32(&r[kGrGameInFile]);
  origin.Offset = LoadLE32(&r[kGrOffsetInFile]);
  return strings_.Errors() == 0;
}

bool TGameBase::LoadGame(std::uint32_t number, TGame& game) {
  TRecord r;
  std::vector<TMoveWord> moves;
  if (!ReadRecord(number, r) || !ReadMovesOf(r, moves)) return false;
  const bool texts = FillInfo(r, game);
  game.NumberOfMoves = static_cast<std::uint16_t>(moves.size());
  // Index 0 of Moves is left unset and move i goes to i + 1; only the bits of kPointMask are kept.
  game.Moves.resize(moves.size() + 1);
  for (std::size_t i = 0; i < moves.size(); ++i)
    game.Moves[i + 1].Point = static_cast<std::uint16_t>(moves[i] & kPointMask);
  // Any flags the game had before are replaced.
  game.Flags = kGameHasMoves;
  return texts;
}

bool TGameBase::LoadGameInfo(std::uint32_t number, TGame& game) {
  TRecord r;
  if (!ReadRecord(number, r)) return false;
  // A move list outside the move area is damage even unread.
  if (!MovesInArea(r)) return false;
  const bool texts = FillInfo(r, game);
  game.NumberOfMoves = LoadLE16(&r[kGrMoveCount]);
  game.Flags = 0;
  return texts;
}

bool TGameBase::FillInfo(const TRecord& r, TGame& game) {
  // A game whose Analysis set is absent is initialised before its fields are filled.
  if (!game.Info.Analysis) InitGame(game);
  game.BoardSize = r[kGrBoardSize];
  game.Handicap = static_cast<std::int8_t>(r[kGrHandicap]);
  game.Date = LoadDouble(&r[kGrDate]);
  game.Komi = static_cast<std::int16_t>(LoadLE16(&r[kGrKomi]));
  game.BlackGameRank = r[kGrGameRanks];
  game.WhiteGameRank = r[kGrGameRanks + 1];
  game.BlackBaseRank = r[kGrBaseRanks];
  game.WhiteBaseRank = r[kGrBaseRanks + 1];
  game.Charset = r[kGrCharset];
  game.MovesOffset = static_cast<std::int32_t>(LoadLE32(&r[kGrMovesAt]));
  for (std::size_t i = 0; i < kGameTextFields; ++i)
    ReadText(strings_, LoadLE32(&r[kGrTexts + 4 * i]), game.Info.*kTextFields[i]);
  // The record stores one source, so exactly one is left.
  game.Info.Sources.resize(1);
  TSource& source = game.Info.Sources[0];
  ReadText(strings_, LoadLE32(&r[kGrSourceName]), source.Name);
  source.Page = LoadLE16(&r[kGrSourcePage]);
  source.Dia = r[kGrSourceDia];
  // Moves is cleared here; LoadGame fills it afterwards, LoadGameInfo leaves it empty.
  game.Moves.clear();
  return strings_.Errors() == 0;
}

TGameBaseCheck CheckGameBase(TGameBase& base, std::size_t reportLimit) {
  TGameBaseCheck result;
  // Taking errors first keeps earlier faults from marking game 1 bad.
  base.TakeErrors();
  TGame game;
  for (std::uint32_t n = 1; n <= base.GameCount(); ++n) {
    const bool read = base.LoadGame(n, game);
    // A game counts as good only when it loaded and raised no error flag.
    if (base.TakeErrors() == 0 && read) continue;
    ++result.badGames;
    if (result.firstBad.size() < reportLimit) result.firstBad.push_back(n);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Writing

TGameBaseWriter::~TGameBaseWriter() {
  // A writer dropped without Finish leaves a file with neither records nor header; the string base
  // is closed with saving turned off.
  if (file_ != nullptr) std::fclose(file_);
  strings_.SetSaveEnabled(false);
  strings_.Close();
}

bool TGameBaseWriter::Create(const std::string& name, double created) {
  path_ = name + kGameBaseExt;
  created_ = created;
  file_ = std::fopen(path_.c_str(), "wb");
  if (file_ == nullptr) return false;
  // The signature and a zeroed header go first; Finish seeks back to byte 4 to fill the header in
  // once the counts are known, so the moves begin at data offset 64.
  std::uint8_t head[4 + kGameBaseHeaderSize] = {};
  StoreLE32(head, kGameBaseSignature);
  if (std::fwrite(head, 1, sizeof head, file_) != sizeof head) return false;
  strings_.SetReadOnly(false);
  return strings_.CreateNew(name);
}

std::uint32_t TGameBaseWriter::TextId(const TStringSet* set) {
  // Null or empty sets get ID 0, which the reader takes as no text.
  if (set == nullptr || set->Empty()) return 0;
  const std::vector<std::uint8_t>& buffer = set->Buffer();
  // The key is the set's raw bytes, so identical sets share one ID; the transparent hash finds it
  // from the string_view without building a string, and only a new text is written to the string
  // base.
  const std::string_view key(reinterpret_cast<const char*>(buffer.data()), buffer.size());
  if (const auto at = textIds_.find(key); at != textIds_.end()) return at->second;
  textIds_.emplace(std::string(key), nextId_);
  strings_.Write(nextId_, set);
  return nextId_++;
}

std::uint32_t TGameBaseWriter::FileNameId(const std::string& name) {
  // Games of one file in a row reuse the cached ID without building a set; a zero ID forces the
  // first lookup, and going back to an earlier file finds its ID again through TextId.
  if (name != lastFile_ || lastFileId_ == 0) {
    TStringSet set;
    set.SetText(0, name);
    lastFile_ = name;
    lastFileId_ = TextId(&set);
  }
  return lastFileId_;
}

std::uint32_t TGameBaseWriter::Add(const TGame& game, const std::vector<TMoveWord>& moves,
                                   const TGameOrigin& origin) {
  // 0 means failure, because game numbers start at 1.
  if (file_ == nullptr || failed_ || records_.size() >= 0x7FFFFFFF) return 0;
  // The count field is 16 bits, so moves past 65,535 are dropped.
  const std::size_t count = std::min<std::size_t>(moves.size(), 0xFFFF);
  // The move area stays within what a file of at most 4 GiB holds beside its records.
  if (movesSize_ + 2 * count + (records_.size() + 1) * kGameRecordSize > 0xF0000000u) return 0;
  std::vector<std::uint8_t>& bytes = moveBytes_;
  bytes.resize(2 * count);
  for (std::size_t i = 0; i < count; ++i) StoreLE16(&bytes[2 * i], moves[i]);
  // failed_ stays set, so every later Add returns 0 and Finish returns false.
  if (count != 0 && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    return 0;
  }
  TRecord r{};
  r[kGrBoardSize] = game.BoardSize;
  r[kGrHandicap] = static_cast<std::uint8_t>(game.Handicap);
  StoreLE16(&r[kGrMoveCount], static_cast<std::uint16_t>(count));
  StoreDouble(&r[kGrDate], game.Date);
  StoreLE16(&r[kGrKomi], static_cast<std::uint16_t>(game.Komi));
  r[kGrGameRanks] = game.BlackGameRank;
  r[kGrGameRanks + 1] = game.WhiteGameRank;
  r[kGrBaseRanks] = game.BlackBaseRank;
  r[kGrBaseRanks + 1] = game.WhiteBaseRank;
  r[kGrCharset] = game.Charset;
  // Stored as a move index, half the byte offset; the reader multiplies it by 2.
  StoreLE32(&r[kGrMovesAt], static_cast<std::uint32_t>(movesSize_ / 2));
  StoreLE16(&r[kGrMovesCrc], Crc16(bytes.data(), bytes.size()));
  for (std::size_t i = 0; i < kGameTextFields; ++i)
    StoreLE32(&r[kGrTexts + 4 * i], TextId((game.Info.*kTextFields[i]).get()));
  if (!game.Info.Sources.empty()) {
    const TSource& source = game.Info.Sources[0];
    StoreLE32(&r[kGrSourceName], TextId(source.Name.get()));
    StoreLE16(&r[kGrSourcePage], source.Page);
    r[kGrSourceDia] = source.Dia;
  }
  StoreLE32(&r[kGrFileName], FileNameId(origin.FileName));
  StoreLE32(&r[kGrGameInFile], origin.GameInFile);
  StoreLE32(&r[kGrOffsetInFile], origin.Offset);
  // Computed last, over every field stored before it.
  StoreLE16(&r[kGrCrc], Crc16(r.data(), kGrCrc));
  movesSize_ += bytes.size();
  records_.push_back(r);
  // The new record's 1-based number, the game's number in the base.
  return static_cast<std::uint32_t>(records_.size());
}

bool TGameBaseWriter::Finish() {
  if (file_ == nullptr) return false;
  bool ok = !failed_;
  // Written after every move, so they start at data offset 64 + MovesSize, where RecordsAt looks.
  for (const TRecord& r : records_)
    if (ok && std::fwrite(r.data(), 1, r.size(), file_) != r.size()) ok = false;
  std::uint8_t header[kGameBaseHeaderSize] = {};
  StoreDouble(&header[kGbCreated], created_);
  StoreDouble(&header[kGbModified], Now());
  StoreLE32(&header[kGbGameCount], static_cast<std::uint32_t>(records_.size()));
  StoreLE32(&header[kGbRecordSize], kGameRecordSize);
  StoreLE32(&header[kGbMovesSize], static_cast<std::uint32_t>(movesSize_));
  // The highest ID given out, 0 when no text was stored.
  StoreLE32(&header[kGbStringMaxID], nextId_ - 1);
  SealHeader(header);
  // Byte 4 is just past the signature, where the zeroed header was written.
  ok = ok && std::fseek(file_, 4, SEEK_SET) == 0 &&
       std::fwrite(header, 1, sizeof header, file_) == sizeof header;
  // Flush and close run even after a failure, so the handle is always released; clearing file_
  // keeps the destructor from closing it again.
  ok = std::fflush(file_) == 0 && ok;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  // String base errors are checked both before and after its Close.
  ok = strings_.TakeErrors() == 0 && ok;
  strings_.Close();
  return ok && strings_.TakeErrors() == 0;
}

}  // namespace kessaro
