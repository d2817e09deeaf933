// Printing from the workspace: the active board window, or the games selected in a games list
// window, printed from private copies into a print target the screen chose (a printer, a PDF
// file), and the print preview of such a copy. The user's windows are only read.
#include "display/NullGraphics.h"
#include "printing/PrintDiagrams.h"
#include "records/BoardFormFunc.h"
#include "workspace/GameForm.h"
#include "workspace/NetyForm.h"
#include "workspace/wspMain.h"

namespace kessaro {

namespace {

// The copies are never shown: one null host and graphics serve them all.
TBoardFormHost& HiddenHost() {
  static TNullBoardFormHost host;
  return host;
}
TGraphics& HiddenGraphics() {
  static TNullGraphics graphics;
  return graphics;
}

bool IsListWindow(const TWorkspaceWindow& window) {
  return window.Kind() == TWindowKind::wkSubBaseList || window.Kind() == TWindowKind::wkGameList;
}

// A net window shaded for a search (or setting up a position) prints nothing.
bool Printable(const TWorkspaceWindow& window, const TBoardForm& form) {
  return window.Kind() != TWindowKind::wkNet ||
         (!window.PositionSetting() && !form.Board().ShadowBoard);
}

}  // namespace

std::unique_ptr<TBoardForm> TMainWorkSpace::PrintCopy(TWorkspaceWindow& window) {
  TBoardForm* from = window.Form();
  if (from == nullptr || !Printable(window, *from)) return nullptr;
  std::unique_ptr<TBoardForm> copy;
  if (window.Kind() == TWindowKind::wkNet) {
    if (window.Net() != nullptr) window.Net()->Rewind();
    copy = std::make_unique<TNetyForm>(HiddenHost(), HiddenGraphics(), window.Net(),
                                       holder_->PositionBase());
    copy->Initialize();
    if (const TSequence* first = from->Root().FirstChild) {
      TSequence* target = copy->Root().FirstChild;
      if (target == nullptr) target = NewNodeUnder(&copy->Root());
      CopyTree(first, target, &copy->Root());
    }
  } else {
    auto game = std::make_unique<TGameForm>(HiddenHost(), HiddenGraphics());
    game->Board().SetBoardSize(from->Board().BoardSize());
    game->Board().SetRegion(from->Board().Region());
    CopyTree(&from->Root(), &game->Root(), nullptr);
    ClearTenukiStates(&game->Root());
    game->Initialize();
    game->SetEditable(false);
    copy = std::move(game);
  }
  copy->Board().Properties = windowProperties_.get();
  // The copy walks to the source's own node, not merely to its move number: the source may
  // stand in a variation.
  copy->FollowLine(from->Current());
  if (from->Inverted()) copy->InvertColours();
  copy->ApplySymmetryCode(from->Board().Symmetry());
  return copy;
}

std::unique_ptr<TBoardForm> TMainWorkSpace::GameCopy(const TGame& game) {
  auto form = std::make_unique<TGameForm>(HiddenHost(), HiddenGraphics());
  if (!LoadGameTree(game, &form->Root())) return nullptr;
  if (game.BoardSize >= 2) form->Board().SetBoardSize(game.BoardSize);
  form->Board().Properties = windowProperties_.get();
  form->Initialize();
  form->SetEditable(false);
  return form;
}

bool TMainWorkSpace::CanPrintActiveWindow() const {
  const TWorkspaceWindow* active = ActiveWindow();
  if (active == nullptr) return false;
  // A games list prints its selected games; which are selected is asked when it prints.
  if (IsListWindow(*active)) return active->Kind() == TWindowKind::wkSubBaseList;
  auto* window = const_cast<TWorkspaceWindow*>(active);
  const TBoardForm* form = window->Form();
  return form != nullptr && Printable(*active, *form);
}

bool TMainWorkSpace::PrintForms(const std::vector<TBoardForm*>& forms, TPrintTarget& target) {
  if (forms.empty()) return false;
  TPrintOptions& options = options_.PrintOptions;
  ComputePageLayout(options, *forms.front(), target);
  // Several games follow each other in one job: the first begins it, the last ends it. A
  // failed game has aborted the job.
  int pageY = 0;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const bool first = i == 0, last = i + 1 == forms.size();
    const TJobPhase phase = first && last ? jpSingle : first ? jpFirst : last ? jpLast : jpFurther;
    if (!PrintDiagrams(options, *forms[i], *printProperties_, pageY, phase, target)) return false;
  }
  return true;
}

bool TMainWorkSpace::PrintActiveWindow(TPrintTarget& target, bool keepType) {
  TWorkspaceWindow* active = ActiveWindow();
  if (active == nullptr || !CanPrintActiveWindow()) return false;
  if (!IsListWindow(*active)) {
    std::unique_ptr<TBoardForm> copy = PrintCopy(*active);
    return copy != nullptr && PrintForms({copy.get()}, target);
  }
  // One hidden game window per selected game, from its start, as the game is stored.
  std::vector<std::unique_ptr<TBoardForm>> copies;
  active->ForEachSelectedGame([&copies, this](const TGame& game) {
    if (auto form = GameCopy(game)) copies.push_back(std::move(form));
  });
  if (copies.empty()) return false;
  const TDiagramType type = options_.PrintOptions.DiagramType;
  if (!keepType) options_.PrintOptions.DiagramType = dtGame;
  std::vector<TBoardForm*> forms;
  for (const auto& copy : copies) forms.push_back(copy.get());
  const bool printed = PrintForms(forms, target);
  if (!keepType) options_.PrintOptions.DiagramType = type;
  return printed;
}

bool TMainWorkSpace::PrintPreview(TCommandUi& ui) {
  TWorkspaceWindow* active = ActiveWindow();
  if (active == nullptr || !CanPrintActiveWindow()) return false;
  std::unique_ptr<TBoardForm> copy;
  const bool list = IsListWindow(*active);
  if (list)
    active->ForFocusedGame([&copy, this](const TGame& game) { copy = GameCopy(game); });
  else
    copy = PrintCopy(*active);
  if (copy == nullptr) return false;
  TPrintOptions& options = options_.PrintOptions;
  // A game of a list is previewed as game diagrams; the type the user had comes back after,
  // unless the page setup of the preview chose another.
  const TDiagramType type = options.DiagramType;
  if (list) options.DiagramType = dtGame;
  TPrintPreviewJob job;
  job.Options = &options;
  job.MakePages = [this, form = copy.get()](TPrintOptions& o, TPrintTarget& target) {
    ComputePageLayout(o, *form, target);
    int pageY = 0;
    return PrintDiagrams(o, *form, *printProperties_, pageY, jpSingle, target);
  };
  // The Print button prints as the Print action does, keeping the type the options hold.
  job.Print = [this, &ui] {
    if (auto printer = ui.AskPrinter(true)) PrintActiveWindow(*printer, true);
  };
  ui.RunPrintPreview(job);
  if (list && options.DiagramType == dtGame) options.DiagramType = type;
  return true;
}

}  // namespace kessaro
