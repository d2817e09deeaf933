// The joseki comment pane's pending edit (a comment added and the annotations changed, not yet
// in the node) survives whatever the user does next: it is in the position base after the
// program exits, and a joseki window opened after a restart shows it.
#include <gtest/gtest.h>

#include <functional>

#include "bases/HolderHome.h"
#include "workspace/JosekiComment.h"
#include "workspace/Main.h"
#include "workspace/WorkspaceFixture.h"

namespace kessaro::test {
namespace {

// The workspace's joseki pane: the pane logic, with the comment editor answered by the test.
class TLogicJosekiPane : public TJosekiCommentHost {
 public:
  TLogicJosekiPane() { logic.SetHost(this); }
  bool ConfirmDelete(const std::string&) override { return true; }
  bool RunCommentEditor(TEditComment& editor) override { return Editor && Editor(editor); }
  void ShowMessage(const std::string&) override {}

  TJosekiComment logic;
  std::function<bool(TEditComment&)> Editor;
};

// The program on a holder home: the workspace with real net windows, the joseki pane over its
// logic and the control panel over the workspace.
struct TProgram {
  explicit TProgram(const std::string& home) {
    host.RealNetForms = true;
    workspace = std::make_unique<TMainWorkSpace>(
        host, graphics, nullptr, HolderHomeSettings(home),
        TWorkspacePanes{&nety, &game, &info, &joseki.logic}, nullptr, 1000);
    workspace->LoadSettings();
    panel.SetTarget(workspace.get());
    workspace->OnUpdateActions = [this] { panel.UpdateActions(); };
  }
  ~TProgram() { Exit(); }
  // Closes every window and saves the bases, as the program does at exit.
  void Exit() {
    panel.SetTarget(nullptr);
    host.DisposedWindows.clear();  // closed windows go before the bases they show
    workspace.reset();
  }
  // A joseki window, editable, at the first candidate of the root.
  TBoardForm* OpenAtFirstMove() {
    TWorkspaceWindow* window = workspace->OpenJoseki();
    if (window == nullptr) return nullptr;
    panel.Execute(TAction::actReadOnly);
    panel.Execute(TAction::actNext);
    return window->Form();
  }

  TFakeWorkspaceHost host;
  TNullGraphics graphics;
  TFakeNetyPane nety;
  TFakeGamePane game;
  TFakeInfoPane info;
  TLogicJosekiPane joseki;
  std::unique_ptr<TMainWorkSpace> workspace;
  TNullControlPanelHost panelHost;
  TControlPanel panel{panelHost};
};

const TAnnotationControls kEdited{true, false, 5, 3};

// Adds a comment and changes the annotations of a joseki window's node in the pane, runs `act`,
// leaves the program and checks the node after a restart.
void EditThen(const char* name, const std::function<void(TProgram&)>& act) {
  const THolderHome home = BuildHolderHome("joseki-pane-edit");
  const std::string text = std::string("kept after ") + name;
  {
    TProgram program(home.Home);
    ASSERT_NE(program.workspace->OpenJoseki(), nullptr);  // the other window
    TBoardForm* form = program.OpenAtFirstMove();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(program.joseki.logic.Visible());
    ASSERT_EQ(program.joseki.logic.Node(), form->Current());
    TJosekiComment& pane = program.joseki.logic;
    ASSERT_TRUE(pane.AddEnabled());
    program.joseki.Editor = [&text](TEditComment& e) {
      e.SetMemoText(text);
      return true;
    };
    pane.AddComment();
    ASSERT_TRUE(pane.Annotation.ControlsChanged(kEdited));
    ASSERT_EQ(pane.LineCount(), 1);
    act(program);
  }
  TProgram restarted(home.Home);
  ASSERT_NE(restarted.OpenAtFirstMove(), nullptr);
  const TJosekiComment& pane = restarted.joseki.logic;
  ASSERT_EQ(pane.LineCount(), 1);
  EXPECT_EQ(pane.Lines[0].Text, text + "\r\nSource: Unknown");
  EXPECT_EQ(pane.Annotation.Controls, kEdited);
}

TEST(JosekiPaneEdit, SurvivesEveryChangeOfTheNodeShown) {
  // Each action checks that it did what it says, so that no case passes by doing nothing.
  struct Case {
    const char* name;
    std::function<void(TProgram&)> act;
  } const cases[] = {
      {"a step to another node",
       [](TProgram& p) {
         p.panel.Execute(TAction::actBack);
         EXPECT_EQ(p.workspace->ActiveBoard()->MoveNumber(), 0);
       }},
      {"inversion",
       [](TProgram& p) {
         // The ring net offers no inversion; the window is allowed it here.
         p.workspace->ActiveBoard()->SetInversionAllowed(true);
         p.panel.Execute(TAction::actInvert);
         EXPECT_TRUE(p.workspace->ActiveBoard()->Inverted());
       }},
      {"Read Only",
       [](TProgram& p) {
         p.panel.Execute(TAction::actReadOnly);
         EXPECT_FALSE(p.joseki.logic.Editable());
       }},
      {"another window",
       [](TProgram& p) {
         TBoardForm* before = p.workspace->ActiveBoard();
         p.panel.Execute(TAction::actSwitchWindow);
         EXPECT_NE(p.workspace->ActiveBoard(), before);
       }},
      {"closing the window",
       [](TProgram& p) {
         p.panel.Execute(TAction::actClose);
         EXPECT_EQ(p.workspace->WindowCount(), 1u);
       }},
      {"exit", [](TProgram& p) { p.Exit(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditThen(c.name, c.act);
  }
}

}  // namespace
}  // namespace kessaro::test
