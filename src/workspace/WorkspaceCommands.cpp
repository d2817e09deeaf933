// The commands the workspace answers: those that need no window and those that act on the
// window list or need the workspace's appearances.
#include "strings/StringsHolder.h"
#include "workspace/NetyForm.h"
#include "workspace/Options.h"
#include "workspace/wspMain.h"

namespace kessaro {

namespace {

using A = TAction;

// The image index the sound action shows: 36 while the click sound is on, 35 while it is off.
constexpr int kSoundOnImage = 36;
constexpr int kSoundOffImage = 35;

}  // namespace

// Sets the state of each action this workspace answers, from the open windows, the active window
// and the bases the holder has open; entries for other actions in answers are not touched here.
void TMainWorkSpace::AnswerStates(TActionAnswers& answers) const {
  const bool board = ActiveBoard() != nullptr;
  const bool anyWindow = !windows_.empty();
  // A position base opened read-only (it failed its checks) takes no import and no save.
  const bool positions = holder_->PositionBase() != nullptr && !holder_->PositionBase()->ReadOnly();
  // Gives one state to every action in the list; a disabled state made by EnabledOr carries the
  // reason text index passed with it.
  const auto set = [&answers](std::initializer_list<TAction> actions, TActionState state) {
    for (const TAction a : actions) Answer(answers, a) = state;
  };
  set({A::actImportJoseki, A::actSaveBase}, EnabledOr(positions, whyNoUserBase));
  set({A::actOptions, A::actPageSetup}, EnabledIf(true));
  set({A::actJoseki, A::actDrill}, EnabledOr(holder_->JosekiNet() != nullptr, whyNoJosekiNet));
  set({A::actGamesList}, EnabledIf(holder_->GameBaseSubBase() != nullptr));
  // Games at a position need a game base and an active window of the net kind; switching needs an
  // active board and at least two windows, so a single window shows the whyOneWindow reason.
  const TWorkspaceWindow* active = ActiveWindow();
  set({A::actGamesAtPosition}, EnabledIf(holder_->GameBase() != nullptr && active != nullptr &&
                                         active->Kind() == TWindowKind::wkNet));
  set({A::actSound},
      TActionState{true, false,
                   windowProperties_->Click.SoundOn() ? kSoundOnImage : kSoundOffImage});
  set({A::actDuplicateBoard, A::actCreateTestBoard, A::actCreateGameBoard},
      EnabledOr(board, whyNoBoardWindow));
  set({A::actSwitchWindow}, EnabledOr(board && windows_.size() > 1, whyOneWindow));
  set({A::actClose, A::actCloseAll, A::actCopy}, EnabledOr(anyWindow, whyNoWindow));
  set({A::actPrint, A::actPrintSilent, A::actExportPdf, A::actPrintPreview},
      EnabledOr(CanPrintActiveWindow(), whyNothingToPrint));
}

// Returns false for any action not handled here, and for games at a position when there is no
// active window or no list could be opened; every other handled action returns true.
bool TMainWorkSpace::Execute(TAction a, TCommandUi& ui) {
  switch (a) {
    case A::actImportJoseki:
      ImportJoseki();
      return true;
    case A::actSaveBase:
      SaveBase();
      return true;
    case A::actJoseki:
      OpenJoseki();
      return true;
    case A::actDrill:
      OpenDrill();
      return true;
    case A::actGamesList:
      OpenGamesList();
      return true;
    case A::actGamesAtPosition:
      if (TWorkspaceWindow* active = ActiveWindow()) return OpenGamesAtPosition(*active) != nullptr;
      return false;
    case A::actSound:
      // Flips the click sound in the window properties; the next AnswerStates shows the other
      // image.
      windowProperties_->Click.SetSoundOn(!windowProperties_->Click.SoundOn());
      return true;
    case A::actOptions:
      ShowOptions(ui);
      return true;
    case A::actPageSetup:
      ShowPageSetup(ui);
      return true;
    case A::actDuplicateBoard:
      DuplicateBoard();
      return true;
    case A::actCreateTestBoard:
      CreateTestBoard(TTestBoardSender::tbTestBoard);
      return true;
    case A::actCreateGameBoard:
      CreateTestBoard(TTestBoardSender::tbGameBoard);
      return true;
    case A::actSwitchWindow:
      SwitchWindow();
      return true;
    case A::actClose:
      CloseActiveWindow();
      return true;
    case A::actCloseAll:
      CloseAllWindows();
      return true;
    case A::actPrint:
    case A::actPrintSilent:
      // The flag tells AskPrinter whether the plain print action asked; a null answer prints
      // nothing.
      if (auto printer = ui.AskPrinter(a == A::actPrint)) PrintActiveWindow(*printer);
      return true;
    case A::actPrintPreview:
      PrintPreview(ui);
      return true;
    case A::actExportPdf:
      // The file counts as written only once it is complete on the disk.
      if (auto pdf = ui.AskPdfFile(); pdf != nullptr) {
        // The printout runs first and Finish is called whatever it returned, so one message covers
        // either failure; with no file chosen nothing is printed and no message shows.
        const bool printed = PrintActiveWindow(*pdf);
        if (!pdf->Finish() || !printed) host_.ShowMessage(Strings().Output(errCannotWritePdf));
      }
      return true;
    case A::actCopy:
      // Without an active board, nothing is copied, even though the action is enabled whenever any
      // window is open.
      if (TBoardForm* form = ActiveBoard()) ui.CopyBoardPicture(*form, *clipboardProperties_);
      return true;
    default:
      return false;
  }
}

// The dialog starts from the current options and from the game comment pane's info order, or the
// default order without that pane. An accepted dialog is merged into the current record through
// Result; a cancelled one changes nothing. The action states are refreshed in both cases.
void TMainWorkSpace::ShowOptions(TCommandUi& ui) {
  const TWorkspaceOptions current = Options();
  TOptions dialog;
  dialog.Load(current,
              panes_.GameComment != nullptr ? panes_.GameComment->InfoOrder() : DefaultInfoOrder());
  // The joseki pane saves its sources into the position base before the dialog opens, whether or
  // not the dialog is then accepted.
  if (panes_.JosekiComment != nullptr && holder_->PositionBase() != nullptr)
    panes_.JosekiComment->SaveSources(holder_->PositionBase());
  if (ui.RunOptions(dialog)) {
    SetOptions(dialog.Result(current));
    // The pane lists its fields again only when they changed.
    if (panes_.GameComment != nullptr && dialog.InfoOrder() != panes_.GameComment->InfoOrder())
      panes_.GameComment->SetInfoOrder(dialog.InfoOrder());
  }
  UpdateActions();
}

void TMainWorkSpace::ShowPageSetup(TCommandUi& ui) {
  TWorkspaceOptions options = Options();
  if (ui.RunPageSetup(options.PrintOptions)) SetOptions(options);
}

// Null when no window is active.
TCommandTarget* TMainWorkSpace::ActiveCommands() {
  TWorkspaceWindow* active = ActiveWindow();
  return active != nullptr ? active->Commands() : nullptr;
}

// Windows without a board form are skipped, and the rest keep the window list's order.
std::vector<TBoardForm*> TMainWorkSpace::BoardWindows() const {
  std::vector<TBoardForm*> forms;
  for (const TEntry& entry : windows_)
    if (TBoardForm* form = entry.Window->Form()) forms.push_back(form);
  return forms;
}

// Each item pairs a caption with the window's pointer, which ChooseWindowItem later only compares.
std::vector<TWindowItem> TMainWorkSpace::WindowItems() const {
  std::vector<TWindowItem> items;
  for (const TEntry& entry : windows_)
    items.push_back({entry.Window->Caption(), entry.Window.get()});
  return items;
}

void TMainWorkSpace::ChooseWindowItem(const void* window) {
  // The item may name a window that has closed since the menu opened: only a window still in
  // the list is activated.
  for (const TEntry& entry : windows_)
    if (entry.Window.get() == window) return ChooseWindow(entry.Window.get());
}

}  // namespace kessaro
