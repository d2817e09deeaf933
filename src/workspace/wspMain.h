#pragma once
// The workspace: the controller behind the control panel. It owns the settings key, the base
// holder, the three board appearances and every board window (through its most-recently-activated
// window list), and drives the four information panes it is handed. It creates the windows
// through a factory host, routes the active window's changes to the pane the pane table chooses,
// keeps the options record (and in it the recently viewed games) and writes it back at shut-down.
// It has no window of its own and no Qt: the screen is reached through TWorkspaceHost, the windows
// through TWorkspaceWindow and the panes through their small interfaces (Pane.h), so that all of
// it runs under test.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bases/BaseHolder.h"
#include "display/BoardProperties.h"
#include "lists/GamesQuery.h"
#include "printing/PrintOptions.h"
#include "workspace/BoardForm.h"
#include "workspace/Drill.h"
#include "workspace/JosekiImport.h"
#include "workspace/Main.h"
#include "workspace/Pane.h"
#include "workspace/WorkspaceOptions.h"
#include "workspace/WorkspaceSettings.h"

namespace kessaro {

class TGameForm;
class TImportVarsProgress;
class TRegistryKey;
class TSoundPlayer;

// ---------------------------------------------------------------------------------------------
// Windows.

enum class TWindowKind : std::uint8_t {
  wkNet,          // a net window on a sub-net
  wkGame,         // a game window, test board or game board
  wkSubBaseList,  // a sub base game list (also a game list window)
  wkGameList,     // another game list window (the history list among them)
  wkDrill,        // a drill window over a sub-net
};

// What a games list window tells the workspace: each game loaded (true stops the page), the
// end of a page, a game to open, and its activation.
struct TListWindowEvents {
  std::function<bool(int count)> Progress;
  std::function<void()> LoadingEnds;
  std::function<void(const TGame& game)> OpenGame;
  std::function<void()> Activated;
};

// One window of the list as the workspace sees it; the front end implements it over the
// window's view, tests over a record. The workspace owns it through the list.
class TWorkspaceWindow {
 public:
  virtual ~TWorkspaceWindow() = default;
  virtual TWindowKind Kind() const = 0;
  // The board window's logic; null for game list windows.
  virtual TBoardForm* Form() = 0;
  // The commands the window answers: its logic's.
  virtual TCommandTarget* Commands() { return Form(); }
  virtual std::string Caption() const = 0;
  // The outer frame on the desktop.
  virtual TScreenRect Frame() const = 0;
  virtual void SetFrame(const TScreenRect& frame) = 0;
  virtual void Show() = 0;
  // The platform's activate call, which ends in the window's on-activate hook.
  virtual void Activate() = 0;
  // The platform's close request, which ends in OnClosing.
  virtual void RequestClose() = 0;
  // True while the platform is tearing the window down (its sizes are then not remembered).
  virtual bool Destroying() const { return false; }

  // Net windows: the sub-net shown and whether the window is setting up a position.
  virtual TSubNety* Net() const { return nullptr; }
  virtual bool PositionSetting() const { return false; }

  // Game list windows: the lock flag, their size and columns, and their node-changed hook.
  virtual bool ListLocked() const { return false; }
  // The list of recently viewed games, which keeps list options of its own.
  virtual bool HistoryList() const { return false; }
  virtual void StoreListOptions(TListOptions&) const {}
  virtual void ClearListHook() {}
  // Game list windows: what they tell the workspace (set once, before the window shows).
  virtual void SetListEvents(const TListWindowEvents& /*events*/) {}
  // Game list windows: calls `each` with every selected game, whole, in list order.
  virtual void ForEachSelectedGame(const std::function<void(const TGame& game)>& /*each*/) {}
  // Game list windows: calls `each` with the focused game, whole; not at all without one.
  virtual void ForFocusedGame(const std::function<void(const TGame& game)>& /*each*/) {}
  // The games at a position: the net window it follows (compared, never reached through) and
  // the stones that window shows after each of its node changes.
  const TBoardForm* FollowedBoard = nullptr;
  virtual void PositionShown(const std::vector<TMoveWord>& /*stones*/) {}

