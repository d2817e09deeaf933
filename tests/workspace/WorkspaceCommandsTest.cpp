// The control panel over the workspace: the workspace's own commands, a net window's answers
// (inversion, colouring, stones), Read Only showing the node in the panes again, and the Window
// menu listing the windows most recently activated first.
#include "workspace/wspMain.h"

#include <gtest/gtest.h>

#include "strings/StringsHolder.h"
#include "workspace/NetWindowFixture.h"
#include "workspace/WorkspaceFixture.h"

namespace kessaro::test {
namespace {

// What the panel showed: only the action states matter here.
struct StatesHost : TNullControlPanelHost {
  // Keeps only the latest states the panel showed; each call overwrites the whole set.
  void ShowActionStates(const TActionStates& st) override { states = st; }

  // Indexes the shown states by the action's enum value.
  const TActionState& State(TAction a) const { return states[static_cast<std::size_t>(a)]; }
  TActionStates states{};
};

struct PanelOverWorkspace : ::testing::Test {
  // Both outlive the windows the workspace owns.
  TNetWindowFixture files;
  TNullBoardFormHost formHost;
  TWorkspaceFixture f;
  StatesHost host;
  // The panel reports to host, which is declared and built before it.
  TControlPanel panel{host};
  void SetUp() override {
    panel.SetTarget(f.Workspace.get());
    // This replaces the fixture's counting hook, so every workspace change refreshes the states
    // host records. Without it the states would stay as they were at the last explicit
    // UpdateActions.
    f.Workspace->OnUpdateActions = [this] { panel.UpdateActions(); };
  }
  // A 19x19 game with two moves and a white player's name. The window list test expects each
  // caption to start with that name's first letter. Returns whatever OpenGameWindow returns, which
  // may be null.
  TWorkspaceWindow* OpenGame(const char* white) {
    TGame game;
    game.BoardSize = 19;
    game.Flags = kGameHasMoves;
    game.Moves.resize(2);
    game.Info.WhitePlayer = std::make_unique<TStringSet>();
    game.Info.WhitePlayer->SetText(kEnglish, white);
    return f.Workspace->OpenGameWindow(game, 1, 0);
  }
};

TEST_F(PanelOverWorkspace, WithoutBasesOrWindowsOnlyTheSoundIsLeft) {
  // Nothing has triggered OnUpdateActions yet, so the states are pulled once by hand.
  panel.UpdateActions();
  for (TAction a : {TAction::actSaveBase, TAction::actImportJoseki, TAction::actJoseki,
                    TAction::actClose, TAction::actCloseAll, TAction::actCopy,
                    TAction::actDuplicateBoard, TAction::actSwitchWindow})
    EXPECT_FALSE(host.State(a).Enabled) << ActionName(a);
  // Each grey command says why.
  EXPECT_EQ(host.State(TAction::actJoseki).Why, whyNoJosekiNet);
  EXPECT_EQ(host.State(TAction::actSaveBase).Why, whyNoUserBase);
  EXPECT_EQ(host.State(TAction::actClose).Why, whyNoWindow);
  EXPECT_EQ(host.State(TAction::actDuplicateBoard).Why, whyNoBoardWindow);
  EXPECT_TRUE(host.State(TAction::actSound).Enabled);
  EXPECT_EQ(host.State(TAction::actSound).Why, kNoReason);
  const bool on = f.Workspace->WindowProperties().Click.SoundOn();
  // The sound image follows the current setting: 36 when sound is on, 35 when it is off.
  EXPECT_EQ(host.State(TAction::actSound).Image, on ? 36 : 35);
  panel.Execute(TAction::actSound);
  EXPECT_NE(f.Workspace->WindowProperties().Click.SoundOn(), on);
  // Execute toggles the setting and the refreshed state swaps the image.
  EXPECT_EQ(host.State(TAction::actSound).Image, on ? 35 : 36);
}

TEST_F(PanelOverWorkspace, NetWindowInversionColouringStonesAndTenuki) {
  // The net allows colour inversion.
  ASSERT_TRUE(files.Build("panel-target-net", TranspositionNet(), {}));
  // A real net form over the built net; nety keeps a reference to it before ownership moves into
  // the window.
  auto form = std::make_unique<TNetyForm>(formHost, files.Graphics, &files.Sub, &files.Base);
  form->Initialize();
  TNetyForm& nety = *form;
  auto window = std::make_unique<TFakeWindow>(TWindowKind::wkNet, std::move(form), &files.Sub);
  TWorkspaceWindow& net = *window;
  f.Workspace->AddWindow(std::move(window));
  // Activation makes the workspace refresh the panel, which fills the states checked below.
  f.Workspace->ActivateWindow(net);

  EXPECT_TRUE(host.State(TAction::actInvert).Enabled);
  EXPECT_TRUE(host.State(TAction::actDoMovesColoring).Enabled);
  EXPECT_TRUE(host.State(TAction::actDoMovesColoring).Checked);
  EXPECT_TRUE(host.State(TAction::actTenuki).Enabled) << "a net window may always pass";
  EXPECT_TRUE(host.State(TAction::actCopy).Enabled);
  EXPECT_FALSE(host.State(TAction::actSwitchWindow).Enabled) << "one window";

  // Colouring starts on, so one execute turns the form's colouring off and the check mark follows
  // it.
  panel.Execute(TAction::actDoMovesColoring);
  EXPECT_FALSE(nety.MovesColouring());
  EXPECT_FALSE(host.State(TAction::actDoMovesColoring).Checked);
  EXPECT_TRUE(host.State(TAction::actDoMovesColoring).Enabled);

  // Stones: editable only; checked by the edit mode unless the board is shaded.
  const TAction stones[] = {TAction::actRemoveStone, TAction::actAddBlackStone,
                            TAction::actAddWhiteStone, TAction::actAddBlackWhiteStone,
                            TAction::actAddWhiteBlackStone};
  for (TAction a : stones) EXPECT_FALSE(host.State(a).Enabled) << "read only";
  EXPECT_FALSE(host.State(TAction::actClearModifiers).Enabled);
  // Leaving read only makes the board editable, which enables the stone tools and Clear Modifiers.
  panel.Execute(TAction::actReadOnly);
  EXPECT_TRUE(host.State(TAction::actStones).Enabled);
  EXPECT_TRUE(host.State(TAction::actClearModifiers).Enabled);
  // The stone tools act as one group: after choosing any of them, all five stay enabled and only
  // the chosen one is checked.
  for (TAction chosen : stones) {
    panel.Execute(chosen);
    for (TAction a : stones) {
      EXPECT_TRUE(host.State(a).Enabled);
      EXPECT_EQ(host.State(a).Checked, a == chosen) << ActionName(a);
    }
  }
  // Shading is only possible where the form allows it. Once it is on, no stone tool shows as
  // checked.
  nety.ShadowAllowed = true;
  panel.Execute(TAction::actShadowBoard);
  EXPECT_TRUE(host.State(TAction::actShadowBoard).Checked);
  for (TAction a : stones) EXPECT_FALSE(host.State(a).Checked) << "shading: " << ActionName(a);

  // A game window above it: no net commands, and the colouring command leaves the net alone.
  ASSERT_NE(OpenGame("Go Seigen"), nullptr);
  EXPECT_FALSE(host.State(TAction::actInvert).Enabled);
  EXPECT_FALSE(host.State(TAction::actDoMovesColoring).Enabled);
  EXPECT_FALSE(host.State(TAction::actAddBlackStone).Enabled);
  EXPECT_TRUE(host.State(TAction::actSwitchWindow).Enabled);
  // The game window is active now, so this command must not reach the net form, whose colouring
  // stays off.
  panel.Execute(TAction::actDoMovesColoring);
  EXPECT_FALSE(nety.MovesColouring());
}

TEST_F(PanelOverWorkspace, ReadOnlyShowsTheNodeAgain) {
  TWorkspaceWindow* window = OpenGame("Go Seigen");
  ASSERT_NE(window, nullptr);
  TBoardForm& form = *window->Form();
  ASSERT_NE(form.Current(), nullptr);
  EXPECT_FALSE(form.Editable());
  EXPECT_TRUE(host.State(TAction::actReadOnly).Enabled);
  // Clearing what the game pane shows lets the test see Read Only set it again.
  f.Game.Node = nullptr;
  f.Game.Shown = false;

  // The first toggle makes both the board and the comments editable, and shows the current node in
  // the game pane alone.
  panel.Execute(TAction::actReadOnly);
  EXPECT_TRUE(form.Editable());
  EXPECT_TRUE(form.CommentsEditable);
  EXPECT_EQ(f.Game.Node, form.Current()) << "the pane shows the node again";
  EXPECT_EQ(f.ShownPanes(), "G");

  panel.Execute(TAction::actReadOnly);
  EXPECT_FALSE(form.Editable());
}

TEST_F(PanelOverWorkspace, WindowListHeadFirstAndChoosingAWindow) {
  TWorkspaceWindow* a = OpenGame("Alpha");
  TWorkspaceWindow* b = OpenGame("Bravo");
  TWorkspaceWindow* c = OpenGame("Charlie");
  ASSERT_TRUE(a && b && c);
  // Each caption starts with the white player's initial, so the list order reads as letters.
  auto captions = [this] {
    std::string s;
    for (const TWindowItem& item : panel.WindowMenuItems()) s += item.Caption.substr(0, 1);
    return s;
  };
  // Windows are listed most recently activated first; each item carries its window as an untyped
  // pointer.
  EXPECT_EQ(captions(), "CBA");
  EXPECT_EQ(panel.WindowMenuItems()[2].Window, static_cast<const void*>(a));

  panel.ChooseWindow(a);
  EXPECT_EQ(f.Workspace->ActiveWindow(), a);
  EXPECT_EQ(captions(), "ACB");

  // From ACB the last window, B, is activated.
  panel.Execute(TAction::actSwitchWindow);  // the last window comes to the front
  EXPECT_EQ(f.Workspace->ActiveWindow(), b);

  // An item of a window closed after the menu opened is ignored.
  const std::vector<TWindowItem> items = panel.WindowMenuItems();
  panel.Execute(TAction::actClose);
  EXPECT_EQ(f.Workspace->WindowCount(), 2u);
  const TWorkspaceWindow* active = f.Workspace->ActiveWindow();
  panel.ChooseWindow(items[0].Window);
  EXPECT_EQ(f.Workspace->ActiveWindow(), active);
  EXPECT_EQ(captions(), "AC");
  EXPECT_EQ(f.Workspace->WindowCount(), 2u);

  panel.Execute(TAction::actCloseAll);
  EXPECT_EQ(f.Workspace->WindowCount(), 0u);
  EXPECT_FALSE(host.State(TAction::actClose).Enabled) << "the panel hears of the empty list";
}

}  // namespace
}  // namespace kessaro::test
