// The control panel's logic: the action table, the enabling rules over the window states, the
// dispatch of actions to the workspace and the board windows, and the layout arithmetic.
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
using Kind = TPanelSnapshot::TWindowKind;

const TActionState& S(const TActionStates& st, TAction a) {
  return st[static_cast<std::size_t>(a)];
}

TEST(ActionTable, RowsCarryTheirOwnIdentifiersAndEveryPlacementIsARow) {
  std::set<std::string> shortcuts;
  for (const TActionRow& row : ActionTable()) {
    EXPECT_STREQ(ControlName(row.Text), ActionName(row.Action)) << "caption identifier";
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
        if (ActionRow(e.Action).Kind == TActionKind::Submenu) {
          EXPECT_NE(MenuOf(e.Action), nullptr) << ActionName(e.Action);
        }
      }
  for (TAction a : MainMenu()) EXPECT_NE(MenuOf(a), nullptr);
  EXPECT_FALSE(placed.count(A::actSaveInterfaceLanguageStrings));
  EXPECT_FALSE(placed.count(A::actLoadInterfaceLanguageStrings));
  EXPECT_TRUE(MenuOf(A::actLanguage)->Entries.empty());
  EXPECT_EQ(Toolbars().front().Name, tbMenu);
  EXPECT_TRUE(Toolbars().front().Fixed);
  EXPECT_EQ(ShortHint("Tenuki|Make tenuki (no move, pass)."), "Tenuki");
  EXPECT_EQ(LongHint("Tenuki|Make tenuki (no move, pass)."), "Make tenuki (no move, pass).");
  EXPECT_EQ(LongHint("Close active window."), "Close active window.");
  EXPECT_EQ(FindAction("actJoseki"), A::actJoseki);
}

TPanelSnapshot Bases() {
  TPanelSnapshot s;
  s.HasPositionBase = true;
  s.HasJosekiNet = true;
  return s;
}

TPanelSnapshot GameBoard() {
  TPanelSnapshot s = Bases();
  s.WindowCount = 2;
  s.Active = Kind::Board;
  s.RootHasChild = true;
  s.MoveNumber = 3;
  s.CurrentHasChild = true;
  s.Editable = true;
  s.ShowLetters = true;
  s.EditMode = 2;
  s.MovesColouring = true;  // a stale value of a net window: not shown for a game board
  return s;
}

TPanelSnapshot NetWindow(bool editable) {
  TPanelSnapshot s = GameBoard();
  s.NetWindow = true;
  s.NetAllowsInversion = true;
  s.Editable = editable;
  s.TenukiAllowed = false;
  s.ShadowAllowed = true;
  return s;
}

// Each row: the snapshot, then the expected enabled/checked actions that differ by window.
TEST(UpdateActions, NoWindowLeavesFileViewWindowListAndHelp) {
  TPanelSnapshot none;  // no bases either
  const TActionStates st = ComputeActionStates(none);
  for (TAction a : {A::actSound, A::actExit, A::actAlwaysOnTop, A::actAbout, A::actStandardItem,
                    A::actStatusBarItem, A::actFile, A::actView, A::actToolbars,
                    A::actSaveInterfaceLanguageStrings})
    EXPECT_TRUE(S(st, a).Enabled) << ActionName(a);
  for (TAction a : {A::actSaveBase,     A::actImportJoseki, A::actJoseki,
                    A::actLockWindow,   A::actClose,        A::actCloseAll,
                    A::actCopy,         A::actPrint,        A::actPrintPreview,
                    A::actBegin,        A::actNext,         A::actInvert,
                    A::actTenuki,       A::actAutoShow,     A::actDuplicateBoard,
                    A::actReadOnly,     A::actRotate,       A::act90Degrees,
                    A::actSwitchWindow, A::actStones,       A::actShowLettersOnBoard,
                    A::actLanguage,     A::actContents})
    EXPECT_FALSE(S(st, a).Enabled) << ActionName(a);
  EXPECT_EQ(S(st, A::actLockWindow).Image, 37);
  EXPECT_EQ(S(st, A::actSound).Image, 35);

  TPanelSnapshot bases = Bases();
  bases.SoundOn = true;
  const TActionStates withBases = ComputeActionStates(bases);
  EXPECT_TRUE(S(withBases, A::actSaveBase).Enabled);
  EXPECT_TRUE(S(withBases, A::actImportJoseki).Enabled);
  EXPECT_TRUE(S(withBases, A::actJoseki).Enabled);
  EXPECT_EQ(S(withBases, A::actSound).Image, 36);
}

