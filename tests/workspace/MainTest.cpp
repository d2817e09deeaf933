// The control panel's logic: the action table, the states asked of the active window, the
// workspace and the panel, the dispatch of actions in that order, the board window's own
// answers, and the layout arithmetic.
#include "workspace/Main.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display/BoardProperties.h"
#include "display/NullGraphics.h"
#include "workspace/GameForm.h"
#include "workspace/RecordingBoardHost.h"

namespace kessaro {
namespace {

using A = TAction;

// TActionStates is indexed by the action's enum value.
const TActionState& S(const TActionStates& st, TAction a) {
  return st[static_cast<std::size_t>(a)];
}

TEST(ActionTable, RowsCarryTheirOwnIdentifiersAndEveryPlacementIsARow) {
  std::set<std::string> shortcuts;
  for (const TActionRow& row : ActionTable()) {
    // The caption's control identifier must spell the same name as the action it belongs to.
    EXPECT_STREQ(ControlName(row.Text), ActionName(row.Action)) << "caption identifier";
    // Rows with an empty shortcut are skipped, so any number of rows may have none.
    if (*row.Shortcut != '\0') {
      EXPECT_TRUE(shortcuts.insert(row.Shortcut).second) << "shortcut used twice: " << row.Shortcut;
    }
  }
  // Every submenu entry that opens a menu has one, and the language actions are in none.
  std::set<TAction> placed;
  for (const TMenuDef& menu : Menus())
    for (const TActionEntry& e : menu.Entries)
      if (e.Kind == TActionEntry::Item) {
        placed.insert(e.Action);
        // A Submenu row placed in a menu must have its own menu definition to open.
        if (ActionRow(e.Action).Kind == TActionKind::Submenu) {
          EXPECT_NE(MenuOf(e.Action), nullptr) << ActionName(e.Action);
        }
      }
  for (TAction a : MainMenu()) EXPECT_NE(MenuOf(a), nullptr);
  EXPECT_FALSE(placed.count(A::actSaveInterfaceLanguageStrings));
  EXPECT_FALSE(placed.count(A::actLoadInterfaceLanguageStrings));
  // The language menu is defined but has no fixed entries.
  EXPECT_TRUE(MenuOf(A::actLanguage)->Entries.empty());
  EXPECT_EQ(Toolbars().front().Name, tbMenu);
  EXPECT_TRUE(Toolbars().front().Fixed);
  // A hint is split at '|': the short hint is the part before it and the long hint the part after;
  // with no '|', the long hint is the whole text.
  EXPECT_EQ(ShortHint("Tenuki|Make tenuki (no move, pass)."), "Tenuki");
  EXPECT_EQ(LongHint("Tenuki|Make tenuki (no move, pass)."), "Make tenuki (no move, pass).");
  EXPECT_EQ(LongHint("Close active window."), "Close active window.");
  EXPECT_EQ(FindAction("actJoseki"), A::actJoseki);
}

// The workspace as the control panel sees it, with real game windows on the null canvas; its
// own answers follow the workspace's rules (TMainWorkSpace's are tested over a real workspace).
struct RecordingTarget : TControlPanelTarget {
  void AnswerStates(TActionAnswers& answers) const override {
    // AnswerEach asks StateOf for each action, and a nullopt leaves that action unanswered; an
    // action nobody answers ends up disabled.
    AnswerEach(answers, [this](TAction a) { return StateOf(a); });
  }
  std::optional<TActionState> StateOf(TAction a) const {
    // The workspace's rules: base actions need the bases, window creation needs an active board,
    // switching needs an active board and at least two windows, and closing or copying needs any
    // window.
    switch (a) {
      case A::actJoseki:
      case A::actImportJoseki:
      case A::actSaveBase:
        return EnabledIf(bases);
      case A::actSound:
        return TActionState{true, false, soundOn ? 36 : 35};
      case A::actDuplicateBoard:
      case A::actCreateTestBoard:
      case A::actCreateGameBoard:
        return EnabledIf(active != nullptr);
      case A::actSwitchWindow:
        return EnabledIf(active != nullptr && windows.size() > 1);
      case A::actClose:
      case A::actCloseAll:
      case A::actCopy:
        return EnabledIf(!windows.empty());
      default:
        return std::nullopt;
    }
  }
  // Workspace calls are only recorded by name; returning false reports the action as not handled
  // here.
  bool Execute(TAction a, TCommandUi& ui) override {
    static const std::map<TAction, std::string> kCalls = {
        {A::actJoseki, "OpenJoseki"},         {A::actImportJoseki, "ImportJoseki"},
        {A::actSaveBase, "SaveBase"},         {A::actDuplicateBoard, "DuplicateBoard"},
        {A::actCreateTestBoard, "TestBoard"}, {A::actCreateGameBoard, "GameBoard"},
        {A::actSwitchWindow, "SwitchWindow"}, {A::actClose, "CloseActiveWindow"},
        {A::actCloseAll, "CloseAllWindows"}};
    if (const auto call = kCalls.find(a); call != kCalls.end()) {
      calls.push_back(call->second);
      return true;
    }
    if (a == A::actSound) {
      soundOn = !soundOn;
      return true;
    }
    if (a == A::actCopy) {
      // Copying draws the active board with the clipboard appearance through the panel's ui; with
      // no active board nothing is drawn, yet the action still counts as handled.
      if (active != nullptr) ui.CopyBoardPicture(*active, clipboard);
      return true;
    }
    return false;
  }
  TCommandTarget* ActiveCommands() override {
    // A non-board window set in `other` takes precedence over the active board as the receiver of
    // window commands.
    return other != nullptr ? other : static_cast<TCommandTarget*>(active);
  }
  TBoardForm* ActiveBoard() const override { return active; }
  std::vector<TBoardForm*> BoardWindows() const override { return windows; }
  std::vector<TWindowItem> WindowItems() const override {
    std::vector<TWindowItem> items;
    for (TBoardForm* w : windows) items.push_back({w->Caption(), w});
    return items;
  }
  void ChooseWindowItem(const void* window) override {
    // Windows are matched by pointer identity; a pointer that is not in the list leaves the active
    // window unchanged.
    for (TBoardForm* w : windows)
      if (w == window) active = w;
  }

