/*
 * Describes every action once, in a compile-time table indexed by the action's enumeration value,
 * and builds the menus and toolbars as lists of those actions, kept in function-local statics.
 * Captions and hints come from the interface strings and fall back to the table's built-in texts.
 * TControlPanel collects each action's state from the panel itself, the workspace and the active
 * window, copies it into states_ and hands it to the host. It runs a triggered action through the
 * same three parties in the opposite order and refreshes the states afterwards. It also keeps the
 * panes area at RestHeight while the dock and status bar change height, using the host's reported
 * heights.
 */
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
  // Action, text, caption, hint, shortcut, image, kind, board key
  {A::actImportJoseki, actImportJoseki, "Import Joseki", "", "", kNoImage, K::Command, false},
  {A::actSaveBase, actSaveBase, "Save Base", "", "", 6, K::Command, false},
  {A::actPageSetup, actPageSetup, "Page Setup...", "Page Setup|Page Setup", "", kNoImage, K::Command, false},
  {A::actPrintPreview, actPrintPreview, "Print Preview...", "Print Preview|Print Preview", "", 44, K::Command, false},
  {A::actPrint, actPrint, "Print...", "Print|Print", "Ctrl+P", 43, K::Command, false},
  {A::actPrintSilent, actPrintSilent, "Print", "Print|Print", "", 43, K::Command, false},
  {A::actSound, actSound, "Sound", "Sound|Switch sound (on, off).", "", 35, K::Command, false},
  {A::actOptions, actOptions, "Options...", "", "", kNoImage, K::Command, false},
  {A::actExit, actExit, "Exit", "Exit", "Ctrl+Q", kNoImage, K::Command, false},
  {A::actJoseki, actJoseki, "Joseki", "", "Ctrl+J", kNoImage, K::Command, false},
  {A::actReadOnly, actReadOnly, "Read Only", "", "", kNoImage, K::Check, false},
  {A::actCopy, actCopy, "Copy", "", "Ctrl+C", kNoImage, K::Command, false},
  {A::actAddBlackStone, actAddBlackStone, "Add Black Stone", "Add Black Stone|Add black stone.", "", 9, K::Check, false},
  {A::actAddWhiteStone, actAddWhiteStone, "Add White Stone", "Add Wihte Stone|Add white stone.", "", 10, K::Check, false},
  {A::actAddBlackWhiteStone, actAddBlackWhiteStone, "Add Black White Stone", "Add Black/White Stones|Add sequentially black, white... stones.", "", 40, K::Check, false},
  {A::actAddWhiteBlackStone, actAddWhiteBlackStone, "Add White Black Stone", "Add White/Black Stones|Add sequentially white, black... stones.", "", 41, K::Check, false},
  {A::actRemoveStone, actRemoveStone, "Remove Stone", "Remove Stone|Remove stone.", "", 11, K::Check, false},
  {A::actShadowBoard, actShadowBoard, "Shadow Board Part", "Excluding Zones Mode|Excluding parts of the board mode for search pattern.", "", 39, K::Check, false},
  {A::actClearModifiers, actClearModifiers, "Clear", "Clear Position|Clear position.", "", kNoImage, K::Command, false},
  {A::actInvert, actInvert, "Invert", "Inverse|Change stones color to alternative", "Ctrl+Alt+I", kNoImage, K::Check, false},
  {A::act90Degrees, act90Degrees, "90 degrees", "Rotate 90 degrees|Rotate board on 90 degrees clockwise.", "Ctrl+R", 30, K::Command, false},
  {A::act180Degrees, act180Degrees, "180 degrees", "Rotate 180 degrees|Rotate board on 180 degrees.", "", 32, K::Command, false},
  {A::act270Degrees, act270Degrees, "270 degrees", "Rotate 270 degrees|Rotate board on 90 degrees counter-clockwise.", "", 31, K::Command, false},
  {A::actHorizontal, actHorizontal, "Horizontal", "Horizontal Symmetry|Change board position with horizontal symmetry.", "Ctrl+H", 29, K::Command, false},
  {A::actVertical, actVertical, "Vertical", "Vertical Symmetry|Change board position with vertical symmetry.", "Ctrl+V", 28, K::Command, false},
  {A::actDiagonal1, actDiagonal1, "Diagonal \\", "Diagonal (left to right) Symmetry|Change board position with diagonal (from top left to bottom right) symmetry.", "Ctrl+\\", 27, K::Command, false},
  {A::actDiagonal7, actDiagonal7, "Diagonal /", "Diagonal (right to left) Symmetry|Change board position with diagonal (from top right to bottom left) symmetry.", "Ctrl+Num+/", 26, K::Command, false},
  {A::actAlwaysOnTop, actAlwaysOnTop, "Always On Top", "", "", kNoImage, K::Check, false},
  {A::actBegin, actBegin, "First Move", "First Move|Go to the first move.", "Home", 4, K::Command, true},
  {A::actBack10Moves, actBack10Moves, "10 Moves Back", "10 Moves Back|Go 10 moves back.", "Left", 0, K::Command, true},
  {A::actPriorNode, actPriorNode, "Prior Node", "Previous node|Go to previous Node.", "PgUp", kNoImage, K::Command, true},
  {A::actBack, actBack, "Previous Move", "Previous Move|Go to the previous move.", "Up", 2, K::Command, true},
  {A::actNext, actNext, "Next Move", "Next Move|Go to the next move.", "Down", 3, K::Command, true},
  {A::actNextNode, actNextNode, "Next Node", "Next Node|Go to next Node.", "PgDown", kNoImage, K::Command, true},
  {A::actNext10Moves, actNext10Moves, "10 Moves Forward", "10 Moves Forward|Go 10 moves forward.", "Right", 1, K::Command, true},
  {A::actEnd, actEnd, "Last Move", "Last Move|Go to the last move.", "End", 5, K::Command, true},
  {A::actGoToMoveNumber, actGoToMoveNumber, "Go to move number", "To Move #|Go to move with the specified move number.", "Ctrl+G", 14, K::Command, false},
  {A::actTenuki, actTenuki, "Tenuki (Pass)", "Tenuki|Make tenuki (no move, pass).", "Space", kNoImage, K::Command, true},
  {A::actAutoShow, actAutoShow, "Auto Show", "Auto Show Mode|Enable (disable) auto show moves mode.", "Ctrl+U", 15, K::Check, false},
  {A::actDuplicateBoard, actDuplicateBoard, "Duplicate Board", "Duplicate|Create copy of the active board.", "Ctrl+D", 12, K::Command, false},
  {A::actCreateTestBoard, actCreateTestBoard, "Create Test Board", "Test Board|Create test board for the active one.", "Ctrl+T", 13, K::Command, false},
  {A::actCreateGameBoard, actCreateGameBoard, "Create Game Board", "", "", kNoImage, K::Command, false},
  {A::actSwitchWindow, actSwitchWindow, "Next Window", "", "Tab", kNoImage, K::Command, true},
  {A::actClose, actClose, "Close Active Window", "Close active window.", "Esc", kNoImage, K::Command, true},
  {A::actCloseAll, actCloseAll, "Close All Windows", "Close all windows.", "", kNoImage, K::Command, false},
  {A::actLockWindow, actLockWindow, "Lock Window", "Lock (Unlock) Window|Lock (unlock) window from close.", "", 37, K::Command, false},
  {A::actShowLettersOnBoard, actShowLettersOnBoard, "Show letters on board", "Show letters|Show (hide) letter hints for the next move on the board.", "", 24, K::Check, false},
  {A::actShowSymmetricLetters, actShowSymmetricLetters, "Show symmetric letters", "Show all letters|Show (hide) all (include symmetrical) letter hints for the next move on the board.", "", 25, K::Check, false},
  {A::actDoMovesColoring, actDoMovesColoring, "Do Moves Coloring", "Color letters|Show letters with different colors depend on rating.", "", 21, K::Check, false},
  {A::actContents, actContents, "Contents", "", "F1", kNoImage, K::Command, false},
  {A::actAbout, actAbout, "About...", "", "", kNoImage, K::Command, false},
  {A::actSaveInterfaceLanguageStrings, actSaveInterfaceLanguageStrings, "Save Interface Language Strings", "", "Ctrl+Alt+K", kNoImage, K::Command, false},
  {A::actLoadInterfaceLanguageStrings, actLoadInterfaceLanguageStrings, "Load Interface Language Strings", "", "Ctrl+Alt+L", kNoImage, K::Command, false},
  {A::actStandardItem, actStandardItem, "Standard", "", "", kNoImage, K::Check, false},
  {A::actNavigationItem, actNavigationItem, "Navigation", "", "", kNoImage, K::Check, false},
  {A::actSymmetryItem, actSymmetryItem, "Symmetry", "", "", kNoImage, K::Check, false},
  {A::actEditItem, actEditItem, "Edit", "", "", kNoImage, K::Check, false},
  {A::actBoardOptionsItem, actBoardOptionsItem, "Board Options", "", "", kNoImage, K::Check, false},
  {A::actWindowItem, actWindowItem, "Window", "", "", kNoImage, K::Check, false},
  {A::actStatusBarItem, actStatusBarItem, "Status Bar", "", "", kNoImage, K::Check, false},
  {A::actNewGameBoard, actNewGameBoard, "Game Board", "", "", kNoImage, K::Command, false},
  {A::actNewTestBoard, actNewTestBoard, "Test Board", "", "", kNoImage, K::Command, false},
  {A::actFile, actFile, "&File", "", "", kNoImage, K::Submenu, false},
  {A::actGoBase, actGoBase, "&Go Base", "", "", kNoImage, K::Submenu, false},
  {A::actEdit, actEdit, "&Edit", "", "", kNoImage, K::Submenu, false},
  {A::actView, actView, "&View", "", "", kNoImage, K::Submenu, false},
  {A::actNavigate, actNavigate, "&Navigate", "", "", kNoImage, K::Submenu, false},
  {A::actWindow, actWindow, "&Window", "", "", kNoImage, K::Submenu, false},
  {A::actHelp, actHelp, "&Help", "", "", kNoImage, K::Submenu, false},
  {A::actRotate, actRotate, "Rotate", "", "", kNoImage, K::Submenu, false},
  {A::actSymmetry, actSymmetry, "Symmetry", "", "", kNoImage, K::Submenu, false},
  {A::actStones, actStones, "Stones", "", "", kNoImage, K::Submenu, false},
  {A::actNew, actNew, "New", "", "", kNoImage, K::Submenu, false},
  {A::actPreferences, actPreferences, "Preferences", "", "", kNoImage, K::Submenu, false},
  {A::actToolbars, actToolbars, "Toolbars", "", "", kNoImage, K::Submenu, false},
  // Has no items and nobody answers it: shown disabled.
  {A::actLanguage, actLanguage, "Language", "", "", kNoImage, K::Submenu, false},
  {A::actGamesList, actGamesList, "Games List", "", "Ctrl+L", kNoImage, K::Command, false},
  {A::actGamesAtPosition, actGamesAtPosition, "Games at This Position", "", "Ctrl+Alt+G", kNoImage, K::Command, false},
  {A::actExportPdf, actExportPdf, "Export PDF...", "Export PDF|Write what Print would print into a PDF file.", "", kNoImage, K::Command, false},
  {A::actDrill, actDrill, "Drill", "", "Ctrl+Alt+D", kNoImage, K::Command, false},
  {A::actDrillFromHere, actDrillFromHere, "Drill from Here", "", "Ctrl+Shift+D", kNoImage, K::Command, false},
}};
// clang-format on

