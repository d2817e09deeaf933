// The "Games List" action: a games list window on the game base's sub base, in the window list
// like any other window, its games opened in game windows and its size kept in the options.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "bases/GameBase.h"
#include "bases/SubBase.h"
#include "records/GameFunc.h"
#include "storage/ByteOrder.h"
#include "strings/StringsHolder.h"
#include "workspace/WorkspaceFixture.h"

namespace kessaro::test {
namespace {

TEST(GamesListAction, OpensOnTheGameBaseAndJoinsTheWindowList) {
  {
    // Without a game base there is nothing to list.
    const std::string bare = SampleHome("games-list-bare");
    ASSERT_FALSE(bare.empty());
    TWorkspaceFixture f(HolderHomeSettings(bare));
    f.Workspace->LoadSettings();
    EXPECT_FALSE(f.Workspace->State(TAction::actGamesList)->Enabled);
    EXPECT_EQ(f.Workspace->OpenGamesList(), nullptr);
  }
  const std::string home = SampleHome("games-list-action");
  TWorkspaceFixture f(SampleSettings(home));
  f.Workspace->LoadSettings();
  ASSERT_TRUE(f.Workspace->State(TAction::actGamesList)->Enabled);
  TNullCommandUi ui;
  ASSERT_TRUE(f.Workspace->Execute(TAction::actGamesList, ui));
  ASSERT_EQ(f.Workspace->WindowCount(), 1u);
  auto* list = dynamic_cast<TFakeWindow*>(f.Workspace->ActiveWindow());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Kind(), TWindowKind::wkSubBaseList);
  EXPECT_TRUE(list->Shown);
  EXPECT_EQ(f.Host.ListSubBase, f.Workspace->Holder().GameBaseSubBase());
  EXPECT_EQ(f.Host.ListMadeWith, f.Workspace->Options().ListOptions[0]);
  EXPECT_EQ(f.Workspace->WindowItems().front().Caption, "Games List");

  // Loading shows the progress window; a game opens in a game window in front of the list.
  f.Counter = 5000;
  EXPECT_FALSE(list->Events.Progress(3));
  EXPECT_FALSE(f.Host.Progress.empty());
  TGame game;
  InitGame(game);
  game.GameNo = 1;
  game.BoardSize = 19;
  list->Events.OpenGame(game);
  FreeGame(game);
  ASSERT_EQ(f.Workspace->WindowCount(), 2u);
  EXPECT_EQ(f.Workspace->ActiveWindow()->Kind(), TWindowKind::wkGame);
  list->Events.Activated();
  EXPECT_EQ(f.Workspace->ActiveWindow(), list);

