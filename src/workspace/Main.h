#pragma once
// The control panel's logic: the action table (every command of the program with its caption,
// hint, shortcut, image and its places in the menus and toolbars), the enabling rules as a pure
// function of the active window's state, the dispatch of each action to the workspace or the
// active board window, and the panel's layout arithmetic. The Qt main window builds its menus
// and toolbars from the table and implements TControlPanelHost; the workspace implements
// TControlPanelTarget.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strings/StringsHolder.h"

namespace kessaro {

class TBoardForm;
class TBoardProperties;

// clang-format off
// Every action of the control panel, in table order. The submenu actions (actFile ... actLanguage)
// stand for the menus that hold the other actions.
#define KESSARO_ACTIONS(X)                                                                     \
  X(actImportJoseki) X(actSaveBase) X(actPageSetup) X(actPrintPreview) X(actPrint)            \
  X(actPrintSilent) X(actSound) X(actOptions) X(actExit) X(actJoseki) X(actReadOnly)          \
  X(actCopy) X(actAddBlackStone) X(actAddWhiteStone) X(actAddBlackWhiteStone)                 \
  X(actAddWhiteBlackStone) X(actRemoveStone) X(actShadowBoard) X(actClearModifiers)           \
  X(actInvert) X(act90Degrees) X(act180Degrees) X(act270Degrees) X(actHorizontal)             \
  X(actVertical) X(actDiagonal1) X(actDiagonal7) X(actAlwaysOnTop) X(actBegin)                \
  X(actBack10Moves) X(actPriorNode) X(actBack) X(actNext) X(actNextNode) X(actNext10Moves)    \
  X(actEnd) X(actGoToMoveNumber) X(actTenuki) X(actAutoShow) X(actDuplicateBoard)             \
  X(actCreateTestBoard) X(actCreateGameBoard) X(actSwitchWindow) X(actClose) X(actCloseAll)   \
  X(actLockWindow) X(actShowLettersOnBoard) X(actShowSymmetricLetters) X(actDoMovesColoring)  \
  X(actContents) X(actAbout) X(actSaveInterfaceLanguageStrings)                               \
  X(actLoadInterfaceLanguageStrings) X(actStandardItem) X(actNavigationItem)                  \
  X(actSymmetryItem) X(actEditItem) X(actBoardOptionsItem) X(actWindowItem)                   \
  X(actStatusBarItem) X(actNewGameBoard) X(actNewTestBoard)                                   \
  X(actFile) X(actGoBase) X(actEdit) X(actView) X(actNavigate) X(actWindow) X(actHelp)        \
  X(actRotate) X(actSymmetry) X(actStones) X(actNew) X(actPreferences) X(actToolbars)         \
  X(actLanguage)
// clang-format on

#define KESSARO_ACTION_VALUE(name) name,
enum class TAction : std::uint8_t { KESSARO_ACTIONS(KESSARO_ACTION_VALUE) };
#undef KESSARO_ACTION_VALUE
#define KESSARO_ACTION_COUNT(name) +1
constexpr int kActionCount = 0 KESSARO_ACTIONS(KESSARO_ACTION_COUNT);
#undef KESSARO_ACTION_COUNT

constexpr int kNoImage = -1;

// What triggering an action does to its look.
enum class TActionKind : std::uint8_t {
  Command,
  Check,    // shows a check mark when its state says so
  Submenu,  // opens a menu; executing it does nothing (Toolbars refreshes its checks)
};

struct TActionRow {
  TAction Action;
  TControlID Text;       // the interface string identifier of caption and hint
  const char* Caption;   // the built-in (English) caption
  const char* Hint;      // "short|long", one text for both, or ""
  const char* Shortcut;  // portable key text ("Ctrl+J", "Ctrl+\\", "Num+/"), "" for none
  int Image;             // image index, kNoImage for none
  TActionKind Kind;
  // A plain key (arrows, Home, End, Page Up/Down, Space, Tab, Esc) that the board windows
  // answer themselves: it is shown in the menus, but typing it elsewhere in the panel leaves
  // it to the focused control.
  bool BoardKey;
  // False for the commands that come with a later part of the program (printing, options):
  // they exist and stay disabled.
  bool Built;
};

// The rows, one per TAction in enumeration order.
const std::array<TActionRow, kActionCount>& ActionTable();
inline const TActionRow& ActionRow(TAction action) {
  return ActionTable()[static_cast<std::size_t>(action)];
}
const char* ActionName(TAction action);
// The action whose name equals the text ("actJoseki"), if any.
std::optional<TAction> FindAction(std::string_view name);

// The caption and hint in force (the interface strings), or the built-in texts while no window
// registered them.
std::string ActionCaption(TAction action, const TStringsHolder& strings = Strings());
std::string ActionHint(TAction action, const TStringsHolder& strings = Strings());
// The two parts of a hint: before "|" the tool tip, after it the status bar text; a hint without
// "|" is both.
std::string ShortHint(std::string_view hint);
std::string LongHint(std::string_view hint);

// Menus and toolbars.
struct TActionEntry {
  enum TKind : std::uint8_t { Item, Separator, WindowGroup } Kind = Item;
  TAction Action = TAction::actFile;  // an Item; a submenu action opens that submenu
};
struct TMenuDef {
  TAction Submenu;
  std::vector<TActionEntry> Entries;
};
// The main menu's submenus in bar order; nested submenus are entries whose action has a menu
// of its own in Menus().
const std::vector<TAction>& MainMenu();
const std::vector<TMenuDef>& Menus();
// The entries of a submenu action; null for an action without one.
const TMenuDef* MenuOf(TAction submenu);

struct TToolbarDef {
  TControlID Name;  // tbMenu ... tbWindow: object name and caption identifier
  const char* Caption;
  int Row;
  bool Fixed;                       // full width, cannot float or move (the menu bar)
  std::optional<TAction> ShowItem;  // the View > Toolbars item that shows or hides it
  std::vector<TActionEntry> Entries;
};
const std::vector<TToolbarDef>& Toolbars();

// The state of the program that decides which actions apply: the workspace's bases, the window
// list and the active window. Fields of a net window stay at their defaults for other windows.
struct TPanelSnapshot {
  enum class TWindowKind : std::uint8_t { None, Board, GameList };

