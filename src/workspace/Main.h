#pragma once
// The control panel's logic: the action table (every command of the program with its caption,
// hint, shortcut, image and its places in the menus and toolbars), the states of the actions as
// the active window, the workspace and the panel answer them, and the panel's layout
// arithmetic. The Qt main window builds its menus and toolbars from the table and implements
// TControlPanelHost; the workspace implements TControlPanelTarget.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strings/StringsHolder.h"
#include "workspace/Commands.h"

namespace kessaro {

class TBoardForm;
class TBoardProperties;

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
};

// The rows, one per TAction in enumeration order.
const std::array<TActionRow, kActionCount>& ActionTable();
inline const TActionRow& ActionRow(TAction action) {
  return ActionTable()[static_cast<std::size_t>(action)];
}
const char* ActionName(TAction action);
// The action whose name equals the text ("actJoseki"), if any.
std::optional<TAction> FindAction(std::string_view name);
// The board key action whose shortcut is the key's portable text ("Home", "PgUp"), if any.
std::optional<TAction> BoardKeyAction(std::string_view key);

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

using TActionStates = std::array<TActionState, kActionCount>;

// One item of the Window menu's window group.
struct TWindowItem {
  std::string Caption;  // UTF-8
  const void* Window;   // identifies the window; it may have closed when the item is chosen
};

// What the control panel asks of the workspace: the commands that need no window (and the
// window commands that need the workspace's windows or appearances), the active window's
// commands, and its window list.
class TControlPanelTarget : public TCommandTarget {
 public:
  // The commands of the active window; null when no window is open.
  virtual TCommandTarget* ActiveCommands() = 0;
  // The active window when it is a board window, else null (letters typed in the panel).
  virtual TBoardForm* ActiveBoard() const = 0;
  // Every open board window (their auto show is paused but for the active one).
  virtual std::vector<TBoardForm*> BoardWindows() const = 0;
  // The open windows, most recently activated first, and the activation of one of them (when
  // it is still open).
  virtual std::vector<TWindowItem> WindowItems() const = 0;
  virtual void ChooseWindowItem(const void* window) = 0;
};

// The heights that decide the panel's size: the client area holds the dock of toolbars, the
// panes area and the status bar.
struct TPanelHeights {
  int Dock = 0;
  int StatusBar = 0;
  bool StatusBarVisible = true;
};

// What the control panel's logic asks of its view: the commands' dialogs and clipboard, and
// the panel's own look.
class TControlPanelHost : public TCommandUi {
 public:
  virtual void ShowActionStates(const TActionStates& states) = 0;
  virtual void ShowAbout() = 0;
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

  // Asks the state of every action (the active window, then the workspace, then the panel)
  // and shows it; pauses the auto show of every board window but the active one.
  void UpdateActions();
  const TActionStates& States() const { return states_; }
  // Runs an action by the first that answers it, then shows the states again (the view calls
  // it for every trigger; disabled actions are not run).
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
  // The panel's own commands: exit, about, always on top, toolbars, status bar, language files
  // and the menus that hold the others.
  void AnswerOwnStates(TActionAnswers& answers) const;
  bool ExecuteOwn(TAction action);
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
