#pragma once
// A workspace under test: a factory host that records what it was asked and makes windows over
// null hosts, recording panes, an in-memory settings key and a counter the test sets.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/NullGraphics.h"
#include "lists/PositionGamesList.h"
#include "platform/Registry.h"
#include "workspace/DrillForm.h"
#include "workspace/GameForm.h"
#include "workspace/NetyForm.h"
#include "workspace/SampleHome.h"
#include "workspace/wspMain.h"

namespace kessaro::test {

class TFakeWindow : public TWorkspaceWindow {
 public:
  TFakeWindow(TWindowKind kind, std::unique_ptr<TBoardForm> form, TSubNety* net = nullptr)
      : kind_(kind), net_(net), form_(std::move(form)) {}
  TWindowKind Kind() const override { return kind_; }
  TBoardForm* Form() override { return form_.get(); }
  std::string Caption() const override {
    return CaptionText.empty() && form_ ? form_->Caption() : CaptionText;
  }
  TScreenRect Frame() const override { return FrameRect; }
  void SetFrame(const TScreenRect& frame) override { FrameRect = frame; }
  void Show() override { Shown = true; }
  // The platform activates the window, which calls its on-activate hook.
  void Activate() override {
    if (form_) form_->Activate();
  }
  void RequestClose() override {
    if (OnClosing) Closed = OnClosing(*this);
  }
  TSubNety* Net() const override { return net_; }
  bool PositionSetting() const override { return Setting; }
  bool ListLocked() const override { return Locked; }
  bool HistoryList() const override { return History; }
  void StoreListOptions(TListOptions& options) const override { options.Width = ListWidth; }
  void ClearListHook() override { ++ListHookCleared; }
  void SetListEvents(const TListWindowEvents& events) override { Events = events; }
  void ForEachSelectedGame(const std::function<void(const TGame& game)>& each) override {
    for (const TGame* game : Selected) each(*game);
  }
  void ForFocusedGame(const std::function<void(const TGame& game)>& each) override {
    if (FocusedGame != nullptr) each(*FocusedGame);
  }
  void PositionShown(const std::vector<TMoveWord>& stones) override {
    Positions.push_back(stones);
    if (PositionGames) PositionGames->PositionShown(stones);
  }

  std::string CaptionText;
  TScreenRect FrameRect{10, 10, 410, 450};
  bool Shown = false;
  bool Closed = false;
  bool Setting = false;
  bool Locked = false;
  bool History = false;
  std::uint32_t ListWidth = 777;
  const TGame* FocusedGame = nullptr;  // a games list's focused game
  int ListHookCleared = 0;
  TListWindowEvents Events;
  // Game list windows: the games selected (not owned).
  std::vector<const TGame*> Selected;
  // The games at a position: each position the workspace told, and the real logic when made
  // by the host.
  std::vector<std::vector<TMoveWord>> Positions;
  std::unique_ptr<TPositionGamesWindow> PositionGames;

 private:
  TWindowKind kind_;
  TSubNety* net_;
  TNullBoardFormHost formHost_;
  std::unique_ptr<TBoardForm> form_;

  friend class TFakeWorkspaceHost;
};

// A net window stand-in: a board form whose root is a net root; its saves go into Calls.
class TFakeNetForm : public TBoardForm {
 public:
  using TBoardForm::TBoardForm;
  void Initialize() override {
    Root().Kind = skNetRoot;
    TBoardForm::Initialize();
  }
  void SaveNode(TSequence*) override {
    if (Calls != nullptr) Calls->push_back("save");
  }
  std::vector<std::string>* Calls = nullptr;
};

class TFakeWorkspaceHost : public TWorkspaceHost {
 private:
  TNullGraphics graphics_;  // outlives every window below