  // Set by the workspace: asked when the window is about to close; false keeps it open.
  std::function<bool(TWorkspaceWindow& window)> OnClosing;
};

// The ways out of a start that found no joseki net.
enum class TFirstRunChoice : std::uint8_t { frBuild, frChooseHome, frLater };

// What the workspace needs of the screen and of the window factory. Every call comes from the
// UI thread except the two questions marked "worker": while ReadSettings loads the bases on a
// worker thread, the holder asks them from there, and the host answers on the UI thread.
class TWorkspaceHost {
 public:
  virtual ~TWorkspaceHost() = default;
  // A net window on `net` with the position base, not yet initialised; nullptr when the
  // program has no net window.
  virtual std::unique_ptr<TWorkspaceWindow> CreateNetWindow(TSubNety* net,
                                                            TPositionBase* positionBase) = 0;
  // A game window, not yet initialised.
  virtual std::unique_ptr<TWorkspaceWindow> CreateGameWindow() = 0;
  // A games list window on the sub base with its sort indexes (in the holder's order), sized
  // and with columns from the options; null when the program has none.
  virtual std::unique_ptr<TWorkspaceWindow> CreateSubBaseListWindow(
      TSubBase& /*subBase*/, const std::vector<TBaseSorting*>& /*indexes*/,
      const TListOptions& /*options*/) {
    return nullptr;
  }
  // The window of the games at the position `stones` of the holder's game base, sized from
  // the options; opening a game calls `open` with the game, the move at which it reached the
  // position and the turn that shows it as the position is shown. Null when the program has
  // none.
  using TOpenTurnedGame =
      std::function<void(const TGame& game, int moveNumber, const TBoardTurn& turn)>;
  virtual std::unique_ptr<TWorkspaceWindow> CreatePositionGamesWindow(
      const TBaseHolder& /*holder*/, const std::vector<TMoveWord>& /*stones*/,
      const TListOptions& /*options*/, TOpenTurnedGame /*open*/) {
    return nullptr;
  }
  // A drill window on `net` (its log, options and seed given), not yet initialised; null when
  // the program has none.
  virtual std::unique_ptr<TWorkspaceWindow> CreateDrillWindow(TSubNety& /*net*/,
                                                              TPositionBase* /*positionBase*/,
                                                              std::unique_ptr<TReviewLog> /*log*/,
                                                              const TDrillOptions& /*options*/,
                                                              std::uint64_t /*seed*/) {
    return nullptr;
  }
  // Frees a window that has just left the list while its close is still being handled.
  virtual void DisposeWindow(std::unique_ptr<TWorkspaceWindow> window) = 0;

  virtual TScreenRect DesktopRect() const = 0;
  virtual TScreenRect WorkArea() const = 0;
  // The control panel's frame.
  virtual TPanelPlace PanelPlace() const = 0;
  virtual void SetPanelPlace(const TPanelPlace& place) = 0;
  virtual void ActivateControlPanel() {}

  virtual void ShowMessage(const std::string& text) = 0;
  // OK and Cancel; true for OK. Worker: a full disk while the bases load.
  virtual bool AskOkCancel(const std::string& text) = 0;
  // Yes and No; true for Yes. Worker: restoring a damaged file while the bases load.
  virtual bool AskYesNo(const std::string& text) = 0;
  // Lets pending events run (progress windows, a new window's first paint).
  virtual void ProcessMessages() {}
  // A number 0..n-1 for the placement of windows that would lie off the desktop.
  virtual int Random(int n) = 0;
  // The "Games Loading...." window with its total and count; true when its stop button was
  // pressed.
  virtual bool ShowGamesProgress(int /*total*/, int /*count*/) { return false; }
  virtual void HideGamesProgress() {}
  // Whether the "Games Loading...." window is up (an import then waits for it to end).
  virtual bool GamesProgressVisible() const { return false; }

