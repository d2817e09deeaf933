#include "workspace/wspMain.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "bases/DatabaseBuilder.h"
#include "bases/HomeFolders.h"
#include "lists/GamesQuery.h"
#include "platform/Registry.h"
#include "platform/UserHome.h"
#include "records/BoardFormFunc.h"
#include "records/GameFunc.h"
#include "strings/StringsHolder.h"
#include "workspace/CandidatesPane.h"
#include "workspace/DrillForm.h"
#include "workspace/GameForm.h"
#include "workspace/ImportVars.h"
#include "workspace/NetyForm.h"

namespace kessaro {

namespace {

constexpr int kCopyOffset = 20;

// The text of a string set in English, else in the game's language.
std::string EnglishOrOwn(const TStringSet* set, TLanguage own) {
  if (set == nullptr) return {};
  std::string text = set->GetText(kEnglish);
  if (text.empty()) text = set->GetText(own);
  return text;
}

std::string RankText(std::uint8_t code, const TStringSet* rank, TLanguage own) {
  std::string text = GameRankShort(code);
  if (text.find("UR") != std::string::npos) text = EnglishOrOwn(rank, own);
  return text;
}

const TGame* GameOf(TSequence* node) {
  if (node->Data != nullptr && node->Data->Game() != nullptr) return node->Data->Game();
  const TSequence* root = RootOf(node);
  return root->Data != nullptr ? root->Data->Game() : nullptr;
}

}  // namespace

void ClearTenukiStates(TSequence* root) {
  std::vector<TSequence*> pending{root};
  while (!pending.empty()) {
    TSequence* node = pending.back();
    pending.pop_back();
    node->Flags &= static_cast<std::uint8_t>(~(sfAlternate | sfDoubleTenuki));
    for (TSequence* c = node->FirstChild; c != nullptr; c = c->NextSibling) pending.push_back(c);
  }
}

TNodeClass NodeClassOf(std::int32_t kind) {
  switch (kind) {
    case skNetNode:
    case skUserMove:
      return TNodeClass::ncNetMove;
    case skGameRoot:
    case skPathNode:
    case skGameMove:
    case skNetGameNode:
      return TNodeClass::ncGame;
    default:
      return TNodeClass::ncOther;
  }
}

namespace {

constexpr std::uint8_t PlaceBit(TNodePlace place) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(place));
}
constexpr std::uint8_t kOnJoseki = PlaceBit(TNodePlace::npJosekiNet);
constexpr std::uint8_t kInNetWindow = kOnJoseki | PlaceBit(TNodePlace::npNetWindow);
constexpr std::uint8_t kOffJoseki =
    PlaceBit(TNodePlace::npNetWindow) | PlaceBit(TNodePlace::npGameWindow);

}  // namespace

const std::vector<TPaneRule>& PaneTable() {
  using C = TNodeClass;
  using P = TPaneSlot;
  // On the joseki net every move and game shows its comments, and the net's root and moves
  // their statistics beside them, with the candidates table from the empty corner on;
  // elsewhere net moves show the net's statistics comment and games their information; a net
  // window's root its sub-net.
  static const std::vector<TPaneRule> table = {
      {C::ncNetMove, kAnyNodeKind, kOnJoseki, P::psJosekiComment},
      {C::ncNetMove, skNetNode, kOnJoseki, P::psNetyComment},
      {C::ncGame, skNetGameNode, kOnJoseki, P::psNetyComment},
      {C::ncNetMove, kAnyNodeKind, kOffJoseki, P::psNetyComment},
      {C::ncGame, kAnyNodeKind, kOnJoseki, P::psJosekiComment},
      {C::ncGame, kAnyNodeKind, kOffJoseki, P::psGameComment},
      {C::ncOther, skNetRoot, kInNetWindow, P::psSubNetyInfo},
      {C::ncOther, skNetRoot, kOnJoseki, P::psNetyComment},
      {C::ncNetMove, kAnyNodeKind, kOnJoseki, P::psCandidates},
      {C::ncGame, kAnyNodeKind, kOnJoseki, P::psCandidates},
      {C::ncOther, skNetRoot, kOnJoseki, P::psCandidates},
  };
  return table;
}

TPaneSet PaneFor(std::int32_t kind, TNodePlace place) {
  const TNodeClass nodeClass = NodeClassOf(kind);
  TPaneSet set = 0;
  for (const TPaneRule& rule : PaneTable())
    if (rule.Class == nodeClass && (rule.Kind == kAnyNodeKind || rule.Kind == kind) &&
        (rule.Places & PlaceBit(place)) != 0)
      set |= 1u << static_cast<unsigned>(rule.Pane);
  return set;
}

std::string PlayersText(const TGame& game) {
  const TLanguage own = MainLanguage(game);
  const TGameInfo& info = game.Info;
  std::string text = EnglishOrOwn(info.WhitePlayer.get(), own);
  const std::string whiteRank = RankText(game.WhiteGameRank, info.WhiteRank.get(), own);
  if (!whiteRank.empty()) text += " (" + whiteRank + ")";
  if (!text.empty()) text += " - " + EnglishOrOwn(info.BlackPlayer.get(), own);
  const std::string blackRank = RankText(game.BlackGameRank, info.BlackRank.get(), own);
  if (!blackRank.empty()) text += " (" + blackRank + ")";
  return text;
}

