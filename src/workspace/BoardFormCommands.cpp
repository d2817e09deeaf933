// The commands a board window answers for itself.
#include <algorithm>

#include "workspace/BoardForm.h"
#include "workspace/SmallDialogs.h"

namespace kessaro {

namespace {

using A = TAction;

// The edit mode each stone action sets.
std::optional<TEditMode> StoneMode(TAction a) {
  // Maps each of the five stone actions to the edit mode it sets and gives nullopt for every other
  // action. AnswerStates uses it to check a stone action against the current mode, and Execute
  // uses it to tell stone actions apart from the rest.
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

// Image indexes of the lock action's button, chosen in AnswerStates by the locked_ flag.
constexpr int kLockedImage = 38;
constexpr int kUnlockedImage = 37;

}  // namespace

// Fills the answer of every action the window handles. The `set` helper writes one state into the
// answer of each action listed, so a later call for the same action would overwrite an earlier
// one.
void TBoardForm::AnswerStates(TActionAnswers& answers) const {
  const auto set = [&answers](std::initializer_list<TAction> actions, TActionState state) {
    for (const TAction a : actions) Answer(answers, a) = state;
  };
  set({A::act90Degrees, A::act180Degrees, A::act270Degrees, A::actHorizontal, A::actVertical,
       A::actDiagonal1, A::actDiagonal7, A::actRotate, A::actSymmetry},
      EnabledIf(true));
  set({A::actAutoShow}, EnabledIf(true, AutoShowActive()));
  // The panel offers inversion on net windows (TNetyForm); the context menu asks
  // ContextMenuState.
  set({A::actInvert}, EnabledIf(false, inverted_));
  set({A::actBegin, A::actBack10Moves, A::actPriorNode, A::actBack}, EnabledIf(moveNumber_ > 0));
  set({A::actNext, A::actNextNode, A::actNext10Moves, A::actEnd},
      EnabledIf(current_ != nullptr && current_->FirstChild != nullptr));
  set({A::actGoToMoveNumber}, EnabledIf(root_.FirstChild != nullptr));
  set({A::actTenuki}, EnabledIf(tenukiAllowed_ || IsNetWindow()));
  set({A::actShowLettersOnBoard}, EnabledIf(true, board_.ShowLetters));
  set({A::actShowSymmetricLetters}, EnabledIf(true, symmetricLetters_));
  set({A::actReadOnly}, EnabledIf(true, !editable_));
  // Shading counts only where the window allows it, so a board left with ShadowBoard on shows the
  // action unchecked when ShadowAllowed is off.
  const bool shading = ShadowAllowed && board_.ShadowBoard;
  set({A::actShadowBoard}, EnabledIf(ShadowAllowed, shading));
  // The stone actions and Clear Modifiers are offered only on editable net windows. Each stone
  // action is checked when its mode is the current edit mode, but never while shading is on.
  const bool stones = editable_ && IsNetWindow();
  set({A::actStones, A::actClearModifiers}, EnabledIf(stones));
  for (const TAction a : {A::actRemoveStone, A::actAddBlackStone, A::actAddWhiteStone,
                          A::actAddBlackWhiteStone, A::actAddWhiteBlackStone})
    set({a}, EnabledIf(stones, !shading && editMode_ == StoneMode(a)));
  set({A::actLockWindow}, TActionState{true, false, locked_ ? kLockedImage : kUnlockedImage});
}

// Symmetry actions are caught first by their nonzero code, then the stone actions through
// StoneMode, and the switch takes the rest. The result is true when the window handled the action
// and false for any action it does not answer.
bool TBoardForm::Execute(TAction a, TCommandUi& ui) {
  if (const int code = SymmetryCodeOf(a); code != 0) {
    ApplySymmetryCode(code);
    return true;
  }
  // SetEditMode ignores the request while the window is read only, yet the action still counts as
  // handled.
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
      // Read Only flips the flag directly, and comment editing follows it: a read only window
      // becomes editable with CommentsEditable true. Unlike SetEditable, it also calls
      // OnNodeChanged before the redraw.
      CommentsEditable = !editable_;
      editable_ = !editable_;
      // The panes show the node again, editable or not.
      if (OnNodeChanged) OnNodeChanged(*this, current_);
      board_.RedrawAll();
      Refresh();
      return true;
    case A::actShadowBoard:
      // Ignored when shading is not allowed, though still reported as handled.
      if (ShadowAllowed) board_.ShadowBoard = !board_.ShadowBoard;
      return true;
    case A::actClearModifiers:
      if (editable_) {
        // Clearing the modifiers also switches shading off; on a read only window nothing happens.
        ClearModifiers();
        board_.ShadowBoard = false;
      }
      return true;
    case A::actGoToMoveNumber:
      GoToMoveNumber(ui);
      return true;
    case A::actTenuki:
      // Tenuki does what the space key does.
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

// The context menu enables Invert by inversionAllowed_ alone, whereas AnswerStates always disables
// it. Every other action takes the state State reports, or a default state when State has none.
TActionState TBoardForm::ContextMenuState(TAction a) const {
  if (a == A::actInvert) return EnabledIf(inversionAllowed_, inverted_);
  return State(a).value_or(TActionState{});
}

// Built on the first call and shared afterwards.
const std::vector<TAction>& TBoardForm::ContextMenuActions() {
  static const std::vector<TAction> actions = {A::actInvert, A::actRotate, A::actSymmetry,
                                               A::actGamesAtPosition};
  return actions;
}

// Sets only the flag, leaving CommentsEditable alone and calling no OnNodeChanged, then redraws
// the whole board.
void TBoardForm::SetEditable(bool on) {
  editable_ = on;
  board_.RedrawAll();
  Refresh();
}

// A read only window keeps its mode. Choosing a mode also ends shading, so the chosen stone action
// shows checked in AnswerStates.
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

// Asks for a number with the current one preset and an upper bound from LastMoveNumber of the
// current line, at least 1. No answer, or the same number, does nothing; otherwise the window
// steps by the difference. For example, at move 12 choosing 5 calls Back(7).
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

// A running show stops at once. Otherwise the interval is asked first, preset to the last one, and
// a cancelled dialog leaves the show off.
void TBoardForm::ToggleAutoShow(TCommandUi& ui) {
  if (AutoShowActive()) {
    SetAutoShow(false);
  } else if (const auto interval = ui.AskAutoShowInterval(autoShowInterval_)) {
    SetAutoShowInterval(*interval);
    SetAutoShow(true);
  }
}

}  // namespace kessaro