  bool bases = true;
  bool soundOn = false;
  TNullGraphics graphics;
  TBoardProperties clipboard{graphics};
  std::vector<TBoardForm*> windows;
  TBoardForm* active = nullptr;
  TCommandTarget* other = nullptr;  // an active window that is no board window
  std::vector<std::string> calls;
};

struct RecordingHost : TControlPanelHost {
  // Keeps the latest states and counts the shows, so a test can check that each update shows them
  // once.
  void ShowActionStates(const TActionStates& st) override {
    states = st;
    ++shown;
  }
  std::optional<unsigned> AskAutoShowInterval(unsigned current) override {
    askedInterval = current;
    // A nullopt answer stands for the user cancelling the dialog.
    return interval;
  }
  std::optional<int> AskMoveNumber(int maximum, int current) override {
    askedMaximum = maximum;
    askedCurrent = current;
    return moveNumber;
  }
  void ShowAbout() override { calls.push_back("About"); }
  void CopyBoardPicture(TBoardForm& form, TBoardProperties& appearance) override {
    copiedForm = &form;
    copiedWith = &appearance;
  }
  void CopyText(const std::string& text) override { copiedText = text; }
  void CloseProgram() override { calls.push_back("Close"); }
  void SetAlwaysOnTop(bool on) override { onTop = on; }
  // A toolbar is visible unless it is in the hidden set, so every toolbar starts out visible.
  bool ToolbarVisible(TControlID bar) const override { return !hidden.count(bar); }
  void SetToolbarVisible(TControlID bar, bool visible) override {
    if (visible)
      hidden.erase(bar);
    else
      hidden.insert(bar);
  }
  void SetStatusBarVisible(bool visible) override { heights.StatusBarVisible = visible; }
  TPanelHeights Heights() const override { return heights; }
  int ClientHeight() const override { return clientHeight; }
  void SetClientHeight(int h) override {
    clientHeight = h;
    // panel is set in the fixture's SetUp; before that a height change reaches no panel.
    if (panel != nullptr) panel->ClientResized();  // a resize event arrives at once
  }
  void SaveInterfaceLanguage() override { calls.push_back("SaveLanguage"); }
  void LoadInterfaceLanguage() override { calls.push_back("LoadLanguage"); }