void RecordHistory(THistory& history, std::uint32_t identity, std::uint32_t g, int m, int s,
                   std::uint32_t limit) {
  if (g == 0) return;
  // With no room for a pair there is no history to keep.
  if (limit == 0) {
    history.clear();
    return;
  }
  if (!history.empty() && (history[0] != identity || history.size() % 2 == 0)) history.clear();
  if (history.empty()) history.push_back(identity);
  std::size_t pairs = (history.size() - 1) / 2;
  if (pairs > limit) {
    pairs = limit;
    history.resize(1 + 2 * pairs);
  }
  const std::uint32_t scrambled = g ^ kHistoryMask;
  std::uint32_t word =
      (static_cast<std::uint32_t>(m) & 0xFFFF) | ((static_cast<std::uint32_t>(s) & 0xFF) << 16);
  constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  std::size_t found = kNotFound;
  for (std::size_t i = 0; i < pairs; ++i)
    if (history[1 + 2 * i] == scrambled) {
      found = i;
      break;
    }
  if (found == 0) return;
  std::size_t shiftFrom;  // the last pair that moves one place back
  if (found != kNotFound) {
    if (m == 0 && s == 0) word = history[2 + 2 * found];
    shiftFrom = found;
  } else {
    if (pairs < limit) {
      history.resize(history.size() + 2);
      ++pairs;
    }
    shiftFrom = pairs - 1;
  }
  for (std::size_t i = shiftFrom; i > 0; --i) {
    history[1 + 2 * i] = history[1 + 2 * (i - 1)];
    history[2 + 2 * i] = history[2 + 2 * (i - 1)];
  }
  history[1] = scrambled;
  history[2] = word;
}

// ---------------------------------------------------------------------------------------------

TMainWorkSpace::TMainWorkSpace(TWorkspaceHost& host, TGraphics& graphics, TSoundPlayer* player,
                               std::unique_ptr<TRegistryKey> settings, const TWorkspacePanes& panes,
                               TCounter counter, std::int64_t frequency)
    : host_(host),
      panes_(panes),
      regKey_(std::move(settings)),
      holder_(std::make_unique<TBaseHolder>()),
      counter_(std::move(counter)),
      perfFrequency_(frequency > 0 ? frequency : 1) {
  holder_->OnProgress = [this](const std::string& text) {
    if (OnProgress) OnProgress(text);
  };
  holder_->DiskFullHandler = [this](const std::string& file) { return DiskFull(file); };
  holder_->AskRestore = [this](TStringBase&, const std::string& question) {
    return host_.AskYesNo(question);
  };
  holder_->Translate = [](const std::string& word) { return Strings().TranslateWord(word); };

  if (regKey_ == nullptr || !regKey_->Opened()) {
    const std::string file = regKey_ != nullptr ? regKey_->Location() : std::string();
    regKey_.reset();
    SettingsFailed(file);
  } else if (!regKey_->SetAside().empty()) {
    // The store starts empty and is written at exit as usual.
    host_.ShowMessage(Strings().Output(errCannotOpenRegistry) + "\r\n" + regKey_->Location() +
                      "\r\n" + Strings().Output(errSettingsMovedAside) + "\r\n" +
                      regKey_->SetAside());
  } else if (!regKey_->Writable()) {
    SettingsFailed(regKey_->Location());
  }

  windowProperties_ = std::make_unique<TBoardProperties>(graphics, player);
  clipboardProperties_ = std::make_unique<TBoardProperties>(graphics, player);
  printProperties_ = std::make_unique<TBoardProperties>(graphics, player);
  SetPrintAppearance(*printProperties_);

  if (panes_.JosekiComment != nullptr) panes_.JosekiComment->SetEditable(false);
  NodeChanged(nullptr, nullptr);
}

TMainWorkSpace::~TMainWorkSpace() {
  // The control panel is not told: its view of the workspace ends here.
  OnUpdateActions = nullptr;
  CloseAllWindows();
  SavePaneSources(holder_->PositionBase());
  holder_.reset();
  regKey_.reset();
}

void TMainWorkSpace::SettingsFailed(const std::string& file) {
  if (settingsFailed_) return;
  settingsFailed_ = true;
  std::string text = Strings().Output(errCannotOpenRegistry);
  if (!file.empty()) text += "\r\n" + Strings().Output(errSettingsNotSaved) + "\r\n" + file;
  host_.ShowMessage(text);
}

// The files the holder refused, told once after loading: a user must not take missing
// statistics, moves or comments for the data.
void TMainWorkSpace::ShowDamage() {
  if (holder_->Damage().empty()) return;
  std::string text = Strings().Output(errDamagedFiles);
  for (const THolderDamage& damage : holder_->Damage()) {
    text += "\r\n" + damage.Text();
    toldDamage_.push_back(damage.File);
  }
  host_.ShowMessage(text);
}

void TMainWorkSpace::ShowDamageMetInUse() {
  const std::size_t known = holder_->Damage().size();
  holder_->ReportDamageMetInUse();
  std::string text;
  for (std::size_t i = known; i < holder_->Damage().size(); ++i) {
    const THolderDamage& damage = holder_->Damage()[i];
    if (std::find(toldDamage_.begin(), toldDamage_.end(), damage.File) != toldDamage_.end())
      continue;
    toldDamage_.push_back(damage.File);
    text += "\r\n" + damage.Text();
  }
  // One message for what one step met, never one per row read.
  if (!text.empty()) host_.ShowMessage(Strings().Output(errDamagedFiles) + text);
}