  // The joseki import: the SGF file the user chose, the dialog opened in `folder`; nothing
  // when the user cancels.
  virtual std::optional<std::string> AskImportFile(const std::string& /*folder*/) {
    return std::nullopt;
  }
  // The import's progress window, made once and reused; null: the import runs without one.
  virtual TImportVarsProgress* ImportProgress() { return nullptr; }

  // A start without a joseki net: `text` says what is missing; the user builds a database,
  // chooses another home or goes on without one.
  virtual TFirstRunChoice AskFirstRun(const std::string& /*text*/) {
    return TFirstRunChoice::frLater;
  }
  // A folder chosen by the user, the dialog opened in `start`; nothing when cancelled.
  virtual std::optional<std::string> AskFolder(const std::string& /*caption*/,
                                               const std::string& /*start*/) {
    return std::nullopt;
  }
  // A database build's progress (files done of total, games); hidden again with total 0.
  virtual void ShowBuildProgress(std::uint64_t /*done*/, std::uint64_t /*total*/,
                                 std::uint64_t /*games*/) {}
};

// ---------------------------------------------------------------------------------------------
// Rules the workspace applies, as pure functions.

// How a node is shown, by its kind.
enum class TNodeClass : std::uint8_t {
  ncNetMove,  // a net move or a user-added move
  ncGame,     // a game root, a game move, a path node or a net move carrying a game
  ncOther,    // roots without a game, plain nodes
};
TNodeClass NodeClassOf(std::int32_t kind);

// Where a node is shown: a net window on the joseki net, another net window, or a game window.
enum class TNodePlace : std::uint8_t { npJosekiNet, npNetWindow, npGameWindow };

// One row of the pane table: nodes of `Class` (and of `Kind` only, unless kAnyNodeKind) shown
// at one of `Places` (bits 1 << TNodePlace) go to `Pane`.
constexpr std::int32_t kAnyNodeKind = -1;
struct TPaneRule {
  TNodeClass Class;
  std::int32_t Kind;
  std::uint8_t Places;
  TPaneSlot Pane;
};
// The table; every row that matches a node shows its pane, a node no row matches shows none.
const std::vector<TPaneRule>& PaneTable();
// The panes that show a node of `kind` at `place`: bit 1 << slot for each.
using TPaneSet = std::uint32_t;
TPaneSet PaneFor(std::int32_t kind, TNodePlace place);
constexpr bool PaneIn(TPaneSet set, std::size_t slot) {
  return (set >> slot & 1u) != 0;
}

// "White (rank) - Black (rank)": names in English, else in the game's language; a rank that
// reads "UR" gives way to the player's rank text.
std::string PlayersText(const TGame& game);

// Records game g at move m with symmetry s in the history of sub base `identity`, keeping at
// most `limit` pairs; a limit of 0 keeps no history.
void RecordHistory(THistory& history, std::uint32_t identity, std::uint32_t g, int m, int s,
                   std::uint32_t limit);

// Clears the tenuki states a copied tree carries from the window it was copied from: a node
// entered with one would not show its own stone. The copy's walk sets them again.
void ClearTenukiStates(TSequence* root);

// The shared handler of "Create Test Board" and "Create Game Board".
enum class TTestBoardSender : std::uint8_t { tbTestBoard, tbGameBoard };

// ---------------------------------------------------------------------------------------------

// The workspace answers the commands that need no window (the joseki net, the import, the
// base, the sound) and those that act on the window list (duplicate, test boards, switch,
// close, copy with the clipboard appearance).
class TMainWorkSpace : public TControlPanelTarget {
 public:
  // A high-resolution counter and its ticks per second.
  using TCounter = std::function<std::int64_t()>;