#define KESSARO_ACTION_NAME(name) #name,
// The X-macro turns each enumerator into its own name as a string, so kActionNames[i] is the name
// of the action with value i, as long as KESSARO_ACTIONS lists them in enumeration order.
constexpr const char* kActionNames[] = {KESSARO_ACTIONS(KESSARO_ACTION_NAME)};
#undef KESSARO_ACTION_NAME

// The table must not be reordered, because ActionRow looks a row up by plain indexing. The
// static_assert below evaluates this check at compile time, so a missing, extra or swapped row
// fails the build. For example, kTable[3] must be actPrintPreview.
constexpr bool TableInOrder() {
  for (int i = 0; i < kActionCount; ++i)
    if (static_cast<int>(kTable[static_cast<std::size_t>(i)].Action) != i) return false;
  return true;
}
static_assert(TableInOrder(), "one row per action, in enumeration order");

// Shorthand for a plain menu or toolbar item.
TActionEntry I(TAction a) {
  return {TActionEntry::Item, a};
}
// Only Kind marks this entry as a separator. The action is the same filler value the field
// defaults to.
const TActionEntry kSep{TActionEntry::Separator, A::actFile};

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

// Indexes the name array without a range check, so the action must be a real enumerator.
const char* ActionName(TAction action) {
  return kActionNames[static_cast<std::size_t>(action)];
}