bool TMainWorkSpace::DiskFull(const std::string& fileName) {
  return host_.AskOkCancel(Strings().Output(errDiskFull) + fileName);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TMainWorkSpace::ReadSettings() {
  TMemoryRegistry none;  // every value of a missing store reads as its default
  TRegistryKey& key = regKey_ != nullptr ? *regKey_ : none;
  options_.Load(key);
  if (!runHome_.empty()) {
    storedDirs_ = options_.Dirs;
    options_.Dirs = DefaultHolderDirs(runHome_);
  }
  // The setters load each kind of file, then Analyze binds them; the disk-full and restore
  // hooks are in place before the position base opens.
  holder_->ApplyStartDirs(options_.Dirs);
}

void TMainWorkSpace::FinishStart() {
  const TPanelPlace current = host_.PanelPlace();
  host_.SetPanelPlace(
      PlacePanel(options_.PanelPlace, host_.WorkArea(), current.Width, current.Height));

  options_.WindowAppearance.ApplyTo(*windowProperties_);
  windowProperties_->OnChange = [this](TBoardProperties&) { RefreshBoards(); };
  windowProperties_->Update();
  options_.ClipboardAppearance.ApplyTo(*clipboardProperties_);
  clipboardProperties_->Update();

  ShowDamage();

  TMemoryRegistry none;
  TRegistryKey& key = regKey_ != nullptr ? *regKey_ : none;
  LoadPaneSources(holder_->PositionBase());
  for (TPane* pane : panes_.All())
    if (pane != nullptr) pane->LoadPaneSettings(key);
  UpdateActions();
}

void TMainWorkSpace::LoadPaneSources(TPositionBase* base) {
  for (TPane* pane : panes_.All())
    if (pane != nullptr) pane->LoadSources(base);
}

void TMainWorkSpace::SavePaneSources(TPositionBase* base) {
  for (TPane* pane : panes_.All())
    if (pane != nullptr) pane->SaveSources(base);
}

void TMainWorkSpace::LoadSettings() {
  ReadSettings();
  FinishStart();
}

TWorkspaceOptions TMainWorkSpace::Options() const {
  TWorkspaceOptions options = options_;
  options.Dirs = holder_->Dirs();
  options.WindowAppearance = TAppearanceValues::Of(*windowProperties_);
  options.ClipboardAppearance = TAppearanceValues::Of(*clipboardProperties_);
  options.PanelPlace = TStoredPanelPlace::Of(host_.PanelPlace());
  return options;
}

TOptionsChanges TMainWorkSpace::SetOptions(const TWorkspaceOptions& options) {
  const TOptionsChanges changes = CompareOptions(Options(), options);
  if (changes == ocNone) return changes;
  options_ = options;
  if (changes & ocDirs) {
    // The windows show sub-nets and games of the bases about to be replaced.
    CloseAllWindows();
    // The edits are on disk, as one commit, before the base is replaced.
    SaveCommittedEdits();
    std::vector<std::string> damage;
    for (const THolderDamage& d : holder_->Damage()) damage.push_back(d.Text());
    holder_->ApplyOptionsDirs(options.Dirs);
    LoadPaneSources(holder_->PositionBase());
    // Files of the new folders that failed are told as at start; old news is not repeated.
    std::vector<std::string> now;
    for (const THolderDamage& d : holder_->Damage()) now.push_back(d.Text());
    if (now != damage) ShowDamage();
  }
  if (changes & (ocWindowAppearance | ocSound)) {
    options.WindowAppearance.ApplyTo(*windowProperties_);
    windowProperties_->Update();  // repaints the boards through OnChange
  }
  if (changes & ocClipboardAppearance) {
    options.ClipboardAppearance.ApplyTo(*clipboardProperties_);
    clipboardProperties_->Update();
  }
  if (changes & ocMouse)
    for (const TEntry& e : windows_)
      if (TBoardForm* form = e.Window->Form()) form->Board().SetMouseHolder(options.MouseHolder);
  if (changes & ocPanelPlace) {
    const TPanelPlace current = host_.PanelPlace();
    host_.SetPanelPlace(
        PlacePanel(options.PanelPlace, host_.WorkArea(), current.Width, current.Height));
  }
  if (OnOptionsChanged) OnOptionsChanged(changes);
  UpdateActions();
  return changes;
}

void TMainWorkSpace::SaveSettings() {
  if (regKey_ == nullptr || settingsFailed_) return;
  TRegistryKey& key = *regKey_;
  TWorkspaceOptions options = Options();
  if (!runHome_.empty() && options.Dirs == DefaultHolderDirs(runHome_)) options.Dirs = storedDirs_;
  options.Save(key);
  for (const TPane* pane : panes_.All())
    if (pane != nullptr) pane->SavePaneSettings(key);
  if (!key.Flush()) SettingsFailed(key.Location());
}

// ---------------------------------------------------------------------------------------------
// Window list

TMainWorkSpace::TList::iterator TMainWorkSpace::Find(const TWorkspaceWindow& window) {
  return std::find_if(windows_.begin(), windows_.end(),
                      [&](const TEntry& e) { return e.Window.get() == &window; });
}

TWorkspaceWindow* TMainWorkSpace::WindowOf(const TBoardForm* form) const {
  for (const TEntry& e : windows_)
    if (form != nullptr && e.Window->Form() == form) return e.Window.get();
  return nullptr;
}

TWorkspaceWindow* TMainWorkSpace::ActiveWindow() const {
  return windows_.empty() ? nullptr : windows_.front().Window.get();
}

TBoardForm* TMainWorkSpace::ActiveBoard() const {
  TWorkspaceWindow* head = ActiveWindow();
  return head != nullptr ? head->Form() : nullptr;
}

std::vector<TWorkspaceWindow*> TMainWorkSpace::WindowList() const {
  std::vector<TWorkspaceWindow*> list;
  for (const TEntry& e : windows_) list.push_back(e.Window.get());
  return list;
}

void TMainWorkSpace::LeaveHead() {
  if (TBoardForm* form = ActiveBoard()) form->LeaveWindow();
}

void TMainWorkSpace::UpdateActions() {
  if (OnUpdateActions) OnUpdateActions();
}

void TMainWorkSpace::AddWindow(std::unique_ptr<TWorkspaceWindow> window) {
  LeaveHead();
  windows_.push_front(TEntry{std::move(window)});
}

void TMainWorkSpace::ActivateWindow(TWorkspaceWindow& window) {
  auto it = Find(window);
  if (it != windows_.end() && it != windows_.begin()) {
    LeaveHead();
    windows_.splice(windows_.begin(), windows_, it);
  }
  UpdateActions();
}

void TMainWorkSpace::RemoveActiveWindow(bool free) {
  if (windows_.empty() || windows_.front().Window == nullptr) return;
  TWorkspaceWindow& head = *windows_.front().Window;
  LeaveHead();
  const bool alive = !head.Destroying();
  // A sub base list is also a game list window: it stores into its own record only.
  if (head.Kind() == TWindowKind::wkSubBaseList && alive) {
    if (options_.ListOptions[0].Remember) head.StoreListOptions(options_.ListOptions[0]);
    head.ClearListHook();
  } else if (head.Kind() == TWindowKind::wkGameList && alive) {
    TListOptions& options = options_.ListOptions[head.HistoryList() ? 1 : 2];
    if (options.Remember) head.StoreListOptions(options);
    head.ClearListHook();
  }
  if (TBoardForm* form = head.Form()) {
    if (alive && options_.AutoSaveBoardSize) {
      const auto kind = static_cast<std::size_t>(RegionKind(form->Board().Region()));
      if (kind < options_.BoardPointSize.size() && form->Board().PointSize() > 0) {
        options_.BoardPointSize[kind] = static_cast<std::uint32_t>(form->Board().PointSize());
        options_.BoardSizeLeft[kind] = static_cast<std::uint32_t>(form->Board().Margin());
      }
    }
    if (form->OnNodeChanged) form->OnNodeChanged(*form, nullptr);
    form->OnNodeChanged = nullptr;
    form->OnActivateHook = nullptr;
    // The lists that followed it keep their last position.
    for (const TEntry& e : windows_)
      if (e.Window->FollowedBoard == form) e.Window->FollowedBoard = nullptr;
  }
  std::unique_ptr<TWorkspaceWindow> window = std::move(windows_.front().Window);
  windows_.pop_front();
  window->OnClosing = nullptr;
  if (free)
    window.reset();
  else
    host_.DisposeWindow(std::move(window));
}

void TMainWorkSpace::CloseAllWindows() {
  while (!windows_.empty()) RemoveActiveWindow(true);
  UpdateActions();
}

void TMainWorkSpace::CloseActiveWindow() {
  if (TWorkspaceWindow* head = ActiveWindow()) head->RequestClose();
}

bool TMainWorkSpace::WindowClosing(TWorkspaceWindow& window) {
  auto it = Find(window);
  if (it == windows_.end()) return true;
  // A window closed by its own close box while another is active goes to the head first, so
  // that the window removed is the one closing.
  if (it != windows_.begin()) windows_.splice(windows_.begin(), windows_, it);
  TBoardForm* form = window.Form();
  if ((form != nullptr && form->Locked()) || window.ListLocked()) return false;
  RemoveActiveWindow(false);
  if (TWorkspaceWindow* head = ActiveWindow())
    head->Activate();
  else
    UpdateActions();
  return true;
}

void TMainWorkSpace::SwitchWindow() {
  if (windows_.size() < 2) return;
  TWorkspaceWindow& tail = *windows_.back().Window;
  tail.Activate();
  ActivateWindow(tail);
}

void TMainWorkSpace::ChooseWindow(TWorkspaceWindow* window) {
  if (window == nullptr || Find(*window) == windows_.end()) return;
  window->Activate();
  ActivateWindow(*window);
}

// ---------------------------------------------------------------------------------------------
// Window creation

void TMainWorkSpace::SetHooks(TWorkspaceWindow& window) {
  window.OnClosing = [this](TWorkspaceWindow& w) { return WindowClosing(w); };
  TBoardForm* form = window.Form();
  if (form == nullptr) return;
  form->OnActivateHook = [this, &window](TBoardForm&) { ActivateWindow(window); };
  // The panes would give a drill's answers away: they do not follow its window.
  if (window.Kind() != TWindowKind::wkDrill)
    form->OnNodeChanged = [this](TBoardForm& f, TSequence* node) { NodeChanged(&f, node); };
  if (auto* nety = dynamic_cast<TNetyForm*>(form);
      nety != nullptr && holder_->GameBase() != nullptr)
    nety->OnGamesAtPosition = [this, &window](TNetyForm&) { OpenGamesAtPosition(window); };
  if (auto* nety = dynamic_cast<TNetyForm*>(form);
      nety != nullptr && window.Kind() == TWindowKind::wkNet && nety->Net == holder_->JosekiNet())
    nety->OnDrillFromHere = [this, &window](TNetyForm&) { OpenDrill(&window); };
  if (window.Kind() == TWindowKind::wkNet) {
    // A letter pointed at on the board marks its row in the candidates table.
    form->OnPointerMoved = [this](TBoardForm& f, TBoardPoint display) {
      auto* candidates = dynamic_cast<TCandidatesPane*>(panes_.Candidates);
      if (candidates != nullptr && candidates->Visible()) candidates->PointerAt(f, display);
    };
    // The window may watch its own comment changes too; both run.
    auto own = std::move(form->OnCommentChanged);
    form->OnCommentChanged = [this, own](TBoardForm& f, TSequence* node) {
      if (own) own(f, node);
      JosekiCommentChanged(&f, node);
    };
  }
}

void TMainWorkSpace::SizeByRegion(TBoardForm& form) {
  const auto kind = static_cast<std::size_t>(RegionKind(form.Board().Region()));
  if (kind >= options_.BoardPointSize.size() || options_.BoardPointSize[kind] == 0) return;
  form.SizeBoard(static_cast<int>(options_.BoardPointSize[kind]),
                 static_cast<int>(options_.BoardSizeLeft[kind]));
}

void TMainWorkSpace::ShowAndPlace(TWorkspaceWindow& window) {
  window.Show();
  PlaceNewWindow(window);
  // The new window is the active one: the panes show its node whether or not the desktop
  // reports the activation.
  if (TBoardForm* form = window.Form()) form->UpdateStatus();
}

void TMainWorkSpace::PlaceNewWindow(TWorkspaceWindow& window) {
  TScreenRect frame = window.Frame();
  const TScreenRect desktop = host_.DesktopRect();
  // A window beyond any edge of the screens (a place on a monitor since unplugged) goes near
  // the work area's top left corner, with as much of it inside as fits.
  if (frame.Left < desktop.Left || frame.Top < desktop.Top || frame.Right > desktop.Right ||
      frame.Bottom > desktop.Bottom) {
    const TScreenRect work = host_.WorkArea();
    const int width = frame.Width(), height = frame.Height();
    frame.Left =
        std::max(work.Left, std::min(work.Left + 100 + host_.Random(50), work.Right - width));
    frame.Top =
        std::max(work.Top, std::min(work.Top + 50 + host_.Random(50), work.Bottom - height));
    frame.Right = frame.Left + width;
    frame.Bottom = frame.Top + height;
    window.SetFrame(frame);
  }
  if (TBoardForm* form = window.Form()) form->Board().SetMouseHolder(options_.MouseHolder);
}

TWorkspaceWindow* TMainWorkSpace::OpenNetWindow(TSubNety* net) {
  if (net == nullptr) return nullptr;
  net->Rewind();
  std::unique_ptr<TWorkspaceWindow> made = host_.CreateNetWindow(net, holder_->PositionBase());
  if (made == nullptr || made->Form() == nullptr) return nullptr;
  TWorkspaceWindow& window = *made;
  AddWindow(std::move(made));
  TBoardForm& form = *window.Form();
  form.Board().Properties = windowProperties_.get();
  form.Initialize();
  SetHooks(window);
  SizeByRegion(form);
  ShowAndPlace(window);
  return &window;
}

TWorkspaceWindow* TMainWorkSpace::OpenJoseki() {
  return OpenNetWindow(holder_->JosekiNet());
}

void TMainWorkSpace::FollowSource(TWorkspaceWindow& copy, TWorkspaceWindow& source) {
  TBoardForm& form = *copy.Form();
  TBoardForm& from = *source.Form();
  form.Board().Properties = windowProperties_.get();
  // A net window shows only the line walked and the candidates beside it, so its default line
  // may end on another candidate than the one shown: the copy follows the source's own line.
  if (copy.Kind() == TWindowKind::wkNet)
    form.FollowLine(from.Current());
  else if (from.MoveNumber() > 0)
    form.Forward(from.MoveNumber());
  if (from.Inverted()) form.InvertColours();
  form.ApplySymmetryCode(from.Board().Symmetry());
  SetHooks(copy);
  TScreenRect frame = source.Frame();
  frame.Left += kCopyOffset;
  frame.Top += kCopyOffset;
  frame.Right += kCopyOffset;
  frame.Bottom += kCopyOffset;
  copy.SetFrame(frame);
  ShowAndPlace(copy);
}

TWorkspaceWindow* TMainWorkSpace::DuplicateBoard() {
  TWorkspaceWindow* source = ActiveWindow();
  TBoardForm* from = source != nullptr ? source->Form() : nullptr;
  if (from == nullptr) return nullptr;
  std::unique_ptr<TWorkspaceWindow> made;
  if (source->Kind() == TWindowKind::wkNet) {
    if (source->PositionSetting()) return nullptr;
    if (source->Net() != nullptr) source->Net()->Rewind();
    made = host_.CreateNetWindow(source->Net(), holder_->PositionBase());
  } else {
    made = host_.CreateGameWindow();
  }
  if (made == nullptr || made->Form() == nullptr) return nullptr;
  TWorkspaceWindow& copy = *made;
  AddWindow(std::move(made));
  TBoardForm& form = *copy.Form();
  if (copy.Kind() == TWindowKind::wkNet) {
    form.Initialize();
    if (const TSequence* first = from->Root().FirstChild) {
      TSequence* target = form.Root().FirstChild;
      if (target == nullptr) target = NewNodeUnder(&form.Root());
      CopyTree(first, target, &form.Root());
    }
  } else if (auto* game = dynamic_cast<TGameForm*>(&form)) {
    game->Board().SetBoardSize(from->Board().BoardSize());
    game->Board().SetRegion(from->Board().Region());
    // The tree goes in before the window enters its root, so that the root's set-up stones
    // are shown.
    CopyTree(&from->Root(), &game->Root(), nullptr);
    ClearTenukiStates(&game->Root());
    game->Initialize();
    game->SetEditable(from->Editable());
    const auto* sourceGame = dynamic_cast<const TGameForm*>(from);
    game->TestBoard = sourceGame != nullptr && sourceGame->TestBoard;
  }
  FollowSource(copy, *source);
  return &copy;
}

TWorkspaceWindow* TMainWorkSpace::CreateTestBoard(TTestBoardSender sender) {
  TWorkspaceWindow* source = ActiveWindow();
  TBoardForm* from = source != nullptr ? source->Form() : nullptr;
  if (from == nullptr || from->Current() == nullptr) return nullptr;
  std::unique_ptr<TWorkspaceWindow> made = host_.CreateGameWindow();
  auto* game = made != nullptr ? dynamic_cast<TGameForm*>(made->Form()) : nullptr;
  if (game == nullptr) return nullptr;
  TWorkspaceWindow& copy = *made;
  AddWindow(std::move(made));
  game->Board().SetBoardSize(from->Board().BoardSize());
  game->Board().SetRegion(from->Board().Region());
  // Only the line from the start to the source's node, without side branches.
  CopyPath(from->Current(), &game->Root());
  ClearTenukiStates(&game->Root());
  game->Initialize();
  FollowSource(copy, *source);
  // Moves added on a game board are kept; on a test board they are test moves.
  game->TestBoard = sender == TTestBoardSender::tbTestBoard;
  return &copy;
}

TWorkspaceWindow* TMainWorkSpace::OpenGameWindow(const TGame& gameRecord, int moveNumber,
                                                 int symmetry, bool inverted) {
  std::unique_ptr<TWorkspaceWindow> made = host_.CreateGameWindow();
  auto* game = made != nullptr ? dynamic_cast<TGameForm*>(made->Form()) : nullptr;
  if (game == nullptr) return nullptr;
  TWorkspaceWindow& window = *made;
  AddWindow(std::move(made));
  LoadGameTree(gameRecord, &game->Root());
  if (gameRecord.BoardSize >= 2) game->Board().SetBoardSize(gameRecord.BoardSize);
  game->Board().Properties = windowProperties_.get();
  game->Initialize();
  game->ApplySymmetryCode(symmetry);
  if (moveNumber != 0) game->Forward(moveNumber);
  if (inverted) game->InvertColours();
  SetHooks(window);
  game->SetEditable(false);
  game->TestBoard = false;
  SizeByRegion(*game);
  ShowAndPlace(window);
  host_.ActivateControlPanel();
  window.Activate();
  ActivateWindow(window);
  host_.ProcessMessages();
  return &window;
}

TWorkspaceWindow* TMainWorkSpace::OpenGamesList() {
  TSubBase* subBase = holder_->GameBaseSubBase();
  if (subBase == nullptr) return nullptr;
  std::unique_ptr<TWorkspaceWindow> made = host_.CreateSubBaseListWindow(
      *subBase, SortIndexesOf(*holder_, subBase), options_.ListOptions[0]);
  if (made == nullptr) return nullptr;
  TWorkspaceWindow& window = *made;
  AddWindow(std::move(made));
  SetHooks(window);
  window.SetListEvents({
      [this](int count) { return GamesLoadingProgress(count, count); },
      [this] {
        host_.HideGamesProgress();
        ShowDamageMetInUse();  // the page read sort index entries
      },
      [this](const TGame& game) { OpenGameWindow(game, 0, 0); },
      [this, &window] { ActivateWindow(window); },
  });
  ShowAndPlace(window);
  ActivateWindow(window);
  return &window;
}

TWorkspaceWindow* TMainWorkSpace::OpenGamesAtPosition(TWorkspaceWindow& netWindow) {
  TBoardForm* net = netWindow.Form();
  if (net == nullptr || netWindow.Kind() != TWindowKind::wkNet || holder_->GameBase() == nullptr)
    return nullptr;
  std::unique_ptr<TWorkspaceWindow> made = host_.CreatePositionGamesWindow(
      *holder_, net->ShownStones(), options_.ListOptions[2],
      [this](const TGame& game, int moveNumber, const TBoardTurn& turn) {
        OpenGameWindow(game, moveNumber, turn.Symmetry, turn.Inverted);
      });
  if (made == nullptr) return nullptr;
  TWorkspaceWindow& window = *made;
  window.FollowedBoard = net;
  AddWindow(std::move(made));
  SetHooks(window);
  // The net window may have been turned or inverted since its node last changed: the games
  // open as it shows the corner when the list is used.
  window.SetListEvents({nullptr, nullptr, nullptr, [this, &window] {
                          if (window.FollowedBoard != nullptr)
                            window.PositionShown(window.FollowedBoard->ShownStones());
                          ActivateWindow(window);
                        }});
  ShowAndPlace(window);
  ActivateWindow(window);
  return &window;
}

TWorkspaceWindow* TMainWorkSpace::OpenDrill(TWorkspaceWindow* netWindow) {
  TSubNety* net = holder_->JosekiNet();
  if (net == nullptr || (netWindow != nullptr && netWindow->Form() == nullptr)) return nullptr;
  net->Rewind();
  auto log = std::make_unique<TReviewLog>();
  if (!log->Open((std::filesystem::path(FirstRunHome()) / kReviewLogName).string()))
    host_.ShowMessage(log->LastError());
  else if (!log->Damage().empty())
    host_.ShowMessage(log->Damage() + "\r\n" + log->SetAside());
  // A drill from a net window's node drills that branch, whatever the settings' source.
  TDrillSettings settings = options_.Drill;
  if (netWindow != nullptr) settings.Source = TDrillSource::Branch;
  const TDrillOptions options = WithSettings({}, settings);
  const auto seed =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::unique_ptr<TWorkspaceWindow> made =
      host_.CreateDrillWindow(*net, holder_->PositionBase(), std::move(log), options, seed);
  auto* drill = made != nullptr ? dynamic_cast<TDrillForm*>(made->Form()) : nullptr;
  if (drill == nullptr) return nullptr;
  TWorkspaceWindow& window = *made;
  AddWindow(std::move(made));
  drill->Board().Properties = windowProperties_.get();
  drill->Initialize();
  drill->OnOpenPosition = [this](const std::string& moves) { OpenNetAt(moves); };
  drill->OnSettingsChanged = [this](const TDrillSettings& s) { options_.Drill = s; };
  SetHooks(window);
  drill->Start(netWindow != nullptr ? drill->PathOf(*netWindow->Form()) : TDrillPath{});
  ShowAndPlace(window);
  ActivateWindow(window);
  return &window;
}

TWorkspaceWindow* TMainWorkSpace::OpenNetAt(const std::string& moves) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < moves.size();) {
    const std::size_t end = std::min(moves.find(' ', at), moves.size());
    if (end > at) words.push_back(moves.substr(at, end - at));
    at = end + 1;
  }
  const std::optional<TDrillPath> path = ParsePath(words);
  TWorkspaceWindow* window = OpenNetWindow(holder_->JosekiNet());
  if (window == nullptr || !path) return window;
  TBoardForm& form = *window->Form();
  // The new window shows the net in its default orientation, as the card's moves are given.
  for (const TMoveWord m : *path) {
    const bool white = (m & kWhiteBit) != 0;
    if (white == BlackToPlay(form.Current())) form.PlayMove(kPassPoint);
    const TBoardPoint point =
        form.Board().DisplayToCaller(static_cast<TBoardPoint>(m & kPointMask)) & kPointMask;
    if (form.PlayMove(point) != 1) break;
  }
  form.Refresh();
  return window;
}