TEST(UpdateActions, GameBoardHasNoInversionNoColouringAndTenukiFollowsThePassPanel) {
  TPanelSnapshot s = GameBoard();
  TActionStates st = ComputeActionStates(s);
  EXPECT_FALSE(S(st, A::actInvert).Enabled);
  EXPECT_FALSE(S(st, A::actDoMovesColoring).Enabled);
  EXPECT_FALSE(S(st, A::actDoMovesColoring).Checked);
  EXPECT_FALSE(S(st, A::actTenuki).Enabled);
  s.TenukiAllowed = true;
  st = ComputeActionStates(s);
  EXPECT_TRUE(S(st, A::actTenuki).Enabled);
  for (TAction a : {A::actBegin, A::actBack10Moves, A::actPriorNode, A::actBack, A::actNext,
                    A::actNextNode, A::actNext10Moves, A::actEnd, A::actGoToMoveNumber,
                    A::actSwitchWindow, A::actCopy, A::actDuplicateBoard, A::actCreateGameBoard,
                    A::actRotate, A::actDiagonal7, A::actReadOnly, A::actShowLettersOnBoard})
    EXPECT_TRUE(S(st, a).Enabled) << ActionName(a);
  EXPECT_TRUE(S(st, A::actShowLettersOnBoard).Checked);
  EXPECT_FALSE(S(st, A::actReadOnly).Checked) << "editable";
  // Stones are edited in net windows only.
  EXPECT_FALSE(S(st, A::actAddBlackStone).Enabled);
  EXPECT_FALSE(S(st, A::actClearModifiers).Enabled);

  // At the root of a line that has ended: nothing backwards, nothing forwards.
  s.MoveNumber = 0;
  s.CurrentHasChild = false;
  s.WindowCount = 1;
  st = ComputeActionStates(s);
  for (TAction a : {A::actBegin, A::actBack, A::actNext, A::actEnd, A::actSwitchWindow})
    EXPECT_FALSE(S(st, a).Enabled) << ActionName(a);
}

TEST(UpdateActions, NetWindowsEditableAndReadOnly) {
  const TActionStates editable = ComputeActionStates(NetWindow(true));
  const TActionStates readOnly = ComputeActionStates(NetWindow(false));
  for (const TActionStates* st : {&editable, &readOnly}) {
    EXPECT_TRUE(S(*st, A::actInvert).Enabled);
    EXPECT_TRUE(S(*st, A::actTenuki).Enabled) << "a net window may always pass";
    EXPECT_TRUE(S(*st, A::actDoMovesColoring).Enabled);
    EXPECT_TRUE(S(*st, A::actDoMovesColoring).Checked);
    EXPECT_TRUE(S(*st, A::actShadowBoard).Enabled);
  }
  for (TAction a : {A::actAddBlackStone, A::actRemoveStone, A::actStones, A::actClearModifiers}) {
    EXPECT_TRUE(S(editable, a).Enabled) << ActionName(a);
    EXPECT_FALSE(S(readOnly, a).Enabled) << ActionName(a);
  }
  EXPECT_FALSE(S(editable, A::actReadOnly).Checked);
  EXPECT_TRUE(S(readOnly, A::actReadOnly).Checked);
  TPanelSnapshot closed = NetWindow(true);
  closed.NetAllowsInversion = false;
  EXPECT_FALSE(S(ComputeActionStates(closed), A::actInvert).Enabled);
}

