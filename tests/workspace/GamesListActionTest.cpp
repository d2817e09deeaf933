// The "Games List" action: a games list window on the game base's sub base, in the window list
// like any other window, its games opened in game windows and its size kept in the options.
#include <gtest/gtest.h>

#include "bases/SubBase.h"
#include "records/GameFunc.h"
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

}  // namespace
}  // namespace kessaro::test
