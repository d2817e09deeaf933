// The game base and the game lists: what the writers write reads back whole, and damaged
// files are refused or read as far as they are sound.
#include <gtest/gtest.h>

#include <filesystem>

#include "bases/GameBase.h"
#include "bases/GameLists.h"
#include "board/CheckSum.h"
#include "records/GameFunc.h"
#include "support/ByteFixtures.h"

namespace kessaro {
namespace {

namespace fs = std::filesystem;
using test::TempPath;

TGame MakeGame(const std::string& black, const std::string& white, double date) {
  TGame g;
  InitGame(g);
  g.BoardSize = 19;
  g.Handicap = 2;
  g.Komi = 650;
  g.Date = date;
  g.BlackBaseRank = 0x80 | 127;
  g.Info.BlackPlayer->SetText(0, black);
  g.Info.WhitePlayer->SetText(0, white);
  g.Info.WhitePlayer->SetText(1041, "\x8d\x91");  // a second language kept beside
  g.Info.Event->SetText(0, "Meijin");
  g.Info.Sources[0].Name->SetText(0, "Kido");
  g.Info.Sources[0].Page = 12;
  g.Info.Sources[0].Dia = 3;
  return g;
}

// Two games: the first with three moves (a pass among them), the second with none.
std::string WriteTwoGames(const std::string& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  TGameBaseWriter writer;
  EXPECT_TRUE(writer.Create(dir + "/Games", 40000.5));
  const TGame a = MakeGame("Cho", "Go Seigen", 30000);
  const TGame b = MakeGame("Cho", "Kitani", 1);  // the same black name stored once
  EXPECT_EQ(
      writer.Add(a, {MakeMove(3, 3), kNoMove | kWhiteBit, MakeMove(15, 16)}, {"a.sgf", 2, 77}), 1u);
  EXPECT_EQ(writer.Add(b, {}, {"b.sgf", 1, 0}), 2u);
  EXPECT_TRUE(writer.Finish());
  return dir + "/Games";
}

TEST(GameBase, WrittenGamesReadBackByNumber) {
  const std::string name = WriteTwoGames(TempPath("gamebase"));
  TGameBase base;
  ASSERT_TRUE(base.Open(name));
  EXPECT_EQ(base.GameCount(), 2u);
  EXPECT_EQ(base.Created(), 40000.5);
  TGame g;
  InitGame(g);
  ASSERT_TRUE(base.LoadGame(1, g));
  EXPECT_EQ(g.BoardSize, 19);
  EXPECT_EQ(g.Handicap, 2);
  EXPECT_EQ(g.Komi, 650);
  EXPECT_EQ(g.Date, 30000);
  EXPECT_EQ(g.BlackBaseRank, 0x80 | 127);
  EXPECT_EQ(g.Info.BlackPlayer->GetText(0), "Cho");
  EXPECT_EQ(g.Info.WhitePlayer->GetText(1041), "\x8d\x91");
  EXPECT_EQ(g.Info.Event->GetText(0), "Meijin");
  EXPECT_TRUE(g.Info.Result->Empty());
  EXPECT_EQ(g.Info.Sources[0].Name->GetText(0), "Kido");
  EXPECT_EQ(g.Info.Sources[0].Page, 12);
  EXPECT_EQ(g.Info.Sources[0].Dia, 3);
  ASSERT_EQ(g.NumberOfMoves, 3);
  ASSERT_EQ(g.Moves.size(), 4u);
  EXPECT_EQ(g.Moves[1].Point, MakeMove(3, 3));
  EXPECT_EQ(g.Moves[2].Point, kPassPoint);
  std::vector<TMoveWord> moves;
  ASSERT_TRUE(base.ReadMoves(1, moves));
  EXPECT_EQ(moves[1], kNoMove | kWhiteBit);  // the colour is kept with the move
  TGameOrigin origin;
  ASSERT_TRUE(base.ReadOrigin(1, origin));
  EXPECT_EQ(origin.FileName, "a.sgf");
  EXPECT_EQ(origin.GameInFile, 2u);
  EXPECT_EQ(origin.Offset, 77u);
  // Without the moves (a games list row), into the game just loaded with them.
  ASSERT_TRUE(base.LoadGameInfo(1, g));
  EXPECT_EQ(g.NumberOfMoves, 3);
  EXPECT_TRUE(g.Moves.empty());
  EXPECT_EQ(g.Flags & kGameHasMoves, 0);
  EXPECT_EQ(g.Date, 30000);
  EXPECT_EQ(g.Info.WhitePlayer->GetText(0), "Go Seigen");
  EXPECT_EQ(g.Info.Sources[0].Name->GetText(0), "Kido");
  ASSERT_TRUE(base.LoadGame(2, g));
  EXPECT_EQ(g.Info.WhitePlayer->GetText(0), "Kitani");
  EXPECT_EQ(g.NumberOfMoves, 0);
  EXPECT_FALSE(base.LoadGame(3, g));
  EXPECT_FALSE(base.LoadGame(0, g));
  EXPECT_EQ(base.TakeErrors(), 0u);
}

TEST(GameBase, DamagedFilesAreRefusedOrReadAsFarAsSound) {
  const std::string name = WriteTwoGames(TempPath("gamebase-bad"));
  const std::string file = name + kGameBaseExt;
  const test::TBytes good = test::ReadFileBytes(file);
  const std::size_t movesEnd = 4 + kGameBaseHeaderSize + 6;
  TGame g;
  InitGame(g);
  // A flipped byte in the second record: that game fails, the first still loads.
  test::FlipByte(file, movesEnd + kGameRecordSize + 40, 0x10);
  {
    TGameBase base;
    ASSERT_TRUE(base.Open(name));
    EXPECT_FALSE(base.LoadGame(2, g));
    EXPECT_NE(base.TakeErrors() & ErrCorrupt, 0u);
    EXPECT_TRUE(base.LoadGame(1, g));
  }
  // A flipped move: the game's moves fail their check.
  test::WriteFileBytes(file, good);
  test::FlipByte(file, 4 + kGameBaseHeaderSize + 2, 0x01);
  {
    TGameBase base;
    ASSERT_TRUE(base.Open(name));
    EXPECT_FALSE(base.LoadGame(1, g));
    EXPECT_NE(base.TakeErrors() & ErrCorrupt, 0u);
    EXPECT_TRUE(base.LoadGameInfo(1, g));  // the moves are checked when read
  }
  // A sound record whose moves lie past the move area: damage even when only its information
  // is read.
  test::TBytes outside = good;
  test::PutLE32(outside, movesEnd + kGrMovesAt, 2);
  test::PutLE16(outside, movesEnd + kGrCrc, Crc16(outside.data() + movesEnd, kGrCrc));
  test::WriteFileBytes(file, outside);
  {
    TGameBase base;
    ASSERT_TRUE(base.Open(name));
    EXPECT_FALSE(base.LoadGameInfo(1, g));
    EXPECT_NE(base.TakeErrors() & ErrCorrupt, 0u);
    EXPECT_TRUE(base.LoadGameInfo(2, g));
  }
  // A cut file, a hostile count with its header checksum mended, a damaged header, a missing
  // string base: not opened.
  test::WriteFileBytes(file, good);
  test::CutFile(file, good.size() - 1);
  EXPECT_FALSE(TGameBase().Open(name));
  test::TBytes hostile = good;
  test::PutLE32(hostile, 4 + kGbGameCount, 0x7FFFFFFF);
  test::PutLE16(hostile, 4 + kGbHeaderCrc, Crc16(hostile.data() + 4, kGbHeaderCrc));
  test::WriteFileBytes(file, hostile);
  EXPECT_FALSE(TGameBase().Open(name));
  test::WriteFileBytes(file, good);
  test::FlipByte(file, 4 + kGbMovesSize, 0x02);
  EXPECT_FALSE(TGameBase().Open(name));
  test::WriteFileBytes(file, good);
  fs::remove(name + ".str");
  EXPECT_FALSE(TGameBase().Open(name));
}

TEST(GameLists, ListsAndPositionsReadBackAndDamageIsCaught) {
  const std::string file = TempPath("lists.ngl");
  TGameListsContents c;
  c.NetIdentity = 0x1234;
  c.GameBaseIdentity = 0x5678;
  c.RegionWidth = 10;
  c.RegionHeight = 9;
  c.Lists = {{{1, 1, 1}, {300, 17, 6}, {70000, 250, 8}}, {}, {{2, 3, 1}}};
  c.PositionHashes = {42, 7, 42};  // records 1 and 3 reach one position
  ASSERT_TRUE(WriteGameLists(file, c, 40000));
  {
    TGameLists lists;
    ASSERT_TRUE(lists.Open(file));
    EXPECT_EQ(lists.RecordCount(), 3u);
    EXPECT_EQ(lists.NetIdentity(), 0x1234u);
    EXPECT_EQ(lists.GameBaseIdentity(), 0x5678u);
    EXPECT_EQ(lists.RegionWidth(), 10);
    EXPECT_EQ(lists.RegionHeight(), 9);
    TGameList list;
    for (std::uint32_t r = 1; r <= 3; ++r) {
      ASSERT_TRUE(lists.ReadList(r, list));
      EXPECT_EQ(list, c.Lists[r - 1]);
    }
    EXPECT_EQ(lists.RecordsAt(42), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(lists.RecordsAt(7), std::vector<std::uint32_t>{2});
    EXPECT_TRUE(lists.RecordsAt(8).empty());
    EXPECT_FALSE(lists.ReadList(4, list));
    EXPECT_EQ(lists.TakeErrors(), 0u);
  }
  // One game in two lists: once, at its first move, with both corners.
  EXPECT_EQ(UniteGameLists({{{5, 9, 1}, {6, 2, 1}}, {{5, 4, 2}}}),
            (TGameList{{5, 4, 3}, {6, 2, 1}}));

  const test::TBytes good = test::ReadFileBytes(file);
  // A flipped byte in the first list (its last, of the 11 bytes before record 3's two): that
  // list fails its check, the others still read.
  test::FlipByte(file, good.size() - 3, 0x7F);
  {
    TGameLists lists;
    ASSERT_TRUE(lists.Open(file));
    TGameList list;
    EXPECT_FALSE(lists.ReadList(1, list));
    EXPECT_NE(lists.TakeErrors() & ErrCorrupt, 0u);
    EXPECT_TRUE(lists.ReadList(3, list));
    EXPECT_EQ(list, c.Lists[2]);
  }
  // A cut file and a hostile record count do not open.
  test::WriteFileBytes(file, good);
  test::CutFile(file, good.size() - 1);
  EXPECT_FALSE(TGameLists().Open(file));
  test::TBytes hostile = good;
  test::PutLE32(hostile, 4 + kGlRecordCount, 0xFFFFFFFF);
  test::PutLE16(hostile, 4 + kGlHeaderCrc, Crc16(hostile.data() + 4, kGlHeaderCrc));
  test::WriteFileBytes(file, hostile);
  EXPECT_FALSE(TGameLists().Open(file));
}

}  // namespace
}  // namespace kessaro