TEST(UpdateActions, StoneActionsAreCheckedByEditModeUnlessShading) {
  const TAction byMode[] = {A::actRemoveStone, A::actAddBlackStone, A::actAddWhiteStone,
                            A::actAddBlackWhiteStone, A::actAddWhiteBlackStone};
  for (int mode = 0; mode <= 5; ++mode) {
    TPanelSnapshot s = NetWindow(true);
    s.EditMode = static_cast<std::uint8_t>(mode);
    const TActionStates st = ComputeActionStates(s);
    for (int m = 1; m <= 5; ++m)
      EXPECT_EQ(S(st, byMode[m - 1]).Checked, m == mode) << "mode " << mode;
    s.ShadowBoard = true;
    const TActionStates shaded = ComputeActionStates(s);
    EXPECT_TRUE(S(shaded, A::actShadowBoard).Checked);
    for (TAction a : byMode) EXPECT_FALSE(S(shaded, a).Checked);
  }
  TPanelSnapshot none = NetWindow(true);
  none.ShadowAllowed = false;
  none.ShadowBoard = true;
  EXPECT_FALSE(S(ComputeActionStates(none), A::actShadowBoard).Checked);
}

TEST(UpdateActions, LockImageFollowsTheActiveWindowAndAGameListKeepsWindowCommands) {
  TPanelSnapshot s = GameBoard();
  s.Locked = true;
  EXPECT_EQ(S(ComputeActionStates(s), A::actLockWindow).Image, 38);
  s.Locked = false;
  EXPECT_EQ(S(ComputeActionStates(s), A::actLockWindow).Image, 37);
  TPanelSnapshot list = Bases();
  list.WindowCount = 1;
  list.Active = Kind::GameList;
  list.Locked = true;
  const TActionStates st = ComputeActionStates(list);
  EXPECT_EQ(S(st, A::actLockWindow).Image, 38);
  for (TAction a : {A::actLockWindow, A::actClose, A::actCloseAll, A::actCopy})
    EXPECT_TRUE(S(st, a).Enabled) << ActionName(a);
  for (TAction a : {A::actBegin, A::actRotate, A::actDuplicateBoard, A::actReadOnly})
    EXPECT_FALSE(S(st, a).Enabled) << ActionName(a);
}

TEST(UpdateActions, PrintingAndOptionsStayDisabledUntilTheyAreBuilt) {
  for (const TPanelSnapshot& s : {TPanelSnapshot{}, GameBoard(), NetWindow(true)}) {
    const TActionStates st = ComputeActionStates(s);
    for (TAction a :
         {A::actPageSetup, A::actPrintPreview, A::actPrint, A::actPrintSilent, A::actOptions})
      EXPECT_FALSE(S(st, a).Enabled) << ActionName(a);
  }
}

// The workspace as the control panel sees it, with real game windows on the null canvas.
struct RecordingTarget : TControlPanelTarget {
  TPanelSnapshot Snapshot() override {
    TPanelSnapshot s = base;
    s.WindowCount = static_cast<int>(windows.size());
    if (active != nullptr) {
      FillBoardState(*active, s);
      s.NetWindow = net;
      s.MovesColouring = colouring;
    }
    return s;
  }
  TBoardForm* ActiveBoard() override { return active; }
  std::vector<TBoardForm*> BoardWindows() override { return windows; }
  TBoardProperties& ClipboardProperties() override { return clipboard; }
  void OpenJoseki() override { calls.push_back("OpenJoseki"); }
  void ImportJoseki() override { calls.push_back("ImportJoseki"); }
  void SaveBase() override { calls.push_back("SaveBase"); }
  void SetSoundOn(bool on) override { base.SoundOn = on; }
  void DuplicateBoard() override { calls.push_back("DuplicateBoard"); }
  void CreateTestBoard(bool test) override { calls.push_back(test ? "TestBoard" : "GameBoard"); }
  void SwitchWindow() override { calls.push_back("SwitchWindow"); }
  void CloseActiveWindow() override { calls.push_back("CloseActiveWindow"); }
  void CloseAllWindows() override { calls.push_back("CloseAllWindows"); }
  void ShowNode(TBoardForm&) override { calls.push_back("ShowNode"); }
  void SetMovesColouring(bool on) override { colouring = on; }
  void SetGameListLocked(bool locked) override { base.Locked = locked; }
  std::string SelectedGamesText() override { return "games\n"; }
  std::vector<TWindowItem> WindowList() override {
    std::vector<TWindowItem> items;
    for (TBoardForm* w : windows) items.push_back({w->Caption(), w});
    return items;
  }
  void ActivateWindow(const void* window) override {
    for (TBoardForm* w : windows)
      if (w == window) active = w;
  }

