// The control panel over the workspace: the snapshot of a net window carries its net's fields,
// the panel's commands reach the windows, Read Only shows the node in the panes again and the
// Window menu lists the windows most recently activated first.
#include "workspace/PanelTarget.h"

#include <gtest/gtest.h>

#include "workspace/NetWindowFixture.h"
#include "workspace/WorkspaceFixture.h"

namespace kessaro::test {
namespace {

// What the panel showed: only the action states matter here.
struct StatesHost : TNullControlPanelHost {
  void ShowActionStates(const TActionStates& st) override { states = st; }

  const TActionState& State(TAction a) const { return states[static_cast<std::size_t>(a)]; }
  TActionStates states{};
};

struct PanelOverWorkspace : ::testing::Test {
  // Both outlive the windows the workspace owns.
  TNetWindowFixture files;
  TNullBoardFormHost formHost;
  TWorkspaceFixture f;
  TWorkspacePanelTarget target{*f.Workspace};
  StatesHost host;
  TControlPanel panel{host};
  void SetUp() override {
    panel.SetTarget(&target);
    f.Workspace->OnUpdateActions = [this] { panel.UpdateActions(); };
  }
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

TEST_F(PanelOverWorkspace, NetWindowSnapshotAndMovesColouring) {
  // The net allows colour inversion.
  ASSERT_TRUE(files.Build("panel-target-net", TranspositionNet(), {}));
  auto form = std::make_unique<TNetyForm>(formHost, files.Graphics, &files.Sub, &files.Base);
  form->Initialize();
  TNetyForm& nety = *form;
  auto window = std::make_unique<TFakeWindow>(TWindowKind::wkNet, std::move(form), &files.Sub);
  TWorkspaceWindow& net = *window;
  f.Workspace->AddWindow(std::move(window));
  f.Workspace->ActivateWindow(net);

  TPanelSnapshot s = target.Snapshot();
  EXPECT_EQ(s.Active, TPanelSnapshot::TWindowKind::Board);
  EXPECT_EQ(s.WindowCount, 1);
  EXPECT_TRUE(s.NetWindow);
  EXPECT_TRUE(s.NetAllowsInversion);
  EXPECT_TRUE(s.MovesColouring);
  EXPECT_TRUE(s.RootHasChild);
  EXPECT_TRUE(host.State(TAction::actInvert).Enabled);
  EXPECT_TRUE(host.State(TAction::actDoMovesColoring).Checked);

  panel.Execute(TAction::actDoMovesColoring);
  EXPECT_FALSE(nety.MovesColouring());
  EXPECT_FALSE(host.State(TAction::actDoMovesColoring).Checked);
  EXPECT_TRUE(host.State(TAction::actDoMovesColoring).Enabled);

  // A game window above it: no net fields, and the colouring command leaves the net alone.
  ASSERT_NE(OpenGame("Go Seigen"), nullptr);
  s = target.Snapshot();
  EXPECT_FALSE(s.NetWindow);
  EXPECT_FALSE(s.NetAllowsInversion);
  EXPECT_FALSE(host.State(TAction::actInvert).Enabled);
  EXPECT_FALSE(host.State(TAction::actDoMovesColoring).Enabled);
  target.SetMovesColouring(true);
  EXPECT_FALSE(nety.MovesColouring());
}

TEST_F(PanelOverWorkspace, ReadOnlyShowsTheNodeAgain) {
  TWorkspaceWindow* window = OpenGame("Go Seigen");
  ASSERT_NE(window, nullptr);
  TBoardForm& form = *window->Form();
  ASSERT_NE(form.Current(), nullptr);
  EXPECT_FALSE(form.Editable);
  EXPECT_TRUE(host.State(TAction::actReadOnly).Enabled);
  f.Game.Node = nullptr;
  f.Game.Shown = false;

  panel.Execute(TAction::actReadOnly);
  EXPECT_TRUE(form.Editable);
  EXPECT_TRUE(form.CommentsEditable);
  EXPECT_EQ(f.Game.Node, form.Current()) << "the pane shows the node again";
  EXPECT_EQ(f.ShownPanes(), "G");

  panel.Execute(TAction::actReadOnly);
  EXPECT_FALSE(form.Editable);
}

TEST_F(PanelOverWorkspace, WindowListHeadFirstAndChoosingAWindow) {
  TWorkspaceWindow* a = OpenGame("Alpha");
  TWorkspaceWindow* b = OpenGame("Bravo");
  TWorkspaceWindow* c = OpenGame("Charlie");
  ASSERT_TRUE(a && b && c);
  auto captions = [this] {
    std::string s;
    for (const TWindowItem& item : panel.WindowMenuItems()) s += item.Caption.substr(0, 1);
    return s;
  };
  EXPECT_EQ(captions(), "CBA");
  EXPECT_EQ(panel.WindowMenuItems()[2].Window, static_cast<const void*>(a));

  panel.ChooseWindow(a);
  EXPECT_EQ(f.Workspace->ActiveWindow(), a);
  EXPECT_EQ(captions(), "ACB");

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
  EXPECT_EQ(target.Snapshot().WindowCount, 2);

  panel.Execute(TAction::actCloseAll);
  EXPECT_EQ(f.Workspace->WindowCount(), 0u);
  EXPECT_FALSE(host.State(TAction::actClose).Enabled) << "the panel hears of the empty list";
}

}  // namespace
}  // namespace kessaro::test