  TActionStates states{};
  int shown = 0;
  std::optional<unsigned> interval;
  std::optional<int> moveNumber;
  unsigned askedInterval = 0;
  int askedMaximum = 0, askedCurrent = -1;
  TBoardForm* copiedForm = nullptr;
  TBoardProperties* copiedWith = nullptr;
  std::string copiedText;
  std::vector<std::string> calls;
  bool onTop = false;
  std::set<TControlID> hidden;
  // A 60-pixel dock and a 20-pixel status bar, visible; the layout test adds its pane height to
  // these.
  TPanelHeights heights{60, 20, true};
  int clientHeight = 480;
  TControlPanel* panel = nullptr;
};

struct Window {
  // The game text is loaded before the form is initialised, and TestBoard is cleared so the form
  // acts as a game board.
  explicit Window(const std::string& sgf) {
    EXPECT_TRUE(form.LoadText(sgf));
    form.Initialize();
    form.TestBoard = false;
  }
  test::TRecordingBoardHost host;
  TNullGraphics graphics;
  // Declared after the host and graphics it is built from, since members are constructed in
  // declaration order.
  TGameForm form{host, graphics};
};

struct Panel : ::testing::Test {
  RecordingTarget target;
  RecordingHost host;
  TControlPanel panel{host};
  // The main line is B cc, W gg, B ee, W ff, four moves, with B dd as a side variation after the
  // second move.
  Window one{"(;SZ[9];B[cc];W[gg](;B[ee];W[ff])(;B[dd]))"};
  Window two{"(;SZ[9];B[aa])"};
  void SetUp() override {
    // The host forwards client resizes to this panel, which the layout test relies on.
    host.panel = &panel;
    panel.SetTarget(&target);
    target.windows = {&one.form, &two.form};
    target.active = &one.form;
  }
  const TActionState& State(TAction a) { return S(panel.States(), a); }
};

// An action nobody answers is disabled: with no window only the panel's own commands, the
// menus and the workspace's are left.
TEST_F(Panel, NoWindowLeavesFileViewWindowListAndHelp) {
  // With no windows, no active board and no bases, only the panel's own commands, the menus and
  // the sound action stay enabled.
  target.windows.clear();
  target.active = nullptr;
  target.bases = false;
  panel.UpdateActions();
  for (TAction a : {A::actSound, A::actExit, A::actAlwaysOnTop, A::actAbout, A::actStandardItem,
                    A::actStatusBarItem, A::actFile, A::actView, A::actToolbars,
                    A::actSaveInterfaceLanguageStrings})
    EXPECT_TRUE(State(a).Enabled) << ActionName(a);
  for (TAction a : {A::actSaveBase,     A::actImportJoseki, A::actJoseki,
                    A::actLockWindow,   A::actClose,        A::actCloseAll,
                    A::actCopy,         A::actPrint,        A::actPrintPreview,
                    A::actBegin,        A::actNext,         A::actInvert,
                    A::actTenuki,       A::actAutoShow,     A::actDuplicateBoard,
                    A::actReadOnly,     A::actRotate,       A::act90Degrees,
                    A::actSwitchWindow, A::actStones,       A::actShowLettersOnBoard,
                    A::actLanguage,     A::actContents})
    EXPECT_FALSE(State(a).Enabled) << ActionName(a);
  EXPECT_FALSE(State(A::actShowLettersOnBoard).Checked);
  EXPECT_EQ(State(A::actLockWindow).Image, 37) << "an unanswered action shows its row's image";
  EXPECT_EQ(State(A::actSound).Image, 35);
}

TEST_F(Panel, GameBoardHasNoInversionNoColouringAndTenukiFollowsThePassPanel) {
  one.form.Forward(3);
  one.form.SetShowLetters(true);
  panel.UpdateActions();
  EXPECT_FALSE(State(A::actInvert).Enabled) << "the panel inverts net windows only";
  EXPECT_TRUE(one.form.ContextMenuState(A::actInvert).Enabled) << "the window's own menu does";
  EXPECT_FALSE(State(A::actDoMovesColoring).Enabled);
  EXPECT_FALSE(State(A::actDoMovesColoring).Checked);
  EXPECT_FALSE(State(A::actTenuki).Enabled);
  for (TAction a : {A::actBegin, A::actBack10Moves, A::actPriorNode, A::actBack, A::actNext,
                    A::actNextNode, A::actNext10Moves, A::actEnd, A::actGoToMoveNumber,
                    A::actSwitchWindow, A::actCopy, A::actDuplicateBoard, A::actCreateGameBoard,
                    A::actRotate, A::actDiagonal7, A::actReadOnly, A::actShowLettersOnBoard})
    EXPECT_TRUE(State(a).Enabled) << ActionName(a);
  EXPECT_TRUE(State(A::actShowLettersOnBoard).Checked);
  EXPECT_FALSE(State(A::actReadOnly).Checked) << "editable";
  // Stones are edited in net windows only.
  EXPECT_FALSE(State(A::actAddBlackStone).Enabled);
  EXPECT_FALSE(State(A::actClearModifiers).Enabled);
  EXPECT_FALSE(State(A::actStones).Enabled);

  // At the root of a line that has ended: nothing backwards, nothing forwards.
  test::TRecordingBoardHost endedHost;
  // Built on the first window's graphics; with no moves and as the only window, it allows neither
  // navigation nor switching.
  TGameForm ended{endedHost, one.graphics};  // a game without moves
  ended.Initialize();
  target.windows = {&ended};
  target.active = &ended;
  panel.UpdateActions();
  for (TAction a :
       {A::actBegin, A::actBack, A::actNext, A::actEnd, A::actSwitchWindow, A::actGoToMoveNumber})
    EXPECT_FALSE(State(a).Enabled) << ActionName(a);

  // A stone of the same colour follows: the window may pass.
  Window pass{"(;SZ[9];B[cc];B[dd])"};
  target.windows = {&pass.form};
  target.active = &pass.form;
  pass.form.Forward(1);
  panel.UpdateActions();
  EXPECT_TRUE(State(A::actTenuki).Enabled);
}

TEST_F(Panel, LockImageFollowsTheActiveWindowAndAnotherWindowAnswersBeforeTheWorkspace) {
  one.form.SetLocked(true);
  panel.UpdateActions();
  EXPECT_EQ(State(A::actLockWindow).Image, 38);
  one.form.SetLocked(false);
  panel.UpdateActions();
  EXPECT_EQ(State(A::actLockWindow).Image, 37);

  // A window of another kind answers its own lock and copy; the workspace the rest.
  struct List : TCommandTarget {
    void AnswerStates(TActionAnswers& answers) const override {
      AnswerEach(answers, [this](TAction a) { return StateOf(a); });
    }
    std::optional<TActionState> StateOf(TAction a) const {
      if (a == A::actLockWindow) return TActionState{true, false, locked ? 38 : 37};
      if (a == A::actCopy) return EnabledIf(true);
      return std::nullopt;
    }
    bool Execute(TAction a, TCommandUi& ui) override {
      if (a == A::actLockWindow) locked = !locked;
      if (a == A::actCopy) ui.CopyText("games\n");
      return a == A::actLockWindow || a == A::actCopy;
    }
    bool locked = false;
  } list;
  target.other = &list;
  // With no active board, board actions are disabled, while close and close-all stay enabled
  // because the board windows still exist.
  target.active = nullptr;
  panel.Execute(A::actLockWindow);
  EXPECT_TRUE(list.locked);
  EXPECT_EQ(State(A::actLockWindow).Image, 38);
  panel.Execute(A::actCopy);
  EXPECT_EQ(host.copiedText, "games\n");
  EXPECT_EQ(host.copiedForm, nullptr) << "the workspace was not asked";
  for (TAction a : {A::actClose, A::actCloseAll}) EXPECT_TRUE(State(a).Enabled) << ActionName(a);
  for (TAction a : {A::actBegin, A::actRotate, A::actDuplicateBoard, A::actReadOnly})
    EXPECT_FALSE(State(a).Enabled) << ActionName(a);
}

// The rows of windows still to come exist, and nobody answers them yet.
TEST_F(Panel, PrintingAndOptionsStayDisabledUntilAWindowAnswersThem) {
  // The same check runs once with an active board and once without.
  for (TBoardForm* active :
       {static_cast<TBoardForm*>(&one.form), static_cast<TBoardForm*>(nullptr)}) {
    target.active = active;
    panel.UpdateActions();
    for (TAction a : {A::actPageSetup, A::actPrintPreview, A::actPrint, A::actPrintSilent,
                      A::actOptions, A::actContents, A::actNewGameBoard, A::actNewTestBoard}) {
      EXPECT_FALSE(State(a).Enabled) << ActionName(a);
      // Executing an unanswered action must reach neither the target nor the host, as the two
      // empty call lists below confirm.
      panel.Execute(a);  // runs nothing
    }
  }
  EXPECT_TRUE(target.calls.empty());
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(Panel, UpdatePausesTheAutoShowOfEveryWindowButTheActiveOne) {
  // Each update unpauses the active window and pauses every other one, whatever their flags were
  // before.
  two.form.AutoShowPaused = false;
  one.form.AutoShowPaused = true;
  panel.UpdateActions();
  EXPECT_FALSE(one.form.AutoShowPaused);
  EXPECT_TRUE(two.form.AutoShowPaused);
  target.active = &two.form;
  panel.UpdateActions();
  EXPECT_TRUE(one.form.AutoShowPaused);
  EXPECT_FALSE(two.form.AutoShowPaused);
  // One show per UpdateActions call.
  EXPECT_EQ(host.shown, 2);
  ASSERT_EQ(panel.WindowMenuItems().size(), 2u);
  panel.ChooseWindow(panel.WindowMenuItems()[0].Window);
  EXPECT_EQ(target.active, &one.form);
}

TEST_F(Panel, NavigationTenukiAndSymmetryReachTheActiveBoard) {
  panel.UpdateActions();
  EXPECT_FALSE(State(A::actBack).Enabled);
  // End stops after W ff, the fourth move of the main line; Next10Moves from the start also stops
  // there.
  panel.Execute(A::actEnd);
  EXPECT_EQ(one.form.MoveNumber(), 4);
  EXPECT_TRUE(State(A::actBack).Enabled) << "navigation ends with an update";
  EXPECT_FALSE(State(A::actNext).Enabled);
  panel.Execute(A::actBack);
  EXPECT_EQ(one.form.MoveNumber(), 3);
  panel.Execute(A::actBegin);
  EXPECT_EQ(one.form.MoveNumber(), 0);
  panel.Execute(A::actNext10Moves);
  EXPECT_EQ(one.form.MoveNumber(), 4);
  // Symmetry changes only on the active window.
  panel.Execute(A::act90Degrees);
  EXPECT_EQ(one.form.Board().Symmetry(), 3);
  panel.Execute(A::actDiagonal7);
  EXPECT_NE(one.form.Board().Symmetry(), 3);
  EXPECT_EQ(two.form.MoveNumber(), 0) << "only the active window moves";
  panel.KeyPress('x');  // no such letter: nothing happens, and nothing breaks
  EXPECT_EQ(one.form.MoveNumber(), 4);
}

TEST_F(Panel, ReadOnlyTogglesEditingAndShowsTheNodeAgain) {
  one.form.SetEditable(true);
  one.form.CommentsEditable = true;
  // The callback records whether it was handed the current node, so the test can see that each
  // toggle shows that node again.
  one.form.OnNodeChanged = [this](TBoardForm&, TSequence* node) {
    target.calls.push_back(node == one.form.Current() ? "ShowNode" : "other node");
  };
  panel.Execute(A::actReadOnly);
  EXPECT_FALSE(one.form.Editable());
  EXPECT_FALSE(one.form.CommentsEditable);
  EXPECT_TRUE(State(A::actReadOnly).Checked);
  EXPECT_EQ(target.calls, std::vector<std::string>{"ShowNode"});
  panel.Execute(A::actReadOnly);
  EXPECT_TRUE(one.form.Editable());
  EXPECT_TRUE(one.form.CommentsEditable);
  EXPECT_FALSE(State(A::actReadOnly).Checked);
  EXPECT_EQ(target.calls.size(), 2u);
}

TEST_F(Panel, AutoShowAsksTheDelayStartsAndStops) {
  one.form.SetAutoShowInterval(730);
  // host.interval is still empty here, so the dialog is cancelled and auto-show does not start.
  panel.Execute(A::actAutoShow);
  EXPECT_EQ(host.askedInterval, 730u);
  EXPECT_FALSE(one.form.AutoShowActive()) << "cancelled";
  host.interval = 1u;
  panel.Execute(A::actAutoShow);
  EXPECT_TRUE(one.form.AutoShowActive());
  EXPECT_EQ(one.form.AutoShowInterval(), 1u);
  EXPECT_TRUE(State(A::actAutoShow).Checked);
  host.askedInterval = 0;
  // While auto-show runs, the action stops it without asking for a delay.
  panel.Execute(A::actAutoShow);
  EXPECT_FALSE(one.form.AutoShowActive());
  EXPECT_EQ(host.askedInterval, 0u) << "stopping asks nothing";
  EXPECT_FALSE(State(A::actAutoShow).Checked);
}

TEST_F(Panel, GoToMoveNumberStepsToTheChosenNumber) {
  host.moveNumber = 3;
  // The maximum asked is the main line's length, 4, and the current number is the window's move
  // number at the time.
  panel.Execute(A::actGoToMoveNumber);
  EXPECT_EQ(host.askedMaximum, 4);
  EXPECT_EQ(host.askedCurrent, 0);
  EXPECT_EQ(one.form.MoveNumber(), 3);
  host.moveNumber = 1;
  panel.Execute(A::actGoToMoveNumber);
  EXPECT_EQ(host.askedMaximum, 4);
  EXPECT_EQ(host.askedCurrent, 3);
  EXPECT_EQ(one.form.MoveNumber(), 1);
  host.moveNumber.reset();
  panel.Execute(A::actGoToMoveNumber);
  EXPECT_EQ(one.form.MoveNumber(), 1) << "cancel";
}

TEST_F(Panel, CopyDrawsTheBoardWithTheClipboardAppearance) {
  panel.Execute(A::actCopy);
  EXPECT_EQ(host.copiedForm, &one.form);
  EXPECT_EQ(host.copiedWith, &target.clipboard);
}

TEST_F(Panel, WorkspaceCommandsPanelCommandsAndOptions) {
  // Actions that the panel or the host handle reach the host in execution order; actFile, actPrint
  // and actOptions record nothing.
  for (TAction a : {A::actJoseki, A::actImportJoseki, A::actSaveBase, A::actDuplicateBoard,
                    A::actCreateTestBoard, A::actCreateGameBoard, A::actSwitchWindow, A::actClose,
                    A::actCloseAll, A::actExit, A::actAbout, A::actSaveInterfaceLanguageStrings,
                    A::actLoadInterfaceLanguageStrings, A::actFile, A::actPrint, A::actOptions})
    panel.Execute(a);
  EXPECT_EQ(target.calls,
            (std::vector<std::string>{"OpenJoseki", "ImportJoseki", "SaveBase", "DuplicateBoard",
                                      "TestBoard", "GameBoard", "SwitchWindow", "CloseActiveWindow",
                                      "CloseAllWindows"}));
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"Close", "About", "SaveLanguage", "LoadLanguage"}));