  // Creates the base holder, the appearances (the print appearance white on white, without
  // pictures) and gives the panes their start state. `settings` may be null or unopened: the
  // message "Cann't open registry" is shown once and every value takes its default. A store
  // whose unreadable file was set aside, or one that cannot be written, is named in that
  // message. Graphics, the host and the panes must outlive the workspace.
  TMainWorkSpace(TWorkspaceHost& host, TGraphics& graphics, TSoundPlayer* player,
                 std::unique_ptr<TRegistryKey> settings, const TWorkspacePanes& panes,
                 TCounter counter, std::int64_t frequency);
  // Closes every window, writes the joseki pane's sources into the position base, then frees
  // the holder (which saves the position base first).
  ~TMainWorkSpace() override;
  TMainWorkSpace(const TMainWorkSpace&) = delete;
  TMainWorkSpace& operator=(const TMainWorkSpace&) = delete;

  // Start-up in two parts, in this order. ReadSettings may run on a worker thread: it reads the
  // settings key into the options and loads the bases, whose questions (disk full, restore)
  // reach the host from that thread. FinishStart runs on the UI thread: it sets the
  // appearances, places the control panel, tells about damaged files and fills the panes.
  void ReadSettings();
  void FinishStart();
  // Both parts on the calling thread.
  void LoadSettings();
  // A home chosen for this run (KESSARO_HOME), set before ReadSettings: its folders replace
  // the stored ones, and the stored ones are written back unless other folders were chosen.
  void SetRunHome(const std::string& home) { runHome_ = home; }
  // Writes the options as their owners hold them now, and the panes' settings (UI thread).
  void SaveSettings();

  // What the user can set, as held now: the plain values, the holder's folders, the stored
  // appearances and the control panel's frame (UI thread).
  TWorkspaceOptions Options() const;
  // Takes an edited record: every part that differs goes to its owner (folders: every window
  // closes and the bases reload; the window appearance: the boards repaint; the mouse holder:
  // the open boards), OnOptionsChanged is told, and what changed is returned.
  TOptionsChanges SetOptions(const TWorkspaceOptions& options);
  // The "Options..." action: the dialog filled from the options, the joseki pane's sources
  // written into the position base, and on OK the edited record set and the game comment
  // pane's fields taken.
  void ShowOptions(TCommandUi& ui);
  // The "Page Setup..." action: the print options edited in the page setup dialog, replaced
  // on OK and saved with the other settings.
  void ShowPageSetup(TCommandUi& ui);
  // Told after SetOptions changed anything (the control panel takes its own values from it).
  std::function<void(TOptionsChanges changes)> OnOptionsChanged;

  // Window list.
  void AddWindow(std::unique_ptr<TWorkspaceWindow> window);
  void ActivateWindow(TWorkspaceWindow& window);
  void RemoveActiveWindow(bool free);
  void CloseAllWindows();
  void CloseActiveWindow();
  // The close hook: false when the head window is locked.
  bool WindowClosing(TWorkspaceWindow& window);
  void SwitchWindow();
  // The windows for the Window menu, head first.
  std::vector<TWorkspaceWindow*> WindowList() const;
  // Activates the window when it is still in the list.
  void ChooseWindow(TWorkspaceWindow* window);
  TWorkspaceWindow* ActiveWindow() const;
  TBoardForm* ActiveBoard() const override;
  std::size_t WindowCount() const { return windows_.size(); }
  void UpdateActions();

  // Window creation.
  TWorkspaceWindow* OpenNetWindow(TSubNety* net);
  // The "Joseki" action: a net window on the holder's joseki sub-net.
  TWorkspaceWindow* OpenJoseki();
  TWorkspaceWindow* DuplicateBoard();
  TWorkspaceWindow* CreateTestBoard(TTestBoardSender sender);
  // `inverted` shows the game with its colours swapped.
  TWorkspaceWindow* OpenGameWindow(const TGame& game, int moveNumber, int symmetry,
                                   bool inverted = false);
  // The "Games List" action: a games list window on the game base's sub base.
  TWorkspaceWindow* OpenGamesList();
  // "Games at This Position": a window of the games that reached the position the net window
  // shows, following that window's node; null without a game base or a net window.
  TWorkspaceWindow* OpenGamesAtPosition(TWorkspaceWindow& netWindow);
  // "Drill": a drill window over the most played positions of the joseki net; with a net
  // window, "Drill from Here": its current node and below. Null without a net or a drill window.
  TWorkspaceWindow* OpenDrill(TWorkspaceWindow* netWindow = nullptr);
  // A net window on the joseki net at a drill card's moves ("B[dc] W[ce]").
  TWorkspaceWindow* OpenNetAt(const std::string& moves);
  void PlaceNewWindow(TWorkspaceWindow& window);