  // Closing keeps the list's size in the sub base lists' options.
  TNullCommandUi none;
  f.Workspace->Execute(TAction::actCloseAll, none);
  EXPECT_EQ(f.Workspace->WindowCount(), 0u);
  EXPECT_EQ(f.Workspace->Options().ListOptions[0].Width, 777u);
}

// A game from the games at a position opens at its move, turned and with its colours swapped
// as the position is shown.
TEST(GamesListAction, AGameOpensAtItsMoveTurnedAndInverted) {
  TWorkspaceFixture f;
  TGame game;
  InitGame(game);
  game.GameNo = 7;
  game.BoardSize = 19;
  game.Flags |= kGameHasMoves;
  game.NumberOfMoves = 4;
  game.Moves.resize(5);
  const std::uint16_t points[] = {0, 15 | (3 << 8), 13 | (2 << 8), 16 | (5 << 8), 3 | (15 << 8)};
  for (int j = 1; j <= 4; ++j) game.Moves[static_cast<std::size_t>(j)].Point = points[j];
  TWorkspaceWindow* window = f.Workspace->OpenGameWindow(game, 3, 4, true);
  FreeGame(game);
  ASSERT_NE(window, nullptr);
  TBoardForm& form = *window->Form();
  EXPECT_EQ(form.MoveNumber(), 3);
  EXPECT_EQ(form.Board().Symmetry(), 4);
  EXPECT_TRUE(form.Inverted());
}

// The stones of one quarter of the board (the middle lines left out) as "x,y:B|W" words.
std::set<std::string> Quarter(const std::vector<TMoveWord>& stones, bool west, bool north) {
  std::set<std::string> out;
  for (TMoveWord m : stones) {
    const int x = MoveX(m), y = MoveY(m);
    if ((west ? x < 9 : x > 9) && (north ? y < 9 : y > 9))
      out.insert(std::to_string(x) + "," + std::to_string(y) + ((m & kWhiteBit) ? ":W" : ":B"));
  }
  return out;
}

// "Games at This Position" from the net window's context menu: a list of the games reaching
// the node's position, which follows the net window's node (or keeps its position when
// pinned), and whose games open at their move showing the corner as the net window does.
TEST(GamesAtPositionAction, FollowsTheNetWindowAndOpensGamesLookingAsItShows) {
  const std::string home = SampleHome("games-at-position-action");
  ASSERT_FALSE(home.empty());
  TWorkspaceFixture f(SampleSettings(home));
  f.Host.RealNetForms = true;
  f.Workspace->LoadSettings();
  TWorkspaceWindow* netWindow = f.Workspace->OpenJoseki();
  ASSERT_NE(netWindow, nullptr);
  auto& net = dynamic_cast<TNetyForm&>(*netWindow->Form());
  EXPECT_TRUE(f.Workspace->State(TAction::actGamesAtPosition)->Enabled);
  EXPECT_TRUE(net.ContextMenuState(TAction::actGamesAtPosition).Enabled);
  // The net window turned and inverted, then one move in: the most played first move.
  net.ApplySymmetryCode(5);
  net.InvertColours();
  net.Forward(1);
  ASSERT_EQ(net.ShownStones().size(), 1u);

  TNullCommandUi ui;
  ASSERT_TRUE(net.Execute(TAction::actGamesAtPosition, ui));
  ASSERT_EQ(f.Workspace->WindowCount(), 2u);
  auto* list = dynamic_cast<TFakeWindow*>(f.Workspace->ActiveWindow());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Kind(), TWindowKind::wkGameList);
  EXPECT_EQ(f.Host.PositionMadeWith, f.Workspace->Options().ListOptions[2]);
  ASSERT_NE(list->PositionGames, nullptr);
  EXPECT_EQ(list->PositionGames->Position(), net.ShownStones());
  const std::size_t firstMoveGames = list->PositionGames->RowCount();
  EXPECT_GT(firstMoveGames, 1u);

  // The net window walks on: the list follows it.
  f.Workspace->ActivateWindow(*netWindow);
  net.Forward(1);
  ASSERT_EQ(list->Positions.size(), 1u);
  EXPECT_EQ(list->Positions.back(), net.ShownStones());
  EXPECT_EQ(list->PositionGames->Position(), net.ShownStones());
  const std::size_t rows = list->PositionGames->RowCount();
  ASSERT_GT(rows, 0u);
  EXPECT_LE(rows, firstMoveGames);
  // Pinned, it keeps that position while the window walks on.
  list->PositionGames->SetPinned(true);
  net.Forward(1);
  EXPECT_EQ(list->Positions.size(), 2u);
  EXPECT_NE(list->PositionGames->Position(), net.ShownStones());
  net.Back(1);
  ASSERT_EQ(list->PositionGames->Position(), net.ShownStones());

  // Each game opens at its move, its corner looking as the net window shows it, also after the
  // net window was turned and inverted while its node stayed (the list takes its look when
  // the user turns to it).
  list->PositionGames->SetPinned(false);
  net.ApplySymmetryCode(2);
  net.InvertColours();
  list->Events.Activated();
  const std::vector<TMoveWord> shown = net.ShownStones();
  ASSERT_EQ(list->PositionGames->Position(), shown);
  ASSERT_EQ(list->PositionGames->RowCount(), rows);
  const bool west = MoveX(shown[0]) < 9, north = MoveY(shown[0]) < 9;
  for (std::size_t i = 0; i < rows; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(list->PositionGames->OpenGame(i));
    TWorkspaceWindow* opened = f.Workspace->ActiveWindow();
    ASSERT_EQ(opened->Kind(), TWindowKind::wkGame);
    EXPECT_EQ(opened->Form()->MoveNumber(), list->PositionGames->Row(i).Entry.MoveNumber);
    EXPECT_EQ(Quarter(opened->Form()->ShownStones(), west, north), Quarter(shown, west, north));
  }
  // The net window closed, the list keeps its games.
  f.Workspace->ActivateWindow(*netWindow);
  f.Workspace->CloseActiveWindow();
  EXPECT_EQ(list->FollowedBoard, nullptr);
  EXPECT_EQ(list->PositionGames->RowCount(), rows);
}

