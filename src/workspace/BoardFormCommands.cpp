// The commands a board window answers for itself.
#include <algorithm>

#include "workspace/BoardForm.h"
#include "workspace/SmallDialogs.h"

namespace kessaro {

namespace {

using A = TAction;

// The edit mode each stone action sets.
std::optional<TEditMode> StoneMode(TAction a) {
  switch (a) {
    case A::actRemoveStone:
      return TEditMode::emRemoveStone;
    case A::actAddBlackStone:
      return TEditMode::emAddBlack;
    case A::actAddWhiteStone:
      return TEditMode::emAddWhite;
    case A::actAddBlackWhiteStone:
      return TEditMode::emAddBlackWhite;
    case A::actAddWhiteBlackStone:
      return TEditMode::emAddWhiteBlack;
    default:
      return std::nullopt;
  }
}

constexpr int kLockedImage = 38;
constexpr int kUnlockedImage = 37;

}  // namespace

std::optional<TActionState> TBoardForm::State(TAction a) const {
  if (SymmetryCodeOf(a) != 0) return EnabledIf(true);
  if (const auto mode = StoneMode(a)) {
    const bool shading = ShadowAllowed && board_.ShadowBoard;
    return EnabledIf(editable_ && IsNetWindow(), !shading && editMode_ == *mode);
  }
  const bool hasChild = current_ != nullptr && current_->FirstChild != nullptr;
  switch (a) {
    case A::actRotate:
    case A::actSymmetry:
    case A::actAutoShow:
      return EnabledIf(true, a == A::actAutoShow && AutoShowActive());
    // The panel offers inversion on net windows (TNetyForm); the context menu asks
    // ContextMenuState.
    case A::actInvert:
      return EnabledIf(false, inverted_);
    case A::actBegin:
    case A::actBack10Moves:
    case A::actPriorNode:
    case A::actBack:
      return EnabledIf(moveNumber_ > 0);
    case A::actNext:
    case A::actNextNode:
    case A::actNext10Moves:
    case A::actEnd:
      return EnabledIf(hasChild);
    case A::actGoToMoveNumber:
      return EnabledIf(root_.FirstChild != nullptr);
    case A::actTenuki:
      return EnabledIf(tenukiAllowed_ || IsNetWindow());
    case A::actShowLettersOnBoard:
      return EnabledIf(true, board_.ShowLetters);
    case A::actShowSymmetricLetters:
      return EnabledIf(true, symmetricLetters_);
    case A::actReadOnly:
      return EnabledIf(true, !editable_);
    case A::actShadowBoard:
      return EnabledIf(ShadowAllowed, ShadowAllowed && board_.ShadowBoard);
    case A::actStones:
    case A::actClearModifiers:
      return EnabledIf(editable_ && IsNetWindow());
    case A::actLockWindow:
      return TActionState{true, false, locked_ ? kLockedImage : kUnlockedImage};
    default:
      return std::nullopt;
  }
}

bool TBoardForm::Execute(TAction a, TCommandUi& ui) {
  if (const int code = SymmetryCodeOf(a); code != 0) {
    ApplySymmetryCode(code);
    return true;
  }
  if (const auto mode = StoneMode(a)) {
    SetEditMode(*mode);
    return true;
  }
  switch (a) {
    case A::actBegin:
    case A::actBack10Moves:
    case A::actPriorNode:
    case A::actBack:
    case A::actNext:
    case A::actNextNode:
    case A::actNext10Moves:
    case A::actEnd:
      Navigate(a);
      return true;
    case A::actInvert:
      InvertColours();
      return true;
    case A::actReadOnly:
      CommentsEditable = !editable_;
      editable_ = !editable_;
      // The panes show the node again, editable or not.
      if (OnNodeChanged) OnNodeChanged(*this, current_);
      board_.RedrawAll();
      Refresh();
      return true;
    case A::actShadowBoard:
      if (ShadowAllowed) board_.ShadowBoard = !board_.ShadowBoard;
      return true;
    case A::actClearModifiers:
      if (editable_) {
        ClearModifiers();
        board_.ShadowBoard = false;
      }
      return true;
    case A::actGoToMoveNumber:
      GoToMoveNumber(ui);
      return true;
    case A::actTenuki:
      KeyLetter(' ');
      return true;
    case A::actAutoShow:
      ToggleAutoShow(ui);
      return true;
    case A::actLockWindow:
      locked_ = !locked_;
      return true;
    case A::actShowLettersOnBoard:
      SetShowLetters(!board_.ShowLetters);
      return true;
    case A::actShowSymmetricLetters:
      SetSymmetricLetters(!symmetricLetters_);
      return true;
    default:
      return false;
  }
}

TActionState TBoardForm::ContextMenuState(TAction a) const {
  if (a == A::actInvert) return EnabledIf(inversionAllowed_, inverted_);
  return State(a).value_or(TActionState{});
}

const std::vector<TAction>& TBoardForm::ContextMenuActions() {
  static const std::vector<TAction> actions = {A::actInvert, A::actRotate, A::actSymmetry};
  return actions;
}

void TBoardForm::SetEditable(bool on) {
  editable_ = on;
  board_.RedrawAll();
  Refresh();
}

void TBoardForm::SetEditMode(TEditMode mode) {
  if (!editable_) return;
  editMode_ = mode;
  board_.ShadowBoard = false;
}

void TBoardForm::SetShowLetters(bool on) {
  board_.ShowLetters = on;
  board_.RedrawAll();
  Refresh();
}

void TBoardForm::GoToMoveNumber(TCommandUi& ui) {
  if (root_.FirstChild == nullptr) return;
  const int m = moveNumber_;
  const int last = LastMoveNumber(current_, m, IsNetWindow());
  const auto chosen = ui.AskMoveNumber(std::max(last, 1), m);
  if (!chosen || *chosen == m) return;
  if (*chosen < m)
    Back(m - *chosen);
  else
    Forward(*chosen - m);
  Refresh();
}

void TBoardForm::ToggleAutoShow(TCommandUi& ui) {
  if (AutoShowActive()) {
    SetAutoShow(false);
  } else if (const auto interval = ui.AskAutoShowInterval(autoShowInterval_)) {
    SetAutoShowInterval(*interval);
    SetAutoShow(true);
  }
}

}  // namespace kessaro