  TPanelSnapshot base = Bases();
  TNullGraphics graphics;
  TBoardProperties clipboard{graphics};
  std::vector<TBoardForm*> windows;
  TBoardForm* active = nullptr;
  bool net = false;
  bool colouring = false;
  std::vector<std::string> calls;
};

struct RecordingHost : TControlPanelHost {
  void ShowActionStates(const TActionStates& st) override {
    states = st;
    ++shown;
  }
  std::optional<unsigned> AskAutoShowInterval(unsigned current) override {
    askedInterval = current;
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
  TPanelHeights heights{60, 20, true};
  int clientHeight = 480;
  TControlPanel* panel = nullptr;
};

struct Window {
  explicit Window(const std::string& sgf) {
    EXPECT_TRUE(form.LoadText(sgf));
    form.Initialize();
    form.TestBoard = false;
  }
  test::TRecordingBoardHost host;
  TNullGraphics graphics;
  TGameForm form{host, graphics};
};

struct Panel : ::testing::Test {
  RecordingTarget target;
  RecordingHost host;
  TControlPanel panel{host};
  Window one{"(;SZ[9];B[cc];W[gg](;B[ee];W[ff])(;B[dd]))"};
  Window two{"(;SZ[9];B[aa])"};
  void SetUp() override {
    host.panel = &panel;
    panel.SetTarget(&target);
    target.windows = {&one.form, &two.form};
    target.active = &one.form;
  }
  const TActionState& State(TAction a) { return S(panel.States(), a); }
};

TEST_F(Panel, UpdatePausesTheAutoShowOfEveryWindowButTheActiveOne) {
  two.form.AutoShowPaused = false;
  one.form.AutoShowPaused = true;
  panel.UpdateActions();
  EXPECT_FALSE(one.form.AutoShowPaused);
  EXPECT_TRUE(two.form.AutoShowPaused);
  target.active = &two.form;
  panel.UpdateActions();
  EXPECT_TRUE(one.form.AutoShowPaused);
  EXPECT_FALSE(two.form.AutoShowPaused);
  EXPECT_EQ(host.shown, 2);
  ASSERT_EQ(panel.WindowMenuItems().size(), 2u);
  panel.ChooseWindow(panel.WindowMenuItems()[0].Window);
  EXPECT_EQ(target.active, &one.form);
}

TEST_F(Panel, NavigationTenukiAndSymmetryReachTheActiveBoard) {
  panel.UpdateActions();
  EXPECT_FALSE(State(A::actBack).Enabled);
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
  panel.Execute(A::act90Degrees);
  EXPECT_EQ(one.form.Board().Symmetry(), 3);
  panel.Execute(A::actDiagonal7);
  EXPECT_NE(one.form.Board().Symmetry(), 3);
  EXPECT_EQ(two.form.MoveNumber(), 0) << "only the active window moves";
  panel.KeyPress('x');  // no such letter: nothing happens, and nothing breaks
  EXPECT_EQ(one.form.MoveNumber(), 4);
}

TEST_F(Panel, ReadOnlyTogglesEditingAndShowsTheNodeAgain) {
  one.form.Editable = true;
  one.form.CommentsEditable = true;
  panel.Execute(A::actReadOnly);
  EXPECT_FALSE(one.form.Editable);
  EXPECT_FALSE(one.form.CommentsEditable);
  EXPECT_TRUE(State(A::actReadOnly).Checked);
  EXPECT_EQ(target.calls, std::vector<std::string>{"ShowNode"});
  panel.Execute(A::actReadOnly);
  EXPECT_TRUE(one.form.Editable);
  EXPECT_TRUE(one.form.CommentsEditable);
  EXPECT_FALSE(State(A::actReadOnly).Checked);
  EXPECT_EQ(target.calls.size(), 2u);
}

TEST_F(Panel, AutoShowAsksTheDelayStartsAndStops) {
  one.form.SetAutoShowInterval(730);
  panel.Execute(A::actAutoShow);
  EXPECT_EQ(host.askedInterval, 730u);
  EXPECT_FALSE(one.form.AutoShowActive()) << "cancelled";
  host.interval = 1u;
  panel.Execute(A::actAutoShow);
  EXPECT_TRUE(one.form.AutoShowActive());
  EXPECT_EQ(one.form.AutoShowInterval(), 1u);
  EXPECT_TRUE(State(A::actAutoShow).Checked);
  host.askedInterval = 0;
  panel.Execute(A::actAutoShow);
  EXPECT_FALSE(one.form.AutoShowActive());
  EXPECT_EQ(host.askedInterval, 0u) << "stopping asks nothing";
  EXPECT_FALSE(State(A::actAutoShow).Checked);
}

TEST_F(Panel, GoToMoveNumberStepsToTheChosenNumber) {
  host.moveNumber = 3;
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

TEST_F(Panel, CopyDrawsTheBoardWithTheClipboardAppearanceAndAGameListCopiesText) {
  panel.Execute(A::actCopy);
  EXPECT_EQ(host.copiedForm, &one.form);
  EXPECT_EQ(host.copiedWith, &target.clipboard);
  target.active = nullptr;
  target.base.Active = Kind::GameList;
  panel.Execute(A::actCopy);
  EXPECT_EQ(host.copiedText, "games\n");
  panel.Execute(A::actLockWindow);
  EXPECT_TRUE(target.base.Locked);
  EXPECT_EQ(State(A::actLockWindow).Image, 38);
}

TEST_F(Panel, WorkspaceCommandsPanelCommandsAndOptions) {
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
  EXPECT_TRUE(target.base.SoundOn);
  EXPECT_EQ(State(A::actSound).Image, 36);
  panel.Execute(A::actAlwaysOnTop);
  EXPECT_TRUE(host.onTop);
  EXPECT_TRUE(State(A::actAlwaysOnTop).Checked);
  panel.Execute(A::actLockWindow);
  EXPECT_TRUE(one.form.Locked);
  EXPECT_EQ(State(A::actLockWindow).Image, 38);
  panel.Execute(A::actShowLettersOnBoard);
  EXPECT_FALSE(one.form.Board().ShowLetters);
  EXPECT_FALSE(State(A::actShowLettersOnBoard).Checked);
  panel.Execute(A::actShowSymmetricLetters);
  EXPECT_TRUE(one.form.SymmetricLetters());
  panel.Execute(A::actDoMovesColoring);
  EXPECT_FALSE(target.colouring) << "a game board has no move colouring";
  target.net = true;
  panel.Execute(A::actDoMovesColoring);
  EXPECT_TRUE(target.colouring);
  EXPECT_TRUE(State(A::actDoMovesColoring).Checked);
  panel.Execute(A::actStandardItem);
  EXPECT_TRUE(host.hidden.count(tbStandard));
  EXPECT_FALSE(State(A::actStandardItem).Checked);
  EXPECT_TRUE(State(A::actNavigationItem).Checked);
}

TEST_F(Panel, EditModesNeedAnEditableWindowAndSwitchShadingOff) {
  one.form.Editable = false;
  panel.Execute(A::actAddWhiteStone);
  EXPECT_EQ(one.form.EditMode, 0);
  one.form.Editable = true;
  one.form.ShadowAllowed = true;
  panel.Execute(A::actShadowBoard);
  EXPECT_TRUE(one.form.Board().ShadowBoard);
  panel.Execute(A::actAddWhiteStone);
  EXPECT_EQ(one.form.EditMode, 3);
  EXPECT_FALSE(one.form.Board().ShadowBoard);
  panel.Execute(A::actShadowBoard);
  panel.Execute(A::actClearModifiers);
  EXPECT_FALSE(one.form.Board().ShadowBoard);
}

TEST_F(Panel, HidingTheStatusBarKeepsThePaneHeight) {
  host.clientHeight = 60 + 300 + 20;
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
  panel.DockResized();
  EXPECT_EQ(host.clientHeight, 90 + 300 + 20);
}

TEST(GameListText, FieldsArePaddedToTheLongestAndLinesEndInLineFeed) {
  EXPECT_EQ(GameListText({{"Go Seigen", "1933"}, {"Honinbo Shusai", "1933-10-16"}}),
            " Go Seigen      1933      \n Honinbo Shusai 1933-10-16\n");
  EXPECT_EQ(GameListText({}), "");
}

}  // namespace
}  // namespace kessaro