 public:
  std::unique_ptr<TWorkspaceWindow> CreateNetWindow(TSubNety* net,
                                                    TPositionBase* positionBase) override {
    ++NetWindowsMade;
    if (!NetWindows) return nullptr;
    auto window = std::make_unique<TFakeWindow>(TWindowKind::wkNet, nullptr, net);
    if (RealNetForms) {
      // As the desktop makes them: the net window's own logic on the sub-net.
      window->form_ =
          std::make_unique<TNetyForm>(window->formHost_, graphics_, net,
                                      NetPositionBase != nullptr ? NetPositionBase : positionBase);
      return window;
    }
    auto form = std::make_unique<TFakeNetForm>(window->formHost_, graphics_);
    form->Calls = &Calls;
    form->Board().SetRegion(NetRegion);
    window->form_ = std::move(form);
    return window;
  }
  std::unique_ptr<TWorkspaceWindow> CreateGameWindow() override {
    auto window = std::make_unique<TFakeWindow>(TWindowKind::wkGame, nullptr);
    window->form_ = std::make_unique<TGameForm>(window->formHost_, graphics_);
    return window;
  }
  // A drill window with the real logic; the options it was made with.
  std::unique_ptr<TWorkspaceWindow> CreateDrillWindow(TSubNety& net, TPositionBase* positionBase,
                                                      std::unique_ptr<TReviewLog> log,
                                                      const TDrillOptions& options,
                                                      std::uint64_t seed) override {
    DrillMadeWith = options;
    auto window = std::make_unique<TFakeWindow>(TWindowKind::wkDrill, nullptr, &net);
    window->form_ = std::make_unique<TDrillForm>(window->formHost_, graphics_, net, positionBase,
                                                 std::move(log), options, seed);
    return window;
  }
  TDrillOptions DrillMadeWith;
  // A games list stand-in; the sub base, the indexes and the options it was made with.
  std::unique_ptr<TWorkspaceWindow> CreateSubBaseListWindow(
      TSubBase& subBase, const std::vector<TBaseSorting*>& indexes,
      const TListOptions& options) override {
    ListSubBase = &subBase;
    ListIndexes = indexes;
    ListMadeWith = options;
    auto window = std::make_unique<TFakeWindow>(TWindowKind::wkSubBaseList, nullptr);
    window->CaptionText = "Games List";
    return window;
  }
  TSubBase* ListSubBase = nullptr;
  // The games at a position: the real logic in a stand-in window, its openings going to the
  // workspace's callback.
  struct TPositionGamesRelay : TPositionGamesHost {
    void ListChanged() override {}
    void OpenGame(const TGame& game, int moveNumber, const TBoardTurn& turn) override {
      Open(game, moveNumber, turn);
    }
    TOpenTurnedGame Open;
  };
  std::unique_ptr<TWorkspaceWindow> CreatePositionGamesWindow(const TBaseHolder& holder,
                                                              const std::vector<TMoveWord>& stones,
                                                              const TListOptions& options,
                                                              TOpenTurnedGame open) override {
    PositionMadeWith = options;
    PositionRelay.Open = std::move(open);
    auto window = std::make_unique<TFakeWindow>(TWindowKind::wkGameList, nullptr);
    window->CaptionText = "Games at This Position";
    window->PositionGames = std::make_unique<TPositionGamesWindow>(PositionRelay, holder);
    window->PositionGames->PositionShown(stones);
    return window;
  }
  TPositionGamesRelay PositionRelay;
  TListOptions PositionMadeWith;
  std::vector<TBaseSorting*> ListIndexes;
  TListOptions ListMadeWith;
  // Freed later, as the desktop frees a window once its close has been handled.
  void DisposeWindow(std::unique_ptr<TWorkspaceWindow> window) override {
    ++Disposed;
    DisposedWindows.push_back(std::move(window));
  }
  TScreenRect DesktopRect() const override { return Desktop; }
  TScreenRect WorkArea() const override { return Work; }
  TPanelPlace PanelPlace() const override { return Panel; }
  void SetPanelPlace(const TPanelPlace& place) override { Panel = place; }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  bool AskOkCancel(const std::string& text) override {
    Questions.push_back(text);
    return Answer;
  }
  bool AskYesNo(const std::string& text) override {
    Questions.push_back(text);
    return Answer;
  }
  int Random(int n) override { return n - 1; }
  bool ShowGamesProgress(int total, int count) override {
    Progress.emplace_back(total, count);
    return false;
  }
  bool GamesProgressVisible() const override { return GamesProgressUp; }
  std::optional<std::string> AskImportFile(const std::string& folder) override {
    ImportFolders.push_back(folder);
    return ImportChoice;
  }
  TImportVarsProgress* ImportProgress() override { return ImportWindow; }
  TFirstRunChoice AskFirstRun(const std::string& text) override {
    FirstRunTexts.push_back(text);
    return Take(FirstRunAnswers, TFirstRunChoice::frLater);
  }
  std::optional<std::string> AskFolder(const std::string&, const std::string& start) override {
    FolderStarts.push_back(start);
    return Take(FolderAnswers, std::optional<std::string>());
  }
  void ShowBuildProgress(std::uint64_t done, std::uint64_t total, std::uint64_t) override {
    BuildProgress.push_back(total == 0 ? -1 : static_cast<int>(done));
  }

  bool NetWindows = true;
  // Net windows over the real net window logic, with the holder's position base unless
  // another is given.
  bool RealNetForms = false;
  TPositionBase* NetPositionBase = nullptr;
  // What the stand-in net windows and the joseki pane were asked, in order.
  std::vector<std::string> Calls;
  TRegionWord NetRegion = MakeRegion(rkWholeBoard, 19, 19);
  TScreenRect Desktop{0, 0, 1920, 1080};
  TScreenRect Work{0, 24, 1920, 1064};
  TPanelPlace Panel{0, 0, 300, 500};
  std::vector<std::string> Messages, Questions;
  std::vector<std::pair<int, int>> Progress;
  bool Answer = true;
  int NetWindowsMade = 0;
  int Disposed = 0;
  std::vector<std::unique_ptr<TWorkspaceWindow>> DisposedWindows;
  // The joseki import: the file the dialog answers (none: cancelled), the folders it opened
  // in, and the progress window.
  bool GamesProgressUp = false;
  std::optional<std::string> ImportChoice;
  std::vector<std::string> ImportFolders;
  TImportVarsProgress* ImportWindow = nullptr;
  // The first-run choice: the texts shown, the answers given in turn (then "later"), the
  // folders answered in turn (then cancelled) and the build's progress (-1: hidden).
  std::vector<std::string> FirstRunTexts;
  std::vector<TFirstRunChoice> FirstRunAnswers;
  std::vector<std::string> FolderStarts;
  std::vector<std::optional<std::string>> FolderAnswers;
  std::vector<int> BuildProgress;