  // Commands (WorkspaceCommands.cpp).
  void AnswerStates(TActionAnswers& answers) const override;
  bool Execute(TAction action, TCommandUi& ui) override;
  TCommandTarget* ActiveCommands() override;
  std::vector<TBoardForm*> BoardWindows() const override;
  std::vector<TWindowItem> WindowItems() const override;
  void ChooseWindowItem(const void* window) override;

  // Node changes.
  void NodeChanged(TBoardForm* window, TSequence* node);
  void JosekiCommentChanged(TBoardForm* window, TSequence* node);

  // Printing (PrintCommands.cpp). The active window's printout into `target` as one job: a
  // board window as the options' diagram type says, a games list window's selected games as
  // game diagrams (unless `keepType`, for the preview's Print button). Printing works on
  // private copies and never changes the user's windows. False when nothing was printed or
  // the output failed.
  bool PrintActiveWindow(TPrintTarget& target, bool keepType = false);
  // Whether the active window has something to print (a net window shaded for a search has
  // not).
  bool CanPrintActiveWindow() const;
  // A private copy of a board window for printing: a hidden window of the same class over a
  // copy of its tree, at the same node, with the same colour inversion and symmetry; null
  // for a window that is not a board window or a net window shaded for a search.
  std::unique_ptr<TBoardForm> PrintCopy(TWorkspaceWindow& window);
  TPrintOptions& PrintOptions() { return options_.PrintOptions; }
  // The "Print Preview..." action: the preview of a private copy of the active board window,
  // or of a hidden game window over the focused game of a games list window (previewed as game
  // diagrams). Nothing (false) for a net window shaded for a search or a list without a
  // focused game.
  bool PrintPreview(TCommandUi& ui);

  // Commits the active window's node, writes the comment sources into the position base and
  // saves the position base now.
  bool SaveBase();

  // A start that loaded no joseki net says what is missing and offers the ways out: a
  // database built from a folder of SGF files into the home, or another home. Asked again
  // until a joseki net is loaded or the user goes on without one; true when one is loaded.
  bool OfferFirstRun();
  // The home a first-run build writes into: the run's home, else the home whose net folder
  // the settings name, else the per-user home.
  std::string FirstRunHome() const;

  // Auto-save of the user's edits: the host calls this about once a second. The position base
  // is saved by itself (atomically, as Save Base does) once its committed edits have stayed
  // unchanged for kAutoSaveQuietSeconds, and never sooner than kAutoSaveIntervalSeconds after
  // the previous auto-save; what is being typed is not committed, so it is never saved
  // half-way. True when it saved. OnUnsaved is told when the base starts or stops holding
  // edits that are not on disk (the windows mark their caption).
  bool AutoSaveTick();
  static constexpr int kAutoSaveQuietSeconds = 3;
  static constexpr int kAutoSaveIntervalSeconds = 5;
  // Whether the position base holds edits that are not on disk.
  bool UnsavedEdits() const;
  std::function<void(bool unsaved)> OnUnsaved;

  // The "Import Joseki" action: the user's SGF file merged into the joseki net's position
  // base with the progress window, and the open joseki windows showing the new own moves.
  // Nothing (no result) when the game list is loading, an import is running, a base is
  // missing or the user cancels the dialog.
  std::optional<TImportResult> ImportJoseki();

  // Progress throttling: true at most ten times a second (then the progress window is
  // updated and pending events run).
  bool ProgressDue();
  // Game list loading: the "Games Loading...." window, throttled; true to stop loading.
  bool GamesLoadingProgress(int total, int count);

