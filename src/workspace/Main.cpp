#include "workspace/Main.h"

#include <algorithm>
#include <cstring>

#include "workspace/BoardForm.h"
#include "workspace/SmallDialogs.h"

namespace kessaro {

namespace {

using K = TActionKind;
using A = TAction;

// clang-format off
constexpr std::array<TActionRow, kActionCount> kTable = {{
  // Action, text, caption, hint, shortcut, image, kind, board key, built
  {A::actImportJoseki, actImportJoseki, "Import Joseki", "", "", kNoImage, K::Command, false, true},
  {A::actSaveBase, actSaveBase, "Save Base", "", "", 6, K::Command, false, true},
  {A::actPageSetup, actPageSetup, "Page Setup...", "Page Setup|Page Setup", "", kNoImage, K::Command, false, false},
  {A::actPrintPreview, actPrintPreview, "Print Preview...", "Print Preview|Print Preview", "", 44, K::Command, false, false},
  {A::actPrint, actPrint, "Print...", "Print|Print", "Ctrl+P", 43, K::Command, false, false},
  {A::actPrintSilent, actPrintSilent, "Print", "Print|Print", "", 43, K::Command, false, false},
  {A::actSound, actSound, "Sound", "Sound|Switch sound (on, off).", "", 35, K::Command, false, true},
  {A::actOptions, actOptions, "Options...", "", "", kNoImage, K::Command, false, false},
  {A::actExit, actExit, "Exit", "Exit", "Ctrl+Q", kNoImage, K::Command, false, true},
  {A::actJoseki, actJoseki, "Joseki", "", "Ctrl+J", kNoImage, K::Command, false, true},
  {A::actReadOnly, actReadOnly, "Read Only", "", "", kNoImage, K::Check, false, true},
  {A::actCopy, actCopy, "Copy", "", "Ctrl+C", kNoImage, K::Command, false, true},
  {A::actAddBlackStone, actAddBlackStone, "Add Black Stone", "Add Black Stone|Add black stone.", "", 9, K::Check, false, true},
  {A::actAddWhiteStone, actAddWhiteStone, "Add White Stone", "Add Wihte Stone|Add white stone.", "", 10, K::Check, false, true},
  {A::actAddBlackWhiteStone, actAddBlackWhiteStone, "Add Black White Stone", "Add Black/White Stones|Add sequentially black, white... stones.", "", 40, K::Check, false, true},
  {A::actAddWhiteBlackStone, actAddWhiteBlackStone, "Add White Black Stone", "Add White/Black Stones|Add sequentially white, black... stones.", "", 41, K::Check, false, true},
  {A::actRemoveStone, actRemoveStone, "Remove Stone", "Remove Stone|Remove stone.", "", 11, K::Check, false, true},
  {A::actShadowBoard, actShadowBoard, "Shadow Board Part", "Excluding Zones Mode|Excluding parts of the board mode for search pattern.", "", 39, K::Check, false, true},
  {A::actClearModifiers, actClearModifiers, "Clear", "Clear Position|Clear position.", "", kNoImage, K::Command, false, true},
  {A::actInvert, actInvert, "Invert", "Inverse|Change stones color to alternative", "Ctrl+Alt+I", kNoImage, K::Command, false, true},
  {A::act90Degrees, act90Degrees, "90 degrees", "Rotate 90 degrees|Rotate board on 90 degrees clockwise.", "Ctrl+R", 30, K::Command, false, true},
  {A::act180Degrees, act180Degrees, "180 degrees", "Rotate 180 degrees|Rotate board on 180 degrees.", "", 32, K::Command, false, true},
  {A::act270Degrees, act270Degrees, "270 degrees", "Rotate 270 degrees|Rotate board on 90 degrees counter-clockwise.", "", 31, K::Command, false, true},
  {A::actHorizontal, actHorizontal, "Horizontal", "Horizontal Symmetry|Change board position with horizontal symmetry.", "Ctrl+H", 29, K::Command, false, true},
  {A::actVertical, actVertical, "Vertical", "Vertical Symmetry|Change board position with vertical symmetry.", "Ctrl+V", 28, K::Command, false, true},
  {A::actDiagonal1, actDiagonal1, "Diagonal \\", "Diagonal (left to right) Symmetry|Change board position with diagonal (from top left to bottom right) symmetry.", "Ctrl+\\", 27, K::Command, false, true},
  {A::actDiagonal7, actDiagonal7, "Diagonal /", "Diagonal (right to left) Symmetry|Change board position with diagonal (from top right to bottom left) symmetry.", "Ctrl+Num+/", 26, K::Command, false, true},
  {A::actAlwaysOnTop, actAlwaysOnTop, "Always On Top", "", "", kNoImage, K::Check, false, true},
  {A::actBegin, actBegin, "First Move", "First Move|Go to the first move.", "Home", 4, K::Command, true, true},
  {A::actBack10Moves, actBack10Moves, "10 Moves Back", "10 Moves Back|Go 10 moves back.", "Left", 0, K::Command, true, true},
  {A::actPriorNode, actPriorNode, "Prior Node", "Previous node|Go to previous Node.", "PgUp", kNoImage, K::Command, true, true},
  {A::actBack, actBack, "Previous Move", "Previous Move|Go to the previous move.", "Up", 2, K::Command, true, true},
  {A::actNext, actNext, "Next Move", "Next Move|Go to the next move.", "Down", 3, K::Command, true, true},
  {A::actNextNode, actNextNode, "Next Node", "Next Node|Go to next Node.", "PgDown", kNoImage, K::Command, true, true},
  {A::actNext10Moves, actNext10Moves, "10 Moves Forward", "10 Moves Forward|Go 10 moves forward.", "Right", 1, K::Command, true, true},
  {A::actEnd, actEnd, "Last Move", "Last Move|Go to the last move.", "End", 5, K::Command, true, true},
  {A::actGoToMoveNumber, actGoToMoveNumber, "Go to move number", "To Move #|Go to move with the specified move number.", "Ctrl+G", 14, K::Command, false, true},
  {A::actTenuki, actTenuki, "Tenuki (Pass)", "Tenuki|Make tenuki (no move, pass).", "Space", kNoImage, K::Command, true, true},
  {A::actAutoShow, actAutoShow, "Auto Show", "Auto Show Mode|Enable (disable) auto show moves mode.", "Ctrl+U", 15, K::Check, false, true},
  {A::actDuplicateBoard, actDuplicateBoard, "Duplicate Board", "Duplicate|Create copy of the active board.", "Ctrl+D", 12, K::Command, false, true},
  {A::actCreateTestBoard, actCreateTestBoard, "Create Test Board", "Test Board|Create test board for the active one.", "Ctrl+T", 13, K::Command, false, true},
  {A::actCreateGameBoard, actCreateGameBoard, "Create Game Board", "", "", kNoImage, K::Command, false, true},
  {A::actSwitchWindow, actSwitchWindow, "Next Window", "", "Tab", kNoImage, K::Command, true, true},
  {A::actClose, actClose, "Close Active Window", "Close active window.", "Esc", kNoImage, K::Command, true, true},
  {A::actCloseAll, actCloseAll, "Close All Windows", "Close all windows.", "", kNoImage, K::Command, false, true},
  {A::actLockWindow, actLockWindow, "Lock Window", "Lock (Unlock) Window|Lock (unlock) window from close.", "", 37, K::Command, false, true},
  {A::actShowLettersOnBoard, actShowLettersOnBoard, "Show letters on board", "Show letters|Show (hide) letter hints for the next move on the board.", "", 24, K::Check, false, true},
  {A::actShowSymmetricLetters, actShowSymmetricLetters, "Show symmetric letters", "Show all letters|Show (hide) all (include symmetrical) letter hints for the next move on the board.", "", 25, K::Check, false, true},
  {A::actDoMovesColoring, actDoMovesColoring, "Do Moves Coloring", "Color letters|Show letters with different colors depend on rating.", "", 21, K::Check, false, true},
  {A::actContents, actContents, "Contents", "", "F1", kNoImage, K::Command, false, false},
  {A::actAbout, actAbout, "About...", "", "", kNoImage, K::Command, false, true},
  {A::actSaveInterfaceLanguageStrings, actSaveInterfaceLanguageStrings, "Save Interface Language Strings", "", "Ctrl+Alt+K", kNoImage, K::Command, false, true},
  {A::actLoadInterfaceLanguageStrings, actLoadInterfaceLanguageStrings, "Load Interface Language Strings", "", "Ctrl+Alt+L", kNoImage, K::Command, false, true},
  {A::actStandardItem, actStandardItem, "Standard", "", "", kNoImage, K::Check, false, true},
  {A::actNavigationItem, actNavigationItem, "Navigation", "", "", kNoImage, K::Check, false, true},
  {A::actSymmetryItem, actSymmetryItem, "Symmetry", "", "", kNoImage, K::Check, false, true},
  {A::actEditItem, actEditItem, "Edit", "", "", kNoImage, K::Check, false, true},
  {A::actBoardOptionsItem, actBoardOptionsItem, "Board Options", "", "", kNoImage, K::Check, false, true},
  {A::actWindowItem, actWindowItem, "Window", "", "", kNoImage, K::Check, false, true},
  {A::actStatusBarItem, actStatusBarItem, "Status Bar", "", "", kNoImage, K::Check, false, true},
  {A::actNewGameBoard, actNewGameBoard, "Game Board", "", "", kNoImage, K::Command, false, false},
  {A::actNewTestBoard, actNewTestBoard, "Test Board", "", "", kNoImage, K::Command, false, false},
  {A::actFile, actFile, "&File", "", "", kNoImage, K::Submenu, false, true},
  {A::actGoBase, actGoBase, "&Go Base", "", "", kNoImage, K::Submenu, false, true},
  {A::actEdit, actEdit, "&Edit", "", "", kNoImage, K::Submenu, false, true},
  {A::actView, actView, "&View", "", "", kNoImage, K::Submenu, false, true},
  {A::actNavigate, actNavigate, "&Navigate", "", "", kNoImage, K::Submenu, false, true},
  {A::actWindow, actWindow, "&Window", "", "", kNoImage, K::Submenu, false, true},
  {A::actHelp, actHelp, "&Help", "", "", kNoImage, K::Submenu, false, true},
  {A::actRotate, actRotate, "Rotate", "", "", kNoImage, K::Submenu, false, true},
  {A::actSymmetry, actSymmetry, "Symmetry", "", "", kNoImage, K::Submenu, false, true},
  {A::actStones, actStones, "Stones", "", "", kNoImage, K::Submenu, false, true},
  {A::actNew, actNew, "New", "", "", kNoImage, K::Submenu, false, true},
  {A::actPreferences, actPreferences, "Preferences", "", "", kNoImage, K::Submenu, false, true},
  {A::actToolbars, actToolbars, "Toolbars", "", "", kNoImage, K::Submenu, false, true},
  // Has no items and no handler: shown disabled.
  {A::actLanguage, actLanguage, "Language", "", "", kNoImage, K::Submenu, false, false},
}};
// clang-format on

#define KESSARO_ACTION_NAME(name) #name,
constexpr const char* kActionNames[] = {KESSARO_ACTIONS(KESSARO_ACTION_NAME)};
#undef KESSARO_ACTION_NAME

constexpr bool TableInOrder() {
  for (int i = 0; i < kActionCount; ++i)
    if (static_cast<int>(kTable[static_cast<std::size_t>(i)].Action) != i) return false;
  return true;
}
static_assert(TableInOrder(), "one row per action, in enumeration order");

TActionEntry I(TAction a) {
  return {TActionEntry::Item, a};
}
const TActionEntry kSep{TActionEntry::Separator, A::actFile};

constexpr TAction kRotations[] = {A::act90Degrees, A::act180Degrees, A::act270Degrees};
constexpr TAction kMirrors[] = {A::actHorizontal, A::actVertical, A::actDiagonal1, A::actDiagonal7};
constexpr TAction kBackward[] = {A::actBegin, A::actBack10Moves, A::actPriorNode, A::actBack};
constexpr TAction kForward[] = {A::actNext, A::actNextNode, A::actNext10Moves, A::actEnd};
// The stone actions by edit mode 1..5.
constexpr TAction kStoneActions[] = {A::actRemoveStone, A::actAddBlackStone, A::actAddWhiteStone,
                                     A::actAddBlackWhiteStone, A::actAddWhiteBlackStone};

int SymmetryCodeOf(TAction a) {
  switch (a) {
    case A::act90Degrees:
      return 3;
    case A::act180Degrees:
      return 6;
    case A::act270Degrees:
      return 5;
    case A::actHorizontal:
      return 4;
    case A::actVertical:
      return 2;
    case A::actDiagonal1:
      return 1;
    case A::actDiagonal7:
      return 7;
    default:
      return 0;
  }
}

int NavigationKeyOf(TAction a) {
  switch (a) {
    case A::actBegin:
      return vkHome;
    case A::actBack10Moves:
      return vkLeft;
    case A::actPriorNode:
      return vkPageUp;
    case A::actBack:
      return vkUp;
    case A::actNext:
      return vkDown;
    case A::actNextNode:
      return vkPageDown;
    case A::actNext10Moves:
      return vkRight;
    case A::actEnd:
      return vkEnd;
    default:
      return 0;
  }
}

// The toolbar a View > Toolbars item shows or hides, if the action is one.
const TToolbarDef* ToolbarOfItem(TAction a) {
  for (const TToolbarDef& bar : Toolbars())
    if (bar.ShowItem == a) return &bar;
  return nullptr;
}

}  // namespace

const std::array<TActionRow, kActionCount>& ActionTable() {
  return kTable;
}

const char* ActionName(TAction action) {
  return kActionNames[static_cast<std::size_t>(action)];
}

std::optional<TAction> FindAction(std::string_view name) {
  for (int i = 0; i < kActionCount; ++i)
    if (name == kActionNames[i]) return static_cast<TAction>(i);
  return std::nullopt;
}

std::string ActionCaption(TAction action, const TStringsHolder& strings) {
  const TActionRow& row = ActionRow(action);
  const std::string& text = strings.Caption(row.Text);
  return text.empty() ? row.Caption : text;
}

std::string ActionHint(TAction action, const TStringsHolder& strings) {
  const TActionRow& row = ActionRow(action);
  const std::string& text = strings.Hint(row.Text);
  return text.empty() ? row.Hint : text;
}

std::string ShortHint(std::string_view hint) {
  return std::string(hint.substr(0, hint.find('|')));
}

std::string LongHint(std::string_view hint) {
  const std::size_t bar = hint.find('|');
  return std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
}

const std::vector<TAction>& MainMenu() {
  static const std::vector<TAction> bar = {A::actFile,     A::actGoBase, A::actEdit, A::actView,
                                           A::actNavigate, A::actWindow, A::actHelp};
  return bar;
}

const std::vector<TMenuDef>& Menus() {
  static const std::vector<TMenuDef> menus = {
      {A::actFile,
       {I(A::actImportJoseki), I(A::actSaveBase), kSep, I(A::actPageSetup), I(A::actPrintPreview),
        I(A::actPrint), kSep, I(A::actPreferences), I(A::actLanguage), kSep, I(A::actExit)}},
      {A::actPreferences, {I(A::actSound), I(A::actOptions)}},
      {A::actLanguage, {}},
      {A::actGoBase, {I(A::actJoseki)}},
      {A::actEdit,
       {I(A::actReadOnly), I(A::actCopy), kSep, I(A::actStones), I(A::actShadowBoard), kSep,
        I(A::actClearModifiers)}},
      {A::actStones,
       {I(A::actAddBlackStone), I(A::actAddWhiteStone), I(A::actAddBlackWhiteStone),
        I(A::actAddWhiteBlackStone), I(A::actRemoveStone)}},
      {A::actView,
       {I(A::actInvert), I(A::actRotate), I(A::actSymmetry), kSep, I(A::actAlwaysOnTop),
        I(A::actToolbars)}},
      {A::actRotate, {I(A::act90Degrees), I(A::act180Degrees), I(A::act270Degrees)}},
      {A::actSymmetry,
       {I(A::actHorizontal), I(A::actVertical), I(A::actDiagonal1), I(A::actDiagonal7)}},
      {A::actToolbars,
       {I(A::actStandardItem), I(A::actNavigationItem), I(A::actSymmetryItem), I(A::actEditItem),
        I(A::actBoardOptionsItem), I(A::actWindowItem), kSep, I(A::actStatusBarItem)}},
      {A::actNavigate,
       {I(A::actBegin), I(A::actBack10Moves), I(A::actPriorNode), I(A::actBack), kSep,
        I(A::actNext), I(A::actNextNode), I(A::actNext10Moves), I(A::actEnd), kSep,
        I(A::actGoToMoveNumber), I(A::actTenuki), kSep, I(A::actAutoShow)}},
      {A::actWindow,
       {I(A::actDuplicateBoard),
        I(A::actCreateTestBoard),
        I(A::actCreateGameBoard),
        kSep,
        {TActionEntry::WindowGroup, A::actWindow},
        kSep,
        I(A::actSwitchWindow),
        I(A::actClose),
        I(A::actCloseAll)}},
      {A::actHelp, {I(A::actContents), I(A::actAbout)}},
  };
  return menus;
}

const TMenuDef* MenuOf(TAction submenu) {
  for (const TMenuDef& menu : Menus())
    if (menu.Submenu == submenu) return &menu;
  return nullptr;
}

const std::vector<TToolbarDef>& Toolbars() {
  static const std::vector<TToolbarDef> bars = {
      {tbMenu, "Menu", 0, true, std::nullopt, {}},
      {tbStandard,
       "Standard",
       1,
       false,
       A::actStandardItem,
       {I(A::actSaveBase), kSep, I(A::actPrintSilent), kSep, I(A::actLockWindow)}},
      {tbEdit,
       "Edit",
       1,
       false,
       A::actEditItem,
       {I(A::actAddBlackStone), I(A::actAddWhiteStone), I(A::actRemoveStone),
        I(A::actAddBlackWhiteStone), I(A::actAddWhiteBlackStone), kSep, I(A::actShadowBoard)}},
      {tbNavigation,
       "Navigation",
       2,
       false,
       A::actNavigationItem,
       {I(A::actBegin), I(A::actBack10Moves), I(A::actBack), kSep, I(A::actNext),
        I(A::actNext10Moves), I(A::actEnd), kSep, I(A::actGoToMoveNumber), kSep,
        I(A::actAutoShow)}},
      {tbBoardOptions,
       "Board Options",
       2,
       false,
       A::actBoardOptionsItem,
       {I(A::actShowLettersOnBoard), I(A::actShowSymmetricLetters), I(A::actDoMovesColoring)}},
      {tbWindow,
       "Window",
       3,
       false,
       A::actWindowItem,
       {I(A::actDuplicateBoard), I(A::actCreateTestBoard)}},
      {tbSymmetry,
       "Symmetry",
       3,
       false,
       A::actSymmetryItem,
       {I(A::actHorizontal), I(A::actVertical), I(A::actDiagonal1), I(A::actDiagonal7), kSep,
        I(A::act90Degrees), I(A::act180Degrees), I(A::act270Degrees)}},
  };
  return bars;
}

void FillBoardState(const TBoardForm& form, TPanelSnapshot& s) {
  s.Active = TPanelSnapshot::TWindowKind::Board;
  s.Locked = form.Locked;
  s.RootHasChild = form.Root().FirstChild != nullptr;
  s.MoveNumber = form.MoveNumber();
  s.CurrentHasChild = form.Current() != nullptr && form.Current()->FirstChild != nullptr;
  s.TenukiAllowed = form.TenukiAllowed();
  s.AutoShowActive = form.AutoShowActive();
  s.ShowLetters = form.Board().ShowLetters;
  s.SymmetricLetters = form.SymmetricLetters();
  s.Editable = form.Editable;
  s.ShadowAllowed = form.ShadowAllowed;
  s.ShadowBoard = form.Board().ShadowBoard;
  s.EditMode = form.EditMode;
}

TActionStates ComputeActionStates(const TPanelSnapshot& s) {
  TActionStates st{};
  auto at = [&st](TAction a) -> TActionState& { return st[static_cast<std::size_t>(a)]; };
  auto enable = [&](TAction a, bool on) { at(a).Enabled = on; };
  auto check = [&](TAction a, bool on) { at(a).Checked = on; };

  // Actions whose state no rule changes are enabled and show their own image.
  for (const TActionRow& row : kTable) {
    at(row.Action).Enabled = true;
    at(row.Action).Image = row.Image;
  }

  enable(A::actSaveBase, s.HasPositionBase);
  enable(A::actImportJoseki, s.HasPositionBase);
  enable(A::actJoseki, s.HasJosekiNet);
  enable(A::actSwitchWindow, false);
  at(A::actSound).Image = s.SoundOn ? 36 : 35;
  for (TAction a : kStoneActions) check(a, false);

  const bool anyWindow = s.WindowCount > 0;
  at(A::actLockWindow).Image = anyWindow && s.Locked ? 38 : 37;
  constexpr TAction kWindowCommands[] = {A::actClose,     A::actCloseAll,    A::actCopy,
                                         A::actPrint,     A::actPrintSilent, A::actPrintPreview,
                                         A::actLockWindow};
  constexpr TAction kCreation[] = {A::actDuplicateBoard, A::actCreateTestBoard,
                                   A::actCreateGameBoard};

  if (s.Active == TPanelSnapshot::TWindowKind::Board) {
    enable(A::actSwitchWindow, s.WindowCount > 1);
    for (TAction a : kRotations) enable(a, true);
    for (TAction a : kMirrors) enable(a, true);
    enable(A::actRotate, true);
    enable(A::actSymmetry, true);
    for (TAction a : kWindowCommands) enable(a, true);
    for (TAction a : kCreation) enable(a, true);
    enable(A::actAutoShow, true);
    enable(A::actDoMovesColoring, s.NetWindow);
    if (!s.NetWindow) check(A::actDoMovesColoring, false);
    enable(A::actGoToMoveNumber, s.RootHasChild);
    for (TAction a : kBackward) enable(a, s.MoveNumber > 0);
    for (TAction a : kForward) enable(a, s.CurrentHasChild);
    enable(A::actTenuki, s.TenukiAllowed || s.NetWindow);
    enable(A::actInvert, s.NetWindow && s.NetAllowsInversion);
    check(A::actAutoShow, s.AutoShowActive);
    enable(A::actShowLettersOnBoard, true);
    check(A::actShowLettersOnBoard, s.ShowLetters);
    enable(A::actShowSymmetricLetters, true);
    check(A::actShowSymmetricLetters, s.SymmetricLetters);
    enable(A::actReadOnly, true);
    check(A::actReadOnly, !s.Editable);
    const bool e = s.Editable && s.NetWindow;
    enable(A::actClearModifiers, e);
    for (TAction a : kStoneActions) enable(a, e);
    enable(A::actStones, e);
    enable(A::actShadowBoard, s.ShadowAllowed);
    check(A::actShadowBoard, s.ShadowAllowed && s.ShadowBoard);
    if (!at(A::actShadowBoard).Checked && s.EditMode >= 1 && s.EditMode <= 5)
      check(kStoneActions[s.EditMode - 1], true);
    if (s.NetWindow) check(A::actDoMovesColoring, s.MovesColouring);
  } else {
    auto off = [&](TAction a) {
      enable(a, false);
      check(a, false);
    };
    for (TAction a : kRotations) off(a);
    for (TAction a : kMirrors) off(a);
    off(A::actRotate);
    off(A::actSymmetry);
    for (TAction a : kBackward) off(a);
    for (TAction a : kForward) off(a);
    for (TAction a : {A::actInvert, A::actGoToMoveNumber, A::actTenuki, A::actAutoShow}) off(a);
    for (TAction a : kWindowCommands) enable(a, anyWindow);
    for (TAction a : kCreation) off(a);
    for (TAction a : {A::actShowLettersOnBoard, A::actShowSymmetricLetters, A::actDoMovesColoring,
                      A::actStones, A::actClearModifiers, A::actShadowBoard, A::actReadOnly})
      off(a);
    for (TAction a : kStoneActions) off(a);
  }

  // Commands of parts not built yet stay disabled whatever the window.
  for (const TActionRow& row : kTable)
    if (!row.Built) at(row.Action).Enabled = false;
  return st;
}

void TControlPanel::UpdateActions() {
  TPanelSnapshot snapshot;
  if (target_ != nullptr) {
    snapshot = target_->Snapshot();
    TBoardForm* active = target_->ActiveBoard();
    for (TBoardForm* form : target_->BoardWindows()) form->AutoShowPaused = form != active;
  }
  states_ = ComputeActionStates(snapshot);
  states_[static_cast<std::size_t>(A::actAlwaysOnTop)].Checked = alwaysOnTop_;
  for (const TToolbarDef& bar : Toolbars())
    if (bar.ShowItem)
      states_[static_cast<std::size_t>(*bar.ShowItem)].Checked = host_.ToolbarVisible(bar.Name);
  states_[static_cast<std::size_t>(A::actStatusBarItem)].Checked = host_.Heights().StatusBarVisible;
  host_.ShowActionStates(states_);
}

void TControlPanel::SetAlwaysOnTop(bool on) {
  alwaysOnTop_ = on;
  host_.SetAlwaysOnTop(on);
  states_[static_cast<std::size_t>(A::actAlwaysOnTop)].Checked = on;
  host_.ShowActionStates(states_);
}

void TControlPanel::SetEditMode(TBoardForm& form, std::uint8_t mode) {
  if (!form.Editable) return;
  form.EditMode = mode;
  form.Board().ShadowBoard = false;
  UpdateActions();
}

void TControlPanel::AutoShow(TBoardForm& form) {
  if (form.AutoShowActive()) {
    form.SetAutoShow(false);
  } else if (const auto interval = host_.AskAutoShowInterval(form.AutoShowInterval())) {
    form.SetAutoShowInterval(*interval);
    form.SetAutoShow(true);
  }
  UpdateActions();
}

void TControlPanel::GoToMoveNumber(TBoardForm& form) {
  if (form.Root().FirstChild == nullptr) return;
  const bool net = target_->Snapshot().NetWindow;
  const int m = form.MoveNumber();
  const int last = LastMoveNumber(form.Current(), m, net);
  const auto chosen = host_.AskMoveNumber(std::max(last, 1), m);
  if (!chosen || *chosen == m) return;
  if (*chosen < m)
    form.Back(m - *chosen);
  else
    form.Forward(*chosen - m);
  form.Refresh();
  UpdateActions();
}

void TControlPanel::ToggleToolbar(TControlID toolbar) {
  host_.SetToolbarVisible(toolbar, !host_.ToolbarVisible(toolbar));
  UpdateActions();
}

void TControlPanel::ToggleStatusBar() {
  if (host_.Heights().StatusBarVisible) {
    host_.SetStatusBarVisible(false);
    Relayout(false);
  } else {
    Relayout(true);
    host_.SetStatusBarVisible(true);
  }
  UpdateActions();
}

void TControlPanel::Execute(TAction a) {
  const TActionRow& row = ActionRow(a);
  if (!row.Built) return;
  if (const TToolbarDef* bar = ToolbarOfItem(a)) return ToggleToolbar(bar->Name);
  switch (a) {
    case A::actExit:
      return host_.CloseProgram();
    case A::actAlwaysOnTop:
      return SetAlwaysOnTop(!alwaysOnTop_);
    case A::actAbout:
      return host_.ShowAbout();
    case A::actStatusBarItem:
      return ToggleStatusBar();
    case A::actToolbars:
      return UpdateActions();
    case A::actSaveInterfaceLanguageStrings:
      return host_.SaveInterfaceLanguage();
    case A::actLoadInterfaceLanguageStrings:
      return host_.LoadInterfaceLanguage();
    default:
      break;
  }
  if (target_ == nullptr || row.Kind == K::Submenu) return;

  switch (a) {
    case A::actImportJoseki:
      return target_->ImportJoseki();
    case A::actSaveBase:
      return target_->SaveBase();
    case A::actSound:
      target_->SetSoundOn(!target_->Snapshot().SoundOn);
      return UpdateActions();
    case A::actJoseki:
      return target_->OpenJoseki();
    case A::actDuplicateBoard:
      return target_->DuplicateBoard();
    case A::actCreateTestBoard:
    case A::actCreateGameBoard:
      return target_->CreateTestBoard(a == A::actCreateTestBoard);
    case A::actSwitchWindow:
      return target_->SwitchWindow();
    case A::actClose:
      return target_->CloseActiveWindow();
    case A::actCloseAll:
      return target_->CloseAllWindows();
    default:
      break;
  }

  TBoardForm* form = target_->ActiveBoard();
  if (form == nullptr) {
    // A game list window answers the lock and the copy.
    const TPanelSnapshot s = target_->Snapshot();
    if (s.Active != TPanelSnapshot::TWindowKind::GameList) return;
    if (a == A::actLockWindow) {
      target_->SetGameListLocked(!s.Locked);
      UpdateActions();
    } else if (a == A::actCopy) {
      host_.CopyText(target_->SelectedGamesText());
    }
    return;
  }

  if (const int code = SymmetryCodeOf(a); code != 0) return form->ApplySymmetryCode(code);
  if (const int key = NavigationKeyOf(a); key != 0) {
    form->KeyNavigate(key);
    return UpdateActions();
  }
  for (std::uint8_t mode = 1; mode <= 5; ++mode)
    if (a == kStoneActions[mode - 1]) return SetEditMode(*form, mode);

  switch (a) {
    case A::actReadOnly: {
      const bool editable = !form->Editable;
      form->Editable = editable;
      form->CommentsEditable = editable;
      target_->ShowNode(*form);
      form->Board().RedrawAll();
      form->Refresh();
      return UpdateActions();
    }
    case A::actCopy:
      return host_.CopyBoardPicture(*form, target_->ClipboardProperties());
    case A::actShadowBoard:
      if (form->ShadowAllowed) {
        form->Board().ShadowBoard = !form->Board().ShadowBoard;
        UpdateActions();
      }
      return;
    case A::actClearModifiers:
      if (form->Editable) {
        form->ClearModifiers();
        form->Board().ShadowBoard = false;
        UpdateActions();
      }
      return;
    case A::actInvert:
      form->InvertColours();
      return UpdateActions();
    case A::actGoToMoveNumber:
      return GoToMoveNumber(*form);
    case A::actTenuki:
      form->KeyLetter(' ');
      return UpdateActions();
    case A::actAutoShow:
      return AutoShow(*form);
    case A::actLockWindow:
      form->Locked = !form->Locked;
      return UpdateActions();
    case A::actShowLettersOnBoard:
      form->Board().ShowLetters = !form->Board().ShowLetters;
      form->Board().RedrawAll();
      form->Refresh();
      return UpdateActions();
    case A::actShowSymmetricLetters:
      form->SetSymmetricLetters(!form->SymmetricLetters());
      return UpdateActions();
    case A::actDoMovesColoring:
      if (target_->Snapshot().NetWindow) {
        target_->SetMovesColouring(!target_->Snapshot().MovesColouring);
        UpdateActions();
      }
      return;
    default:
      return;
  }
}

void TControlPanel::KeyPress(char key) {
  if (target_ == nullptr) return;
  if (TBoardForm* form = target_->ActiveBoard()) {
    form->KeyLetter(key);
    UpdateActions();
  }
}

std::vector<TWindowItem> TControlPanel::WindowMenuItems() {
  return target_ != nullptr ? target_->WindowList() : std::vector<TWindowItem>{};
}

void TControlPanel::ChooseWindow(const void* window) {
  if (target_ != nullptr) target_->ActivateWindow(window);
}

int TControlPanel::WantedClientHeight(const TPanelHeights& h, bool statusBarToShow) const {
  const int rest = RestUsed ? RestHeight : 0;
  const int fixed = h.Dock + (h.StatusBarVisible || statusBarToShow ? h.StatusBar : 0);
  return rest + fixed;
}

void TControlPanel::Relayout(bool statusBarToShow) {
  relayouting_ = true;
  const int wanted = WantedClientHeight(host_.Heights(), statusBarToShow);
  if (host_.ClientHeight() != wanted) host_.SetClientHeight(wanted);
  relayouting_ = false;
}

void TControlPanel::ClientResized() {
  if (relayouting_ || !RestUsed) return;
  const TPanelHeights h = host_.Heights();
  RestHeight = std::max(host_.ClientHeight() - h.Dock - (h.StatusBarVisible ? h.StatusBar : 0), 0);
}

void TControlPanel::DockResized() {
  const int dock = host_.Heights().Dock;
  if (dock == lastDockHeight_) return;
  lastDockHeight_ = dock;
  Relayout(false);
}

std::string GameListText(const std::vector<std::vector<std::string>>& games) {
  std::vector<std::size_t> widths;
  for (const auto& game : games) {
    if (widths.size() < game.size()) widths.resize(game.size(), 0);
    for (std::size_t i = 0; i < game.size(); ++i) widths[i] = std::max(widths[i], game[i].size());
  }
  std::string text;
  for (const auto& game : games) {
    for (std::size_t i = 0; i < game.size(); ++i) {
      text += ' ';
      text += game[i];
      text.append(widths[i] - game[i].size(), ' ');
    }
    text += '\n';
  }
  return text;
}

}  // namespace kessaro