  bool HasPositionBase = false;
  bool HasJosekiNet = false;
  bool SoundOn = false;  // the click sound of the window appearance
  int WindowCount = 0;
  TWindowKind Active = TWindowKind::None;
  bool Locked = false;  // of the active window (board or game list)

  // A board window.
  bool RootHasChild = false;
  int MoveNumber = 0;
  bool CurrentHasChild = false;
  bool TenukiAllowed = false;
  bool AutoShowActive = false;
  bool ShowLetters = false;
  bool SymmetricLetters = false;
  bool Editable = false;
  bool ShadowAllowed = false;
  bool ShadowBoard = false;
  std::uint8_t EditMode = 0;

  // A net window.
  bool NetWindow = false;
  bool NetAllowsInversion = false;  // its net is open and allows colour inversion
  bool MovesColouring = false;
};

// The fields a board window knows about itself; the caller adds the workspace's and, for a net
// window, the net's fields.
void FillBoardState(const TBoardForm& form, TPanelSnapshot& snapshot);

struct TActionState {
  bool Enabled = false;
  bool Checked = false;
  int Image = kNoImage;
  friend bool operator==(const TActionState&, const TActionState&) = default;
};
using TActionStates = std::array<TActionState, kActionCount>;

// The states of every action for a snapshot (the panel's own checks, such as Always On Top and
// the toolbar items, are the panel's and stay unchecked here).
TActionStates ComputeActionStates(const TPanelSnapshot& snapshot);

// One item of the Window menu's window group.
struct TWindowItem {
  std::string Caption;  // UTF-8
  const void* Window;   // identifies the window; it may have closed when the item is chosen
};

// What the control panel asks of the workspace: its state, its windows and its operations.
class TControlPanelTarget {
 public:
  virtual ~TControlPanelTarget() = default;
  // The state for the enabling rules (FillBoardState does the board window's part).
  virtual TPanelSnapshot Snapshot() = 0;
  // The active window when it is a board window, else null.
  virtual TBoardForm* ActiveBoard() = 0;
  // Every open board window (their auto show is paused but for the active one).
  virtual std::vector<TBoardForm*> BoardWindows() = 0;
  // The board appearance clipboard pictures are drawn with.
  virtual TBoardProperties& ClipboardProperties() = 0;