void TMainWorkSpace::RefreshBoards() {
  for (const TEntry& e : windows_) {
    if (TBoardForm* form = e.Window->Form()) {
      form->Board().RebuildBackground();
      form->Board().RedrawAll();
      form->Refresh();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Node changes

void TMainWorkSpace::NodeChanged(TBoardForm* window, TSequence* node) {
  const std::array<TPane*, kPaneSlotCount> panes = panes_.All();
  if (node == nullptr) {
    for (TPane* pane : panes) {
      if (pane == nullptr) continue;
      pane->Show({});
      pane->SetVisible(false);
    }
    UpdateActions();
    return;
  }
  if (window == nullptr || ActiveBoard() != window) return;
  TWorkspaceWindow* entry = WindowOf(window);
  const bool isNet = entry != nullptr && entry->Kind() == TWindowKind::wkNet;
  TSubNety* net = isNet ? entry->Net() : nullptr;
  const bool onJoseki = isNet && net != nullptr && net == holder_->JosekiNet();
  const TNodePlace place = onJoseki ? TNodePlace::npJosekiNet
                           : isNet  ? TNodePlace::npNetWindow
                                    : TNodePlace::npGameWindow;

  // The caption follows the node: a net move shows the net's name, a game off the joseki net
  // its players (and joins the recently viewed games).
  const TNodeClass nodeClass = NodeClassOf(node->Kind);
  if (nodeClass == TNodeClass::ncNetMove && net != nullptr) window->SetCaption(net->NetName());
  if (nodeClass == TNodeClass::ncGame && !onJoseki) {
    const TGame* game = GameOf(node);
    if (game != nullptr) RecordGame(*game, 0, 0);
    const std::string players = game != nullptr ? PlayersText(*game) : std::string();
    window->SetCaption(players.empty() ? Strings().Output(outGame) : players);
  }

  // The lists of the games at this window's position follow it.
  if (isNet)
    for (const TEntry& e : windows_)
      if (e.Window->FollowedBoard == window) e.Window->PositionShown(window->ShownStones());

  const TPaneSet shown = PaneFor(node->Kind, place);
  for (std::size_t i = 0; i < panes.size(); ++i)
    if (panes[i] != nullptr && !PaneIn(shown, i)) panes[i]->SetVisible(false);
  for (std::size_t i = 0; i < panes.size(); ++i) {
    if (panes[i] != nullptr && PaneIn(shown, i)) {
      panes[i]->SetVisible(true);
      panes[i]->Show({node, window, net, onJoseki ? holder_->GameBase() : nullptr});
    }
  }
  // The step read statistic records, and the lists that follow read sort index entries.
  ShowDamageMetInUse();
  UpdateActions();
}

void TMainWorkSpace::JosekiCommentChanged(TBoardForm*, TSequence* node) {
  TJosekiCommentPane* joseki = panes_.JosekiComment;
  if (joseki == nullptr || node == nullptr || joseki->Node() != node) return;
  // The window saves the node when this returns: the pane's pending edit goes in first, hidden
  // or not. A reload after a failed flush would drop the edit, so the pane keeps it instead.
  if (joseki->Flush() && joseki->Visible()) joseki->Reload();
}

void TMainWorkSpace::RecordGame(const TGame& game, int m, int s) {
  TSubBase* base = holder_->AllSubBase();
  if (base == nullptr) base = holder_->GameSubBase();
  if (base == nullptr) base = holder_->UserSubBase();
  if (base == nullptr) return;
  RecordHistory(options_.History, base->Identity(), static_cast<std::uint32_t>(game.GameNo), m, s,
                options_.ListOptions[1].MaxCount);
}

// ---------------------------------------------------------------------------------------------

bool TMainWorkSpace::SaveBase() {
  TPositionBase* base = holder_->PositionBase();
  if (base == nullptr || base->ReadOnly()) return false;
  // What the user sees saved is saved: the node being edited and the comment sources too.
  if (TBoardForm* form = ActiveBoard()) form->CommitNode();
  SavePaneSources(base);
  base->SetSaveEnabled(true);
  // A save that cannot be committed (a full disk) leaves the files as they were and keeps the
  // edits in memory: reopening would drop them.
  if (!base->Save()) return false;
  const bool reopened = base->Reopen();
  LoadPaneSources(base);
  return reopened;
}

namespace {

// The position base's five files.
std::array<TCustomSaveMap*, 5> BaseFiles(TPositionBase& base) {
  return {&base, &base.CommentBase().HolderFile(), &base.CommentBase().TagFile(),
          &base.LetterBase().HolderFile(), &base.LetterBase().TagFile()};
}

bool HoldsUnsaved(TPositionBase& base) {
  const auto files = BaseFiles(base);
  return std::any_of(files.begin(), files.end(), [](TCustomSaveMap* f) { return f->Changed(); });
}

// Changes whenever anything is written into the base's images.
std::uint64_t EditMark(TPositionBase& base) {
  std::uint64_t mark = 0;
  for (TCustomSaveMap* f : BaseFiles(base)) mark += f->Writes();
  return mark;
}

}  // namespace

bool TMainWorkSpace::UnsavedEdits() const {
  TPositionBase* base = holder_->PositionBase();
  return base != nullptr && base->SaveEnabled() && HoldsUnsaved(*base);
}

void TMainWorkSpace::TellUnsaved(bool unsaved) {
  if (unsaved == unsavedShown_) return;
  unsavedShown_ = unsaved;
  if (OnUnsaved) OnUnsaved(unsaved);
}

bool TMainWorkSpace::AutoSaveTick() {
  TPositionBase* base = holder_->PositionBase();
  const bool unsaved = !importing_ && UnsavedEdits();
  TellUnsaved(unsaved);
  if (!unsaved) return false;
  const std::int64_t now = counter_ ? counter_() : 0;
  const std::uint64_t mark = EditMark(*base);
  if (mark != editMark_) {
    // A new edit: wait until the edits have been quiet for a while.
    editMark_ = mark;
    editSeen_ = now;
    return false;
  }
  if (now - editSeen_ < kAutoSaveQuietSeconds * perfFrequency_) return false;
  if (lastAutoSave_ && now - *lastAutoSave_ < kAutoSaveIntervalSeconds * perfFrequency_)
    return false;
  lastAutoSave_ = now;
  const bool saved = SaveCommittedEdits();
  TellUnsaved(UnsavedEdits());
  return saved;
}

bool TMainWorkSpace::SaveCommittedEdits() {
  TPositionBase* base = holder_->PositionBase();
  if (base == nullptr || !base->SaveEnabled()) return true;
  SavePaneSources(base);
  if (!HoldsUnsaved(*base)) return true;
  // Only what is committed: the node being edited and text being typed stay where they are.
  // A failed save leaves every file as it was and the edits in memory.
  const bool saved = base->Save();
  editMark_ = EditMark(*base);
  return saved;
}

// ---------------------------------------------------------------------------------------------
// The first start

std::string TMainWorkSpace::FirstRunHome() const {
  if (!runHome_.empty()) return runHome_;
  // A single net folder named as a home's: that home.
  const std::filesystem::path net(holder_->NetDirs());
  if (!net.empty() && holder_->NetDirs().find(';') == std::string::npos &&
      net.filename() == kNetDir)
    return net.parent_path().string();
  return UserHomeDir();
}

bool TMainWorkSpace::OfferFirstRun() {
  while (holder_->JosekiNet() == nullptr) {
    std::string text = Strings().Output(errNoJosekiNet);
    const std::string& nets = holder_->NetDirs();
    text += "\r\n" + (nets.empty() ? FirstRunHome() : nets);
    switch (host_.AskFirstRun(text)) {
      case TFirstRunChoice::frBuild: {
        const std::optional<std::string> folder =
            host_.AskFolder(Strings().Output(outChooseSgfFolder), UserHomeDir());
        if (folder) {
          const std::string home = FirstRunHome();
          if (BuildFirstDatabase(*folder, home)) {
            // The user's own moves and comments go into the home's user game base.
            std::error_code error;
            std::filesystem::create_directories(DefaultHolderDirs(home).PositionDir, error);
            ReloadBases(DefaultHolderDirs(home));
          }
        }
        break;
      }
      case TFirstRunChoice::frChooseHome: {
        const std::optional<std::string> home =
            host_.AskFolder(Strings().Output(outChooseHome), FirstRunHome());
        if (home) ReloadBases(DefaultHolderDirs(*home));
        break;
      }
      case TFirstRunChoice::frLater:
        return false;
    }
  }
  return true;
}

bool TMainWorkSpace::BuildFirstDatabase(const std::string& folder, const std::string& home) {
  std::vector<std::string> missing;
  const std::vector<std::string> files = CollectInputFiles({folder}, missing);
  if (files.empty()) {
    host_.ShowMessage(Strings().Output(errNoSgfFiles) + "\r\n" + folder);
    return false;
  }
  TBuildOptions options;
  options.Progress = [this](const TBuildProgress& p) {
    if (!ProgressDue() && p.FilesDone < p.FilesTotal) return;
    host_.ShowBuildProgress(p.FilesDone, p.FilesTotal, p.Games);
    host_.ProcessMessages();
  };
  TBuildSummary summary;
  const bool built = BuildDatabase(files, home, options, summary);
  host_.ShowBuildProgress(0, 0, 0);
  if (!built) {
    std::string text = summary.Error;
    for (const std::string& note : summary.ReaderNotes) text += "\r\n" + note;
    host_.ShowMessage(text);
  }
  return built;
}

void TMainWorkSpace::ReloadBases(const THolderDirs& dirs) {
  CloseAllWindows();
  SaveCommittedEdits();
  // Forgetting every folder first makes the holder load the same folders afresh.
  holder_->ApplyOptionsDirs(THolderDirs{});
  options_.Dirs = dirs;
  holder_->ApplyOptionsDirs(dirs);
  LoadPaneSources(holder_->PositionBase());
  ShowDamage();
  UpdateActions();
}

bool TMainWorkSpace::ProgressDue() {
  const std::int64_t now = counter_ ? counter_() : 0;
  if ((now - progressLastTick_) * 10 < perfFrequency_) return false;
  progressLastTick_ = now;
  return true;
}

bool TMainWorkSpace::GamesLoadingProgress(int total, int count) {
  if (total > progressTotal_) progressTotal_ = count * 10;
  if (!ProgressDue()) return false;
  const bool stop = host_.ShowGamesProgress(progressTotal_, count);
  host_.ProcessMessages();
  return stop;
}

// ---------------------------------------------------------------------------------------------
// The joseki import

std::optional<TImportResult> TMainWorkSpace::ImportJoseki() {
  TSubNety* net = holder_->JosekiNet();
  TPositionBase* base = holder_->PositionBase();
  if (importing_ || host_.GamesProgressVisible() || net == nullptr || base == nullptr ||
      base->ReadOnly())
    return std::nullopt;
  const std::optional<std::string> file =
      host_.AskImportFile(importFolder_.empty() ? UserHomeDir() : importFolder_);
  if (!file) return std::nullopt;
  importFolder_ = std::filesystem::path(*file).parent_path().string();

  importing_ = true;
  // What the user typed into an open joseki window is stored before the import writes the
  // same positions.
  for (const TEntry& e : windows_)
    if (e.Window->Net() == net && e.Window->Form() != nullptr) e.Window->Form()->CommitNode();
  // The user's edits are on disk before the import writes into the same base.
  SaveCommittedEdits();
  TImportVarsProgress* progress = host_.ImportProgress();
  if (progress != nullptr) progress->Begin();
  TJosekiImport importer(net, base, progress);
  // Updates are throttled by the workspace's counter.
  importer.Clock = [this] { return CounterTime(); };
  const TImportResult result = importer.ImportFile(*file);
  if (progress != nullptr) {
    if (result.Outcome == TImportOutcome::Imported)
      progress->Finish(result.Counters);
    else
      progress->Cancel();
  }
  importing_ = false;
  if (result.Outcome == TImportOutcome::Imported) ShowImportedMoves(net);
  UpdateActions();
  return result;
}

std::chrono::steady_clock::time_point TMainWorkSpace::CounterTime() const {
  const std::int64_t ticks = counter_ ? counter_() : 0;
  const std::chrono::duration<double> seconds(static_cast<double>(ticks) /
                                              static_cast<double>(perfFrequency_));
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(seconds));
}

void TMainWorkSpace::ShowImportedMoves(TSubNety* net) {
  for (const TEntry& e : windows_)
    if (e.Window->Net() == net)
      if (auto* nety = dynamic_cast<TNetyForm*>(e.Window->Form())) nety->ReloadUserMoves();
}

}  // namespace kessaro