// Exact, case-sensitive comparison against every name in order. For example, "actJoseki" returns
// the action with value 9, while "ActJoseki" or "" returns nullopt.
std::optional<TAction> FindAction(std::string_view name) {
  for (int i = 0; i < kActionCount; ++i)
    if (name == kActionNames[i]) return static_cast<TAction>(i);
  return std::nullopt;
}

// Only rows flagged BoardKey are searched. Asking for "Ctrl+G" gives nullopt even though
// actGoToMoveNumber has that shortcut, and "PgDown" (not "PgDn") finds actNextNode. Every flagged
// row has a non-empty shortcut, so "" finds nothing.
std::optional<TAction> BoardKeyAction(std::string_view key) {
  for (const TActionRow& row : kTable)
    if (row.BoardKey && key == row.Shortcut) return row.Action;
  return std::nullopt;
}

// An empty interface string counts as not translated and falls back to the built-in caption.
std::string ActionCaption(TAction action, const TStringsHolder& strings) {
  const TActionRow& row = ActionRow(action);
  const std::string& text = strings.Caption(row.Text);
  return text.empty() ? row.Caption : text;
}

// Returns the whole "short|long" text; ShortHint and LongHint split it.
std::string ActionHint(TAction action, const TStringsHolder& strings) {
  const TActionRow& row = ActionRow(action);
  const std::string& text = strings.Hint(row.Text);
  return text.empty() ? row.Hint : text;
}

