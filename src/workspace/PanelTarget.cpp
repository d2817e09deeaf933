/*
 * Answers the control panel's state questions by reading the workspace, and passes the panel's
 * commands on to the workspace. Snapshot always fills the workspace-wide fields: whether a
 * position base and a joseki net are open, the sound setting and the window count. It then adds
 * fields according to the active window's kind. A list window gives only its lock state. A board
 * window fills the board state, and a net window also adds its net's fields. Commands that belong
 * to net windows first check that the active window is a net window, then cast its form.
 */
#include "workspace/PanelTarget.h"

#include "workspace/NetyForm.h"
#include "workspace/wspMain.h"

namespace kessaro {

TPanelSnapshot TWorkspacePanelTarget::Snapshot() {
  TPanelSnapshot s;
  TBaseHolder& holder = workspace_.Holder();
  s.HasPositionBase = holder.PositionBase() != nullptr;
  s.HasJosekiNet = holder.JosekiNet() != nullptr;
  s.SoundOn = workspace_.WindowProperties().Click.SoundOn();
  s.WindowCount = static_cast<int>(workspace_.WindowCount());
  TWorkspaceWindow* active = workspace_.ActiveWindow();
  // With no active window, the snapshot holds only the workspace-wide fields.
  if (active == nullptr) return s;
  const TWindowKind kind = active->Kind();
  // List windows have no board form, so returning here skips the board fields.
  if (kind == TWindowKind::wkSubBaseList || kind == TWindowKind::wkGameList) {
    s.Active = TPanelSnapshot::TWindowKind::GameList;
    s.Locked = active->ListLocked();
    return s;
  }
  const TBoardForm* form = active->Form();
  // A window without a form leaves the board fields at their defaults.
  if (form == nullptr) return s;
  FillBoardState(*form, s);
  if (kind == TWindowKind::wkNet) {
    s.NetWindow = true;
    // If the form is not a TNetyForm, NetWindow is still true but the net fields keep their
    // defaults.
    if (const auto* nety = dynamic_cast<const TNetyForm*>(form)) {
      // Inversion counts as allowed only when the form has a net.
      s.NetAllowsInversion = nety->Net != nullptr && nety->InversionAllowed();
      s.MovesColouring = nety->MovesColouring();
    }
  }
  return s;
}

TBoardForm* TWorkspacePanelTarget::ActiveBoard() {
  return workspace_.ActiveBoard();
}

std::vector<TBoardForm*> TWorkspacePanelTarget::BoardWindows() {
  std::vector<TBoardForm*> forms;
  // Windows without a board form, such as lists, are left out.
  for (TWorkspaceWindow* window : workspace_.WindowList())
    if (TBoardForm* form = window->Form()) forms.push_back(form);
  return forms;
}

TBoardProperties& TWorkspacePanelTarget::ClipboardProperties() {
  return workspace_.ClipboardProperties();
}

void TWorkspacePanelTarget::OpenJoseki() {
  workspace_.OpenJoseki();
}

void TWorkspacePanelTarget::ImportJoseki() {
  workspace_.ImportJoseki();
}

void TWorkspacePanelTarget::SaveBase() {
  workspace_.SaveBase();
}

void TWorkspacePanelTarget::SetSoundOn(bool on) {
  workspace_.WindowProperties().Click.SetSoundOn(on);
}

void TWorkspacePanelTarget::DuplicateBoard() {
  workspace_.DuplicateBoard();
}

void TWorkspacePanelTarget::CreateTestBoard(bool testBoard) {
  workspace_.CreateTestBoard(testBoard ? TTestBoardSender::tbTestBoard
                                       : TTestBoardSender::tbGameBoard);
}

void TWorkspacePanelTarget::SwitchWindow() {
  workspace_.SwitchWindow();
}

void TWorkspacePanelTarget::CloseActiveWindow() {
  workspace_.CloseActiveWindow();
}

void TWorkspacePanelTarget::CloseAllWindows() {
  workspace_.CloseAllWindows();
}

void TWorkspacePanelTarget::ShowNode(TBoardForm& form) {
  // Passes the form's current node, so the workspace refreshes its panes as it would after a node
  // change.
  workspace_.NodeChanged(&form, form.Current());
}

void TWorkspacePanelTarget::SetMovesColouring(bool on) {
  TWorkspaceWindow* active = workspace_.ActiveWindow();
  // Any other kind of window ignores the command.
  if (active == nullptr || active->Kind() != TWindowKind::wkNet) return;
  if (auto* nety = dynamic_cast<TNetyForm*>(active->Form())) nety->SetMovesColouring(on);
}

std::vector<TWindowItem> TWorkspacePanelTarget::WindowList() {
  std::vector<TWindowItem> items;
  for (TWorkspaceWindow* window : workspace_.WindowList())
    items.push_back({window->Caption(), window});
  return items;
}

void TWorkspacePanelTarget::ActivateWindow(const void* window) {
  // The item may name a window that has closed since the menu opened: only a window still in
  // the list is activated.
  for (TWorkspaceWindow* open : workspace_.WindowList())
    if (open == window) return workspace_.ChooseWindow(open);
}

}  // namespace kessaro