  panel.Execute(A::actSound);
  EXPECT_TRUE(target.soundOn);
  EXPECT_EQ(State(A::actSound).Image, 36);
  panel.Execute(A::actAlwaysOnTop);
  EXPECT_TRUE(host.onTop);
  EXPECT_TRUE(State(A::actAlwaysOnTop).Checked);
  panel.Execute(A::actLockWindow);
  EXPECT_TRUE(one.form.Locked());
  EXPECT_EQ(State(A::actLockWindow).Image, 38);
  // Letters start shown on this form, so the toggle hides them.
  panel.Execute(A::actShowLettersOnBoard);
  EXPECT_FALSE(one.form.Board().ShowLetters);
  EXPECT_FALSE(State(A::actShowLettersOnBoard).Checked);
  panel.Execute(A::actShowSymmetricLetters);
  EXPECT_TRUE(one.form.SymmetricLetters());
  EXPECT_FALSE(one.form.Execute(A::actDoMovesColoring, host)) << "a game board has no colouring";
  // Hiding the standard toolbar leaves the navigation toolbar checked.
  panel.Execute(A::actStandardItem);
  EXPECT_TRUE(host.hidden.count(tbStandard));
  EXPECT_FALSE(State(A::actStandardItem).Checked);
  EXPECT_TRUE(State(A::actNavigationItem).Checked);
}