// Damage the windows' reads meet, where an open checks only cheaply (a statistic record, a
// sort index entry), is told in the words of the message at start, once per file however
// often it is read again; a game whose record does not read is a marked row, never blank.
TEST(GamesAtPositionAction, DamageMetWhileReadingIsToldOncePerFileAndRowsAreMarked) {
  const std::string home = SampleHome("damage-met-in-use");
  ASSERT_FALSE(home.empty());
  {
    // The counts of statistic record 1, a child of the empty corner, raised above the root's.
    const std::string stat = home + "/Sub Base/Joseki.stc";
    TBytes bytes = ReadFileBytes(stat);
    bytes[16 + 20 + 2 + 1] |= 0x03;
    WriteFileBytes(stat, bytes);
    // Entry 2 of the date index names the game entry 1 names.
    const std::string index = home + "/Index/Joseki Games by Date.sbx";
    bytes = ReadFileBytes(index);
    const std::size_t table = 4 + LoadLE32(&bytes[4 + 36]);
    std::copy_n(&bytes[table + 4], 4, &bytes[table + 8]);
    WriteFileBytes(index, bytes);
  }
  TWorkspaceFixture f(SampleSettings(home));
  f.Host.RealNetForms = true;
  f.Workspace->LoadSettings();
  ASSERT_TRUE(f.Host.Messages.empty()) << "the cheap open passes both: " << f.Host.Messages[0];
  TWorkspaceWindow* netWindow = f.Workspace->OpenJoseki();
  ASSERT_NE(netWindow, nullptr);
  auto& net = dynamic_cast<TNetyForm&>(*netWindow->Form());
  net.Forward(1);
  TNullCommandUi ui;
  ASSERT_TRUE(net.Execute(TAction::actGamesAtPosition, ui));
  auto* list = dynamic_cast<TFakeWindow*>(f.Workspace->ActiveWindow());
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->PositionGames, nullptr);
  ASSERT_GT(list->PositionGames->RowCount(), 1u);
  // Walking on and back reads the same records again.
  f.Workspace->ActivateWindow(*netWindow);
  for (int round = 0; round < 3; ++round) {
    net.Forward(1);
    net.Back(2);
    net.Forward(1);
  }
  std::map<std::string, int> named;
  for (const std::string& told : f.Host.Messages) {
    EXPECT_EQ(told.rfind(Strings().Output(errDamagedFiles), 0), 0u) << told;
    for (const char* file : {"/Sub Base/Joseki.stc", "/Index/Joseki Games by Date.sbx"})
      if (told.find(home + file + ": ") != std::string::npos) ++named[file];
  }
  EXPECT_EQ(named["/Sub Base/Joseki.stc"], 1) << ::testing::PrintToString(f.Host.Messages);
  EXPECT_EQ(named["/Index/Joseki Games by Date.sbx"], 1)
      << ::testing::PrintToString(f.Host.Messages);
  const std::size_t messages = f.Host.Messages.size();

  // The record of the first game listed no longer reads: its row says so.
  const std::uint32_t game = list->PositionGames->Row(0).Entry.Game;
  const std::string games = home + "/Game Base/Games.kgb";
  TBytes bytes = ReadFileBytes(games);
  bytes[4 + kGameBaseHeaderSize + LoadLE32(&bytes[4 + kGbMovesSize]) +
        std::size_t{game - 1} * kGameRecordSize + 60] ^= 0x01;
  WriteFileBytes(games, bytes);
  net.Back(1);
  net.Forward(1);
  ASSERT_EQ(list->PositionGames->Row(0).Entry.Game, game);
  EXPECT_FALSE(list->PositionGames->Row(0).Loaded);
  const std::vector<std::string> cells = list->PositionGames->RowTexts(0);
  ASSERT_GT(cells.size(), 3u);
  EXPECT_EQ(cells[3], Strings().Output(outRecordUnreadable));
  EXPECT_EQ(f.Host.Messages.size(), messages) << "the files told are not told again";
  f.Workspace->CloseAllWindows();
}

}  // namespace
}  // namespace kessaro::test
