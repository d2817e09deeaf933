/*
 * Drives the import progress window through its host. Begin shows the window with zero counters
 * and OK disabled. ShowCounters writes each count as decimal text while the import runs. Finish
 * shows the final counts, enables OK and runs the host's event loop until a press is taken, then
 * hides the window. The okEnabled_ flag gates both the OK handler and closing, so neither takes
 * effect before Finish or Cancel.
 */
#include "workspace/ImportVars.h"

namespace kessaro {

void TImportVarsProgress::Begin() {
  // Drops a press left from an earlier import, so that Finish waits for a new one.
  TakeOK();
  okEnabled_ = false;
  host_.SetOKEnabled(false);
  ShowCounters({});
  host_.SetVisible(true);
  host_.ProcessMessages();
}

void TImportVarsProgress::Finish(const TImportCounters& counters) {
  ShowCounters(counters);
  okEnabled_ = true;
  host_.SetOKEnabled(true);
  while (!TakeOK()) host_.WaitForOK();
  host_.SetVisible(false);
}

void TImportVarsProgress::Cancel() {
  okEnabled_ = true;
  host_.SetOKEnabled(true);
  host_.SetVisible(false);
}

void TImportVarsProgress::ShowCounters(const TImportCounters& counters) {
  SetVarsLoaded(counters.VarsLoaded);
  SetVarsAdded(counters.VarsAdded);
  SetMovesAdded(counters.MovesAdded);
  SetCommentsAdded(counters.CommentsAdded);
  SetVarsSkipped(counters.VarsSkipped);
}

void TImportVarsProgress::SetVarsSkipped(std::size_t n) {
  SetRow(ivVarsSkipped, n);
  // The row stays hidden while its count is zero, so Begin's empty counters hide it.
  host_.SetRowVisible(ivVarsSkipped, n != 0);
}

void TImportVarsProgress::btnOKClick() {
  if (!okEnabled_) return;
  OKPressed = true;
  host_.QuitWait();
}

bool TImportVarsProgress::CloseQuery() {
  if (!okEnabled_) return false;
  btnOKClick();
  return true;
}

const std::vector<TDesignText>& TImportVarsProgress::DesignTexts() {
  static const std::vector<TDesignText> texts = {
      {frmImportVars, "Vars Loading...."},
      {lbVarsLoaded, "Vars Loaded:"},
      {lbVarsAdded, "Vars Added:"},
      {lbMovesAdded, "Moves Added:"},
      {lbCommentsAdded, "Comments Added:"},
      {lbVarsSkipped, "Vars Skipped:"},
      {btnOK, "OK"},
  };
  return texts;
}

TControlID TImportVarsProgress::RowLabel(TImportVarsRow row) {
  switch (row) {
    case ivVarsLoaded:
      return lbVarsLoaded;
    case ivVarsAdded:
      return lbVarsAdded;
    case ivMovesAdded:
      return lbMovesAdded;
    case ivCommentsAdded:
      return lbCommentsAdded;
    default:
      return lbVarsSkipped;
  }
}

bool TImportVarsProgress::TakeOK() {
  const bool pressed = OKPressed;
  OKPressed = false;
  return pressed;
}

}  // namespace kessaro