  virtual void OpenJoseki() = 0;
  virtual void ImportJoseki() = 0;
  virtual void SaveBase() = 0;
  virtual void SetSoundOn(bool on) = 0;
  virtual void DuplicateBoard() = 0;
  // A test board (moves vanish when another branch is entered) or a game board.
  virtual void CreateTestBoard(bool testBoard) = 0;
  virtual void SwitchWindow() = 0;
  virtual void CloseActiveWindow() = 0;
  virtual void CloseAllWindows() = 0;
  // Shows the node the board window is at in the panes again (after Read Only changes).
  virtual void ShowNode(TBoardForm& form) = 0;
  // The active net window's move colouring.
  virtual void SetMovesColouring(bool on) = 0;
  // The active game list window's lock, and the text of its selected games (GameListText).
  virtual void SetGameListLocked(bool locked) = 0;
  virtual std::string SelectedGamesText() = 0;
  // The open windows, most recently activated first, and the activation of one of them (when
  // it is still open).
  virtual std::vector<TWindowItem> WindowList() = 0;
  virtual void ActivateWindow(const void* window) = 0;
};

// The heights that decide the panel's size: the client area holds the dock of toolbars, the
// panes area and the status bar.
struct TPanelHeights {
  int Dock = 0;
  int StatusBar = 0;
  bool StatusBarVisible = true;
};

// What the control panel's logic asks of its view.
class TControlPanelHost {
 public:
  virtual ~TControlPanelHost() = default;
  virtual void ShowActionStates(const TActionStates& states) = 0;
  // The auto show delay dialog with the current interval; the chosen interval, or none on
  // Cancel.
  virtual std::optional<unsigned> AskAutoShowInterval(unsigned currentMs) = 0;
  // The go to move number dialog; the chosen number, or none on Cancel.
  virtual std::optional<int> AskMoveNumber(int maximum, int current) = 0;
  virtual void ShowAbout() = 0;
  // The board drawn with the appearance, as a picture on the clipboard.
  virtual void CopyBoardPicture(TBoardForm& form, TBoardProperties& appearance) = 0;
  virtual void CopyText(const std::string& text) = 0;
  virtual void CloseProgram() = 0;
  virtual void SetAlwaysOnTop(bool on) = 0;
  virtual bool ToolbarVisible(TControlID toolbar) const = 0;
  virtual void SetToolbarVisible(TControlID toolbar, bool visible) = 0;
  virtual void SetStatusBarVisible(bool visible) = 0;
  // The heights of the dock and the status bar, and the client area's height.
  virtual TPanelHeights Heights() const = 0;
  virtual int ClientHeight() const = 0;
  virtual void SetClientHeight(int height) = 0;
  virtual void SaveInterfaceLanguage() = 0;
  virtual void LoadInterfaceLanguage() = 0;
};

// A panel view that shows nothing and answers every dialog with Cancel: for the
// benchmarks and tests that only look at the action states.
class TNullControlPanelHost : public TControlPanelHost {
 public:
  void ShowActionStates(const TActionStates&) override {}
  std::optional<unsigned> AskAutoShowInterval(unsigned) override { return std::nullopt; }
  std::optional<int> AskMoveNumber(int, int) override { return std::nullopt; }
  void ShowAbout() override {}
  void CopyBoardPicture(TBoardForm&, TBoardProperties&) override {}
  void CopyText(const std::string&) override {}
  void CloseProgram() override {}
  void SetAlwaysOnTop(bool) override {}
  bool ToolbarVisible(TControlID) const override { return true; }
  void SetToolbarVisible(TControlID, bool) override {}
  void SetStatusBarVisible(bool) override {}
  TPanelHeights Heights() const override { return {60, 20, true}; }
  int ClientHeight() const override { return clientHeight_; }
  void SetClientHeight(int height) override { clientHeight_ = height; }
  void SaveInterfaceLanguage() override {}
  void LoadInterfaceLanguage() override {}

 private:
  int clientHeight_ = 480;
};

class TControlPanel {
 public:
  explicit TControlPanel(TControlPanelHost& host) : host_(host) {}

  // The workspace; null until it exists (every action then finds no window).
  void SetTarget(TControlPanelTarget* target) { target_ = target; }

  // Recomputes the state of every action and shows it; pauses the auto show of every board
  // window but the active one.
  void UpdateActions();
  const TActionStates& States() const { return states_; }
  // Runs an action (the view calls it for every trigger; disabled actions are not run).
  void Execute(TAction action);
  // A character typed while the panel has the focus: the active board plays that letter.
  void KeyPress(char key);
  // The Window menu's window group, filled when the menu opens, and the choice of one.
  std::vector<TWindowItem> WindowMenuItems();
  void ChooseWindow(const void* window);

  bool AlwaysOnTop() const { return alwaysOnTop_; }
  void SetAlwaysOnTop(bool on);

  // Layout. RestHeight is the panes area's height ("Client Height Rest").
  int RestHeight = 400;
  bool RestUsed = true;
  // The client height the panel takes for these heights (the status bar counted when visible
  // or about to be shown).
  int WantedClientHeight(const TPanelHeights& heights, bool statusBarToShow = false) const;
  // Sizes the panel so that the panes area keeps RestHeight; statusBarToShow counts the status
  // bar that is about to be shown.
  void Relayout(bool statusBarToShow);
  // The user resized the panel: the panes area takes the new height. Ignored while relayouting.
  void ClientResized();
  // The dock changed its height (toolbars moved or wrapped).
  void DockResized();
  bool Relayouting() const { return relayouting_; }

 private:
  void SetEditMode(TBoardForm& form, std::uint8_t mode);
  void AutoShow(TBoardForm& form);
  void GoToMoveNumber(TBoardForm& form);
  void ToggleToolbar(TControlID toolbar);
  void ToggleStatusBar();

  TControlPanelHost& host_;
  TControlPanelTarget* target_ = nullptr;
  TActionStates states_{};
  bool alwaysOnTop_ = false;
  bool relayouting_ = false;
  int lastDockHeight_ = -1;
};

// The selected games of a game list as text: one line per game, each field padded to the
// longest text of that field among the games (" %-*.*s" per field), lines ended by "\n".
std::string GameListText(const std::vector<std::vector<std::string>>& games);

}  // namespace kessaro