// When there is no bar, find returns npos and substr keeps the whole text. For example,
// "Print|Print" gives "Print" and "" gives "".
std::string ShortHint(std::string_view hint) {
  return std::string(hint.substr(0, hint.find('|')));
}

// Only the first bar splits the text; any later bar stays in the long part. For example,
// "Sound|Switch sound (on, off)." gives "Switch sound (on, off).".
std::string LongHint(std::string_view hint) {
  const std::size_t bar = hint.find('|');
  return std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
}

const std::vector<TAction>& MainMenu() {
  static const std::vector<TAction> bar = {A::actFile,     A::actGoBase, A::actEdit, A::actView,
                                           A::actNavigate, A::actWindow, A::actHelp};
  return bar;
}

// Each submenu action appears at most once as a menu here. Language has an empty list, and actNew
// has no entry, so MenuOf(actNew) is null. The WindowGroup entry in the Window menu marks where
// the list from WindowMenuItems goes.
const std::vector<TMenuDef>& Menus() {
  static const std::vector<TMenuDef> menus = {
      {A::actFile,
       {I(A::actImportJoseki), I(A::actSaveBase), kSep, I(A::actPageSetup), I(A::actPrintPreview),
        I(A::actPrint), I(A::actExportPdf), kSep, I(A::actPreferences), I(A::actLanguage), kSep,
        I(A::actExit)}},
      {A::actPreferences, {I(A::actSound), I(A::actOptions)}},
      {A::actLanguage, {}},
      {A::actGoBase,
       {I(A::actJoseki), I(A::actGamesList), I(A::actGamesAtPosition), kSep, I(A::actDrill),
        I(A::actDrillFromHere)}},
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

// Linear search by submenu action; returns the address of an element of the static vector, which
// stays valid for the program's life.
const TMenuDef* MenuOf(TAction submenu) {
  for (const TMenuDef& menu : Menus())
    if (menu.Submenu == submenu) return &menu;
  return nullptr;
}

// Each definition gives name, caption, dock row, fixed flag, View > Toolbars item and entries.
// Only the menu bar (row 0) is fixed and has neither a show item nor entries. The other six share
// rows 1 to 3, two per row.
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

void TControlPanel::UpdateActions() {
  // Asked in reverse order, each answer overwriting the one before: the active window has the
  // last word, then the workspace, then the panel.
  TActionAnswers answers{};
  AnswerOwnStates(answers);
  if (target_ != nullptr) {
    target_->AnswerStates(answers);
    if (const TCommandTarget* window = target_->ActiveCommands()) window->AnswerStates(answers);
    // With no board window active, active is null and every board window's auto show is paused.
    TBoardForm* active = target_->ActiveBoard();
    for (TBoardForm* form : target_->BoardWindows()) form->AutoShowPaused = form != active;
  }
  // Walks the table rather than the answers so every action gets a state. An action nobody
  // answered gets a default-constructed TActionState.
  for (const TActionRow& row : kTable) {
    const std::size_t i = static_cast<std::size_t>(row.Action);
    states_[i] = answers[i].value_or(TActionState{});
    // An answer only needs to set Image to override the picture; leaving kNoImage keeps the
    // table's image.
    if (states_[i].Image == kNoImage) states_[i].Image = row.Image;
  }
  host_.ShowActionStates(states_);
}

// Patches just this action's check and shows the states at once, without asking the workspace or
// windows again.
void TControlPanel::SetAlwaysOnTop(bool on) {
  alwaysOnTop_ = on;
  host_.SetAlwaysOnTop(on);
  states_[static_cast<std::size_t>(A::actAlwaysOnTop)].Checked = on;
  host_.ShowActionStates(states_);
}

// The order differs by direction because Relayout reads the host's current visibility. On hiding,
// the bar is hidden first so Relayout(false) no longer counts it. On showing, Relayout(true)
// counts the bar before it becomes visible, so the client area grows first and the panes area
// keeps RestHeight.
void TControlPanel::ToggleStatusBar() {
  if (host_.Heights().StatusBarVisible) {
    host_.SetStatusBarVisible(false);
    Relayout(false);
  } else {
    Relayout(true);
    host_.SetStatusBarVisible(true);
  }
}

// Runs first in UpdateActions, so the workspace and the active window can still override any of
// these answers. Each toolbar item's check mirrors the host's current visibility of that toolbar.
void TControlPanel::AnswerOwnStates(TActionAnswers& answers) const {
  for (const TToolbarDef& bar : Toolbars())
    if (bar.ShowItem)
      Answer(answers, *bar.ShowItem) = EnabledIf(true, host_.ToolbarVisible(bar.Name));
  Answer(answers, A::actAlwaysOnTop) = EnabledIf(true, alwaysOnTop_);
  Answer(answers, A::actStatusBarItem) = EnabledIf(true, host_.Heights().StatusBarVisible);
  // Menus whose items answer for themselves; Rotate, Symmetry and Stones are the board
  // windows', Language has no items.
  for (const TAction a :
       {A::actExit, A::actAbout, A::actSaveInterfaceLanguageStrings,
        A::actLoadInterfaceLanguageStrings, A::actFile, A::actGoBase, A::actEdit, A::actView,
        A::actNavigate, A::actWindow, A::actHelp, A::actNew, A::actPreferences, A::actToolbars})
    Answer(answers, a) = EnabledIf(true);
}

// Toolbar show items are checked before the switch, so they need no case of their own. Returns
// false only for actions this panel does not handle, and Execute then skips the refresh.
bool TControlPanel::ExecuteOwn(TAction a) {
  if (const TToolbarDef* bar = ToolbarOfItem(a)) {
    host_.SetToolbarVisible(bar->Name, !host_.ToolbarVisible(bar->Name));
    return true;
  }
  switch (a) {
    case A::actExit:
      host_.CloseProgram();
      return true;
    case A::actAlwaysOnTop:
      SetAlwaysOnTop(!alwaysOnTop_);
      return true;
    case A::actAbout:
      host_.ShowAbout();
      return true;
    case A::actStatusBarItem:
      ToggleStatusBar();
      return true;
    case A::actSaveInterfaceLanguageStrings:
      host_.SaveInterfaceLanguage();
      return true;
    case A::actLoadInterfaceLanguageStrings:
      host_.LoadInterfaceLanguage();
      return true;
    default:
      return ActionRow(a).Kind == K::Submenu;  // Toolbars refreshes the checks
  }
}

// The active window is asked first, then the workspace, then the panel, and the first one that
// returns true ends the chain. With no target, only the panel's own commands can run.
void TControlPanel::Execute(TAction a) {
  bool done = false;
  if (target_ != nullptr) {
    if (TCommandTarget* window = target_->ActiveCommands()) done = window->Execute(a, host_);
    if (!done) done = target_->Execute(a, host_);
  }
  if (!done) done = ExecuteOwn(a);
  // Exit and About leave the states as they are; every other command may have changed them.
  if (done && a != A::actExit && a != A::actAbout) UpdateActions();
}

// Without a workspace or an active board window the key is dropped and the states are not
// refreshed.
void TControlPanel::KeyPress(char key) {
  if (target_ == nullptr) return;
  if (TBoardForm* form = target_->ActiveBoard()) {
    form->KeyLetter(key);
    UpdateActions();
  }
}

// Empty while the workspace does not exist.
std::vector<TWindowItem> TControlPanel::WindowMenuItems() {
  return target_ != nullptr ? target_->WindowItems() : std::vector<TWindowItem>{};
}

// The pointer only identifies the window; the workspace decides whether it is still open.
void TControlPanel::ChooseWindow(const void* window) {
  if (target_ != nullptr) target_->ChooseWindowItem(window);
}

// For example, with the null host's heights {60, 20, visible} and RestHeight 400, the result is
// 400 + 60 + 20 = 480. With RestUsed false it is 80, and with the bar hidden and not about to show
// it is 460.
int TControlPanel::WantedClientHeight(const TPanelHeights& h, bool statusBarToShow) const {
  const int rest = RestUsed ? RestHeight : 0;
  const int fixed = h.Dock + (h.StatusBarVisible || statusBarToShow ? h.StatusBar : 0);
  return rest + fixed;
}

// Setting the client height can report a resize back through ClientResized. The flag makes that
// call return early so it does not overwrite RestHeight with an in-between height. The host is
// only asked to resize when the height actually differs.
void TControlPanel::Relayout(bool statusBarToShow) {
  relayouting_ = true;
  const int wanted = WantedClientHeight(host_.Heights(), statusBarToShow);
  if (host_.ClientHeight() != wanted) host_.SetClientHeight(wanted);
  relayouting_ = false;
}

// The reverse of WantedClientHeight: whatever the dock and a visible status bar do not take
// becomes the panes area's height, clamped at zero. For example, a client height of 500 with dock
// 60 and bar 20 gives RestHeight 420, and a client height of 50 gives 0.
void TControlPanel::ClientResized() {
  if (relayouting_ || !RestUsed) return;
  const TPanelHeights h = host_.Heights();
  RestHeight = std::max(host_.ClientHeight() - h.Dock - (h.StatusBarVisible ? h.StatusBar : 0), 0);
}

// lastDockHeight_ starts at -1, so the first report, for any height of zero or more, always
// relayouts. Repeated reports of the same height do nothing.
void TControlPanel::DockResized() {
  const int dock = host_.Heights().Dock;
  if (dock == lastDockHeight_) return;
  lastDockHeight_ = dock;
  Relayout(false);
}

// The first pass finds each column's widest field over all games; rows may have different lengths,
// so widths grows to the longest row. Widths are counted in bytes, so UTF-8 text with multibyte
// characters pads by bytes. An empty list gives "".
std::string GameListText(const std::vector<std::vector<std::string>>& games) {
  std::vector<std::size_t> widths;
  for (const auto& game : games) {
    if (widths.size() < game.size()) widths.resize(game.size(), 0);
    for (std::size_t i = 0; i < game.size(); ++i) widths[i] = std::max(widths[i], game[i].size());
  }
  std::string text;
  for (const auto& game : games) {
    // Every field, including the last, is padded. For example, games {{"ab","c"},{"x"}} give
    // widths {2,1} and the lines " ab c\n" and " x \n", the second with one trailing space.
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