  TBaseHolder& Holder() { return *holder_; }
  TBoardProperties& WindowProperties() { return *windowProperties_; }
  TBoardProperties& ClipboardProperties() { return *clipboardProperties_; }
  TBoardProperties& PrintProperties() { return *printProperties_; }
  TRegistryKey* RegKey() const { return regKey_.get(); }

  // The control panel's action update.
  std::function<void()> OnUpdateActions;
  // Called with each loading step ("Loading Fuseki", ...) while the bases load, from the thread
  // that runs ReadSettings.
  std::function<void(const std::string&)> OnProgress;

 private:
  struct TEntry {
    std::unique_ptr<TWorkspaceWindow> Window;
  };
  using TList = std::list<TEntry>;

  TList::iterator Find(const TWorkspaceWindow& window);
  TWorkspaceWindow* WindowOf(const TBoardForm* form) const;
  void LeaveHead();
  void SetHooks(TWorkspaceWindow& window);
  void SizeByRegion(TBoardForm& form);
  void ShowAndPlace(TWorkspaceWindow& window);
  // Steps, inversion and symmetry of the source, and the place 20 pixels below and right.
  void FollowSource(TWorkspaceWindow& copy, TWorkspaceWindow& source);
  void RecordGame(const TGame& game, int m, int s);
  void RefreshBoards();
  // Tells once that the settings cannot be read or kept, naming their file when known.
  void SettingsFailed(const std::string& file);
  std::string runHome_;
  THolderDirs storedDirs_;  // the settings' folders while runHome_ replaces them
  bool DiskFull(const std::string& fileName);
  void ShowDamage();
  // Damage the windows' reads met in a statistic or a sort index since the last look (an open
  // checks them only cheaply), told in the words of the message at start, once per file.
  void ShowDamageMetInUse();
  std::vector<std::string> toldDamage_;  // the files a damage message named
  void ShowImportedMoves(TSubNety* net);
  // Every pane's data in the position base.
  void LoadPaneSources(TPositionBase* base);
  void SavePaneSources(TPositionBase* base);
  // The high-resolution counter as a time.
  std::chrono::steady_clock::time_point CounterTime() const;
  // Saves the committed edits of the position base if it holds any (before an operation that
  // replaces or rewrites it); false when a save failed.
  bool SaveCommittedEdits();
  // A hidden game window over `game`, from its start; null when the game has no readable
  // tree.
  std::unique_ptr<TBoardForm> GameCopy(const TGame& game);
  // Prints the copies as one job, the layout computed for the first.
  bool PrintForms(const std::vector<TBoardForm*>& forms, TPrintTarget& target);
  void TellUnsaved(bool unsaved);
  // Closes every window and loads the bases of `dirs` afresh, even when they are the folders
  // loaded now (a build has just written into them).
  void ReloadBases(const THolderDirs& dirs);
  // Builds a database from the SGF files of `folder` into `home`; false with a message shown.
  bool BuildFirstDatabase(const std::string& folder, const std::string& home);

  TWorkspaceHost& host_;
  TWorkspacePanes panes_;
  // The plain values are kept here; folders, appearances and the panel's frame live with
  // their owners and are read back by Options().
  TWorkspaceOptions options_;
  std::unique_ptr<TRegistryKey> regKey_;
  bool settingsFailed_ = false;
  std::unique_ptr<TBaseHolder> holder_;
  std::unique_ptr<TBoardProperties> windowProperties_, clipboardProperties_, printProperties_;
  TCounter counter_;
  std::int64_t perfFrequency_ = 1;
  std::int64_t progressLastTick_ = 0;
  std::int32_t progressTotal_ = 0;
  TList windows_;  // head first
  // The joseki import: the folder the last file was chosen in, and whether one is running.
  std::string importFolder_;
  bool importing_ = false;
  // Auto-save: the edit mark last seen and when it was first seen, the last auto-save, and
  // whether the windows show the unsaved mark.
  std::uint64_t editMark_ = 0;
  std::int64_t editSeen_ = 0;
  std::optional<std::int64_t> lastAutoSave_;
  bool unsavedShown_ = false;
};

}  // namespace kessaro