TEST_F(Panel, EditModesNeedAnEditableWindowAndSwitchShadingOff) {
  one.form.SetEditable(false);
  // On a window that is not editable the add-stone mode is refused and the play mode stays.
  panel.Execute(A::actAddWhiteStone);
  EXPECT_EQ(one.form.EditMode(), TEditMode::emPlay);
  one.form.SetEditable(true);
  one.form.ShadowAllowed = true;
  panel.Execute(A::actShadowBoard);
  EXPECT_TRUE(one.form.Board().ShadowBoard);
  // Choosing an edit mode turns the shadow board off, and so does clearing the modifiers.
  panel.Execute(A::actAddWhiteStone);
  EXPECT_EQ(one.form.EditMode(), TEditMode::emAddWhite);
  EXPECT_FALSE(one.form.Board().ShadowBoard);
  panel.Execute(A::actShadowBoard);
  panel.Execute(A::actClearModifiers);
  EXPECT_FALSE(one.form.Board().ShadowBoard);
}

TEST_F(Panel, HidingTheStatusBarKeepsThePaneHeight) {
  host.clientHeight = 60 + 300 + 20;
  // The rest height is the client height minus the dock and the status bar: 380 − 60 − 20 = 300.
  panel.ClientResized();
  EXPECT_EQ(panel.RestHeight, 300);
  panel.Execute(A::actStatusBarItem);
  EXPECT_FALSE(host.heights.StatusBarVisible);
  EXPECT_EQ(host.clientHeight, 60 + 300) << "the window shrinks by the status bar";
  EXPECT_EQ(panel.RestHeight, 300);
  EXPECT_FALSE(State(A::actStatusBarItem).Checked);
  panel.Execute(A::actStatusBarItem);
  EXPECT_EQ(host.clientHeight, 60 + 300 + 20);
  EXPECT_EQ(panel.RestHeight, 300);
  // The dock grows by a row of toolbars: the panes keep their height.
  host.heights.Dock = 90;
  // With the dock at 90, the client grows to 90 + 300 + 20 so the rest stays 300.
  panel.DockResized();
  EXPECT_EQ(host.clientHeight, 90 + 300 + 20);
}

TEST(GameListText, FieldsArePaddedToTheLongestAndLinesEndInLineFeed) {
  // Each field is padded to the longest in its column, 14 for the names and 10 for the dates, and
  // follows a single space; "Go Seigen" therefore gets 5 spaces of padding plus the separator.
  EXPECT_EQ(GameListText({{"Go Seigen", "1933"}, {"Honinbo Shusai", "1933-10-16"}}),
            " Go Seigen      1933      \n Honinbo Shusai 1933-10-16\n");
  EXPECT_EQ(GameListText({}), "");
}

}  // namespace
}  // namespace kessaro