 private:
  template <typename T>
  static T Take(std::vector<T>& queue, T otherwise) {
    if (queue.empty()) return otherwise;
    T first = std::move(queue.front());
    queue.erase(queue.begin());
    return first;
  }
};

class TFakeJosekiPane : public TJosekiCommentPane {
 public:
  void SetVisible(bool visible) override { Shown = visible; }
  bool Visible() const override { return Shown; }
  void SetEditable(bool editable) override { Editable = editable; }
  void SetNode(TSequence* node) override { Node_ = node; }
  TSequence* Node() const override { return Node_; }
  bool Flush() override {
    if (Calls != nullptr) Calls->push_back("flush");
    return FlushResult;
  }
  void Reload() override {
    ++Reloads;
    if (Calls != nullptr) Calls->push_back("reload");
  }
  void LoadSources(TPositionBase*) override { ++SourceLoads; }
  void SaveSources(TPositionBase*) override { ++SourceSaves; }
  bool Shown = false, Editable = false, FlushResult = true;
  TSequence* Node_ = nullptr;
  int Reloads = 0, SourceLoads = 0, SourceSaves = 0;
  std::vector<std::string>* Calls = nullptr;
};

class TFakeGamePane : public TGameCommentPane {
 public:
  void SetVisible(bool visible) override { Shown = visible; }
  bool Visible() const override { return Shown; }
  void SetNode(TSequence* node) override { Node = node; }
  const TGameInfoElementOrder& InfoOrder() const override { return Order; }
  void SetInfoOrder(const TGameInfoElementOrder& order) override { Order = order; }
  void LoadSettings(TRegistryKey&, const std::string& name) override { Loaded = name; }
  void SaveSettings(TRegistryKey& key, const std::string& name) const override {
    if (auto sub = OpenKeyForWrite(key, name)) WriteInteger(*sub, "Count", 23);
  }
  bool Shown = false;
  TSequence* Node = nullptr;
  std::string Loaded;
  TGameInfoElementOrder Order = {GI_BlackPlayer, GI_WhitePlayer};
};

class TFakeNetyPane : public TNetyCommentPane {
 public:
  void SetVisible(bool visible) override { Shown = visible; }
  bool Visible() const override { return Shown; }
  void SetNode(TSequence* node) override { Node = node; }
  void LoadSettings(TRegistryKey&, const std::string&) override {}
  void SaveSettings(TRegistryKey& key, const std::string& name) const override {
    if (auto sub = OpenKeyForWrite(key, name)) WriteInteger(*sub, "", 1);
  }
  bool Shown = false;
  TSequence* Node = nullptr;
};

class TFakeInfoPane : public TSubNetyInfoPane {
 public:
  void SetVisible(bool visible) override { Shown = visible; }
  bool Visible() const override { return Shown; }
  void SetNet(const TSubNety* net) override { Net = net; }
  bool Shown = false;
  const TSubNety* Net = nullptr;
};

struct TWorkspaceFixture {
  explicit TWorkspaceFixture(std::unique_ptr<TRegistryKey> key = nullptr, bool useMemory = true) {
    if (key == nullptr && useMemory) {
      auto memory = std::make_unique<TMemoryRegistry>();
      Settings = memory.get();
      key = std::move(memory);
    } else {
      Settings = dynamic_cast<TMemoryRegistry*>(key.get());
    }
    Joseki.Calls = &Host.Calls;
    Panes = {&Nety, &Game, &Info, &Joseki};
    Workspace = std::make_unique<TMainWorkSpace>(
        Host, Graphics, nullptr, std::move(key), Panes, [this] { return Counter; }, 1000);
    Workspace->OnUpdateActions = [this] { ++ActionUpdates; };
  }

  // The panes shown, as letters: N(ety), G(ame), I(nfo), J(oseki).
  std::string ShownPanes() const {
    std::string s;
    if (Nety.Shown) s += 'N';
    if (Game.Shown) s += 'G';
    if (Info.Shown) s += 'I';
    if (Joseki.Shown) s += 'J';
    return s;
  }

  TFakeWorkspaceHost Host;
  TNullGraphics Graphics;
  TFakeNetyPane Nety;
  TFakeGamePane Game;
  TFakeInfoPane Info;
  TFakeJosekiPane Joseki;
  TWorkspacePanes Panes;
  TMemoryRegistry* Settings = nullptr;  // owned by the workspace
  std::int64_t Counter = 0;
  int ActionUpdates = 0;
  std::unique_ptr<TMainWorkSpace> Workspace;
};

}  // namespace kessaro::test
