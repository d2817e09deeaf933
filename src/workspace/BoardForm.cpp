/*
 * Shows a joseki tree of TSequence nodes on a board: each node's move is placed on entry, its
 * set-up stones and labels are shown, and both are taken back when the walk leaves the node.
 * Navigation (PlayMove, ForwardSteps, BackSteps, FollowLine) keeps current_, moveNumber_ and the
 * board in step. Labels of the current node are hidden before a move and shown only on the node
 * reached, while set-up stones of nodes passed stay. Tenuki is a per-node state kept in the node's
 * flags. Inversion swaps stone colours on the board and in shown set-up values. An auto-show timer
 * walks the tree line by line and remembers finished nodes in autoShowDone_.
 */
#include "workspace/BoardForm.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "board/SymmetryFunctions.h"
#include "records/BoardFormFunc.h"
#include "strings/StringsHolder.h"

namespace kessaro {

namespace {

// Tenuki state of a node: 0 none, 1 one tenuki, 2 two tenukis.
int TenukiState(const TSequence* node) {
  // sfAlternate is tested first, so a node carrying both flags counts as one tenuki.
  if (node->Flags & sfAlternate) return 1;
  if (node->Flags & sfDoubleTenuki) return 2;
  return 0;
}

// Only the colour bits change; a value with any other colour code comes back as it is.
std::uint32_t SwapColours(std::uint32_t value) {
  const std::uint32_t c = ColourCode(value);
  if (c == kColourBlack) return (value & ~kColourMask) | kColourWhite;
  if (c == kColourWhite) return (value & ~kColourMask) | kColourBlack;
  return value;
}

// Only the point bits of the word are kept.
TBoardPoint PointOf(const TSequence* node) {
  return static_cast<TBoardPoint>(node->Point & kPointMask);
}

// True when the node has at least two children.
bool IsBranchPoint(const TSequence* node) {
  return node->FirstChild != nullptr && node->FirstChild->NextSibling != nullptr;
}

}  // namespace

// Fixed English texts; an id outside the switch gives an empty string.
std::string DefaultBoardText(TBoardText id) {
  switch (id) {
    case TBoardText::outDead:
      return "Dead";
    case TBoardText::outB:
      return "B";
    case TBoardText::outW:
      return "W";
    case TBoardText::outSpaceTenuki:
      return "Space - tenuki";
    case TBoardText::outEndOfVar:
      return "End of var.";
    case TBoardText::outNoTenuki:
      return "no tenuki";
  }
  return {};
}

// The same texts, taken from the interface strings instead.
std::string InterfaceBoardText(TBoardText id) {
  const TStringsHolder& strings = Strings();
  switch (id) {
    case TBoardText::outDead:
      return strings.Output(outDead);
    case TBoardText::outB:
      return strings.Output(outB);
    case TBoardText::outW:
      return strings.Output(outW);
    case TBoardText::outSpaceTenuki:
      return strings.Output(outSpaceTenuki);
    case TBoardText::outEndOfVar:
      return strings.Output(outEndOfVar);
    case TBoardText::outNoTenuki:
      return strings.Output(outNoTenuki);
  }
  return {};
}

std::string AlphaCoordinate(int column, int row) {
  // The letters skip one column: column 7 gives 'H' and column 8 gives 'J' ('A' + 8 + 1). Rows
  // count from 1, so (8, 0) is "J1".
  const char letter = static_cast<char>('A' + column + (column >= 8 ? 1 : 0));
  return std::string(1, letter) + std::to_string(row + 1);
}

// ---------------------------------------------------------------------------------------------
// Life

TBoardForm::TBoardForm(TBoardFormHost& host, TGraphics& graphics) : host_(host), board_(graphics) {
  // The root holds no move and no move number; SymmetryDirty makes its symmetry be worked out when
  // it is first needed.
  root_.Point = kNoMove;
  root_.SymmetryDirty = 1;
  root_.MoveNumber = kNoMoveNumber;
  root_.Kind = skBoardRoot;
  // The panels show the point as the view has it, but OnPointerMoved gets it shifted by the
  // visible range. View point (2, 3) with the range starting at column 10, row 0 is reported as
  // (12, 3).
  board_.OnPointMove = [this](TCustomBoard&, TBoardPoint p) {
    ShowCoordinates(PointColumn(p), PointRow(p));
    if (OnPointerMoved) {
      const TVisibleRange v = board_.VisibleRange();
      OnPointerMoved(*this, MakeBoardPoint(PointColumn(p) + v.FirstCol, PointRow(p) + v.FirstRow));
    }
  };
  board_.OnPointClick = [this](TCustomBoard&, TBoardPoint p) { BoardClick(p); };
  board_.OnShadowChange = [this](TCustomBoard&) { ShadowChanged(); };
  board_.SetMouseHolder(true);
  // The board applies no rules by itself; CanPlay and PlaceStone turn PlayRules on only around
  // their own placement.
  board_.ShadowBoard = false;
  board_.PlayRules = false;
  board_.SetBoardSize(19);
  host_.SetPanelText(spCord, "1 : 1");
  host_.SetPanelText(spAlfaCord, "A1");
  SetInversionAllowed(true);
  FitWindow();
}

TBoardForm::~TBoardForm() {
  // The timer goes first, since its callback works on this form; listeners are told there is no
  // node before the tree is freed.
  autoShowTimer_.reset();
  if (OnNodeChanged) OnNodeChanged(*this, nullptr);
  ClearRoot(&root_);
}

// When a node is current it is entered again and its set-up and labels are shown before the status
// is sent.
void TBoardForm::Initialize() {
  FitWindow();
  ShowMoveNumber(0);
  if (current_ != nullptr) {
    EnterNode(current_);
    ShowModifiers(true, true);
    Refresh();
  }
  UpdateStatus();
}

void TBoardForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  host_.SetCaption(caption);
}

void TBoardForm::Activate() {
  if (OnActivateHook) OnActivateHook(*this);
  UpdateStatus();
}

// ---------------------------------------------------------------------------------------------
// Board values

std::uint32_t TBoardForm::BoardColour(bool black) const {
  // Inversion flips the stone colour: black with no inversion gives a black stone, black with
  // inversion a white one.
  return black != inverted_ ? kColourBlack : kColourWhite;
}

// Colours are those displayed, so under inversion a black move comes back as white.
std::vector<TMoveWord> TBoardForm::ShownStones() const {
  std::vector<TMoveWord> stones;
  const int n = board_.BoardSize();
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const std::uint32_t value = board_.DisplayValue(MakeBoardPoint(x, y));
      if (IsStoneValue(value)) stones.push_back(MakeMove(x, y, ColourCode(value) == kColourWhite));
    }
  return stones;
}

std::uint32_t TBoardForm::ShownValue(std::uint32_t value) const {
  return inverted_ ? SwapColours(value) : value;
}

// A pass or a tenuki node leaves no last move, and the capture flags are cleared, so the ko test
// sees nothing to compare with. The board's pending error is taken at the end and dropped.
void TBoardForm::PrepareLastMove(const TSequence* node) {
  // The ko test looks at the previous move and at what it captured.
  if (node != nullptr && PointOf(node) != kPassPoint && TenukiState(node) == 0) {
    board_.SetLastMove(PointOf(node));
    board_.SetCaptureFlags(node->CaptureFlags);
  } else {
    board_.SetCaptureFlags(0);
  }
  board_.TakeError();
}

// Checks against the current node as the previous move. Ko and suicide are forbidden for this
// check only, and both settings are put back afterwards. A failing check keeps its error in
// lastError_.
bool TBoardForm::CanPlay(TBoardPoint point, bool black) {
  PrepareLastMove(current_);
  // Recorded moves are shown as they were played; a new one obeys the rules.
  const bool ko = std::exchange(board_.AllowKo, false);
  const bool suicide = std::exchange(board_.AllowSuicide, false);
  board_.PlayRules = true;
  const bool ok = board_.CanSetValueAt(point, BoardColour(black));
  const int error = board_.TakeError();
  board_.PlayRules = false;
  board_.AllowKo = ko;
  board_.AllowSuicide = suicide;
  if (!ok) lastError_ = error;
  return ok;
}

// Returns true with nothing done when there is no node, the move is a pass or the node is in the
// one-tenuki state. The node's flags record the inversion in force.
bool TBoardForm::PlaceStone(bool place) {
  TSequence* node = current_;
  if (node == nullptr || PointOf(node) == kPassPoint || (node->Flags & sfAlternate)) return true;
  if (inverted_)
    node->Flags |= sfInverted;
  else
    node->Flags &= static_cast<std::uint8_t>(~sfInverted);
  const TBoardPoint point = PointOf(node);
  if (place) {
    node->CaptureFlags = 0;
    // The parent is the move before this one for the ko test. On error the parent's last move is
    // set again, so that the board stays as it was before the move.
    PrepareLastMove(node->ParentNode);
    board_.PlayRules = true;
    board_.SetValueAt(point, BoardColour(NodeIsBlack(node)));
    const int error = board_.TakeError();
    board_.PlayRules = false;
    if (error != 0) {
      lastError_ = error;
      PrepareLastMove(node->ParentNode);
      return false;
    }
    node->CaptureFlags = board_.GetCaptureFlags();
    // The board counts its own colours; with inversion in force they are the other player's.
    const int black = inverted_ ? board_.CapturedWhite() : board_.CapturedBlack();
    const int white = inverted_ ? board_.CapturedBlack() : board_.CapturedWhite();
    const TSequence* parent = node->ParentNode;
    // Captures add to the parent's totals, starting from 0 without a parent. A parent with 3 black
    // captured and a move taking 2 gives 5.
    node->CapturedBlack = static_cast<std::uint16_t>((parent ? parent->CapturedBlack : 0) + black);
    node->CapturedWhite = static_cast<std::uint16_t>((parent ? parent->CapturedWhite : 0) + white);
  }
  board_.PlayRules = false;
  // The last-move mark is XORed, so each call flips it; the move number is written into the
  // stone's value.
  std::uint32_t value = board_.GetValueAt(point) ^ LastMoveMark;
  value = SetMoveNumber(value, moveNumber_);
  board_.SetValueAt(point, value);
  return true;
}

bool TBoardForm::ShowModifiers(bool show, bool all) {
  return ShowParts(current_, show, all ? mpAll : mpLabels);
}

// Uses the alternate lists in the one-tenuki state. Label items are XORed in, so showing them
// twice takes them off again. Stones go only on points that are empty apart from shading. Returns
// false when a stone was stopped.
bool TBoardForm::ShowParts(TSequence* node, bool show, int parts) {
  if (node == nullptr) return true;
  const bool alt = (node->Flags & sfAlternate) != 0;
  APositionModifier& setup = alt ? node->SetupAlt : node->Setup;
  APositionModifier& marks = alt ? node->MarksAlt : node->Marks;
  board_.PlayRules = false;
  bool ok = true;
  // Stones of a list that failed part way: only those shown are taken off again.
  std::size_t stoneLimit = setup.size();
  // partialStones_ holds how many stones were shown before a stop. Hiding takes only that many off
  // and drops the entry; showing again drops it because the count is made afresh. With a list of 5
  // stones whose third point is taken, the entry is 2.
  if (auto it = partialStones_.find(node); it != partialStones_.end()) {
    if (!show && (parts & mpStones)) {
      stoneLimit = it->second;
      partialStones_.erase(it);
    } else if (show && (parts & mpStones)) {
      partialStones_.erase(it);
    }
  }
  std::size_t stones = 0;
  bool stonesStopped = false;
  for (const TPositionModifierItem& item : setup) {
    const TBoardPoint point = static_cast<TBoardPoint>(item.Point & kPointMask);
    const std::uint32_t value = ShownValue(item.Value);
    if (item.Value & kModifierMarkBit) {
      if (parts & mpLabels) board_.SetValueAt(point, board_.GetValueAt(point) ^ value);
      continue;
    }
    // After a stop the remaining stones are skipped, but labels are still applied.
    if (!(parts & mpStones) || stonesStopped) continue;
    const std::uint32_t current = board_.GetValueAt(point);
    if (show) {
      if ((current & ~kShadedBit) != 0) {
        // A set-up stone never covers a stone; the labels are still shown.
        lastError_ = beOccupied;
        partialStones_[node] = stones;
        stonesStopped = true;
        ok = false;
        continue;
      }
      board_.SetValueAt(point, value | (current & kShadedBit));
    } else if (stones < stoneLimit && (current & ~kShadedBit) == value) {
      board_.SetValueAt(point, current & kShadedBit);
    }
    ++stones;
  }
  // With symmetric letters and no marks yet, every label of the set-up is copied to each point it
  // maps to under the position's symmetries, if that point is empty and not listed. The copies are
  // stored in the node's marks, so they are worked out only once.
  if (symmetricLetters_ && (parts & mpLabels)) {
    if (marks.empty() && show) {
      if (node->SymmetryDirty) {
        node->PositionSymmetry = SymmetryAt(node, board_.Region());
        node->SymmetryDirty = 0;
      }
      const int w = RegionWidth(board_.Region()), h = RegionHeight(board_.Region());
      const auto listed = [&](TBoardPoint p) {
        const auto same = [p](const TPositionModifierItem& i) {
          return (i.Point & kPointMask) == p;
        };
        return std::any_of(setup.begin(), setup.end(), same) ||
               std::any_of(marks.begin(), marks.end(), same);
      };
      // Bits 1 to 7 of PositionSymmetry each allow one symmetry code; code 0 is never tried.
      for (int code = 1; code < 8; ++code) {
        if (!((node->PositionSymmetry >> code) & 1)) continue;
        for (std::size_t i = 0; i < setup.size(); ++i) {
          const TPositionModifierItem item = setup[i];
          if (!(item.Value & kModifierMarkBit) || LabelText(item.Value).empty()) continue;
          const auto mapped = static_cast<TBoardPoint>(
              TransformMove(static_cast<TMoveWord>(item.Point & kPointMask),
                            static_cast<TSymmetry>(code), w, h) &
              kPointMask);
          if ((board_.GetValueAt(mapped) & ~kShadedBit) == 0 && !listed(mapped))
            marks.push_back({mapped, item.Value});
        }
      }
    }
    // Marks are XORed like labels, so the same call with show false takes them off.
    for (const TPositionModifierItem& item : marks) {
      const TBoardPoint point = static_cast<TBoardPoint>(item.Point & kPointMask);
      board_.SetValueAt(point, board_.GetValueAt(point) ^ ShownValue(item.Value));
    }
  }
  board_.TakeError();
  board_.RedrawChanged();
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Navigation

TSequence* TBoardForm::FindChild(TSequence* node, TBoardPoint point, bool black) const {
  for (TSequence* c = node->FirstChild; c != nullptr; c = c->NextSibling)
    if (PointOf(c) == (point & kPointMask) && NodeIsBlack(c) == black) return c;
  return nullptr;
}

// Prefers the first child that has children of its own, then the first child of the colour to
// play, and then the first child, which may be of the other colour.
TSequence* TBoardForm::ChooseForwardChild(TSequence* node) const {
  for (TSequence* c = node->FirstChild; c != nullptr; c = c->NextSibling)
    if (c->FirstChild != nullptr) return c;
  const bool black = BlackToPlay(node);
  for (TSequence* c = node->FirstChild; c != nullptr; c = c->NextSibling)
    if (NodeIsBlack(c) == black) return c;
  return node->FirstChild;
}

// On failure current_ and the move number go back, but BeforeStep and EnterNode are not undone.
bool TBoardForm::StepInto(TSequence* child) {
  TSequence* old = current_;
  BeforeStep(child);
  current_ = child;
  EnterNode(child);
  ShowMoveNumber(moveNumber_ + 1);
  if (PlaceStone(true)) return true;
  current_ = old;
  ShowMoveNumber(moveNumber_ - 1);
  return false;
}

// Both flags are cleared first; a state other than 1 or 2 leaves none set.
void TBoardForm::SetTenukiState(TSequence* node, int state) {
  node->Flags &= static_cast<std::uint8_t>(~(sfAlternate | sfDoubleTenuki));
  if (state == 1) node->Flags |= sfAlternate;
  if (state == 2) node->Flags |= sfDoubleTenuki;
}

// The state picks between Setup and SetupAlt, so the parts are hidden under the old state and
// shown under the new one.
void TBoardForm::ChangeTenuki(int newState, int parts) {
  // The mark and the lists follow the state: one tenuki shows the other lists and no mark.
  ToggleMark();
  ShowParts(current_, false, parts);
  SetTenukiState(current_, newState);
  ShowParts(current_, true, parts);
  ToggleMark();
}

// The state cycles 0 to 1, 1 to 2, then 2 back to 1. The move number goes up from 0 or 1 and down
// from 2: at move 5 a first toggle gives state 1 at move 6, a second gives state 2 at move 7, and
// a third gives state 1 at move 6.
void TBoardForm::TenukiToggle(int parts) {
  editMode_ = TEditMode::emPlay;
  const int state = TenukiState(current_);
  const int next = state == 1 ? 2 : 1;
  ShowMoveNumber(moveNumber_ + (state == 2 ? -1 : 1));
  ChangeTenuki(next, parts);
}

// Returns -1 when nothing was played, 0 when a tenuki was toggled or set-up stones were stopped,
// and 1 when the move was played and fully shown. Needs a current node with children.
int TBoardForm::PlayMove(TBoardPoint point) {
  if (current_ == nullptr || current_->FirstChild == nullptr) return -1;
  CommitNode();
  point &= kPointMask;
  const bool black = BlackToPlay(current_);
  TSequence* child = FindChild(current_, point, black);
  // A pass with tenuki allowed and no pass child toggles the tenuki state instead.
  if (point == kPassPoint && tenukiAllowed_ && child == nullptr) {
    TenukiToggle(mpAll);
    UpdateStatus();
    return 0;
  }
  if (child == nullptr) {
    if (current_->SymmetryDirty) {
      current_->PositionSymmetry = SymmetryAt(current_, board_.Region());
      current_->SymmetryDirty = 0;
    }
    const int w = RegionWidth(board_.Region()), h = RegionHeight(board_.Region());
    // A missing child is searched under each symmetry of the position by mapping the clicked point
    // back with that symmetry's inverse.
    for (int code = 1; code < 8 && child == nullptr; ++code) {
      if (!((current_->PositionSymmetry >> code) & 1)) continue;
      const auto inverse = InverseSymmetry(static_cast<TSymmetry>(code));
      const auto mapped =
          static_cast<TBoardPoint>(TransformMove(point, inverse, w, h) & kPointMask);
      child = FindChild(current_, mapped, black);
      if (child == nullptr) continue;
      // Turn the board so that the candidate shows where it was clicked.
      const auto s = static_cast<TSymmetry>(board_.Symmetry());
      // The found symmetry is conjugated by the board's present symmetry and applied to the board.
      ApplySymmetryCode(
          ComposeSymmetry(ComposeSymmetry(InverseSymmetry(s), static_cast<TSymmetry>(code)), s));
    }
    if (child == nullptr) return -1;
  }
  editMode_ = TEditMode::emPlay;
  // Labels and mark come off before the step and go back on if it fails.
  ShowParts(current_, false, mpLabels);
  ToggleMark();
  if (!StepInto(child)) {
    ToggleMark();
    ShowParts(current_, true, mpLabels);
    UpdateStatus();
    return -1;
  }
  const bool ok = ShowParts(current_, true, mpAll);
  UpdateStatus();
  return ok ? 1 : 0;
}

void TBoardForm::Forward(int count) {
  ForwardSteps(count, false);
}

void TBoardForm::NextNode() {
  ForwardSteps(0, true);
}

// Walks from the root along the path of another tree's node, matching each child by Point, Kind
// and colour. It stops at the first node that does not match or cannot be played.
void TBoardForm::FollowLine(const TSequence* node) {
  std::vector<const TSequence*> line;  // from the node up to its root
  for (const TSequence* n = node; n != nullptr; n = n->ParentNode) line.push_back(n);
  if (current_ == nullptr || line.empty()) return;
  editMode_ = TEditMode::emPlay;
  CommitNode();
  ShowParts(current_, false, mpLabels);
  // Each node takes the other line's tenuki state through the toggles that set it there, so
  // that the move number and the stones shown are the same.
  auto followTenuki = [this](const TSequence* want) {
    // At most two toggles: 0 to 2 takes two (0, 1, 2), while 2 to 1 takes one.
    for (int i = 0; i < 2 && TenukiState(current_) != TenukiState(want); ++i)
      TenukiToggle(mpStones);
  };
  followTenuki(line.back());
  // rbegin() + 1 skips the root, which is the node already current.
  for (auto it = line.rbegin() + 1; it != line.rend(); ++it) {
    const TSequence* want = *it;
    // Looked up after every step: entering a node may rebuild its children.
    TSequence* child = current_->FirstChild;
    while (child != nullptr && (child->Point != want->Point || child->Kind != want->Kind ||
                                NodeIsBlack(child) != NodeIsBlack(want)))
      child = child->NextSibling;
    if (child == nullptr) break;
    // A copied node carries the state it was left in; it is entered as new.
    SetTenukiState(child, 0);
    ToggleMark();
    if (!StepInto(child)) {
      ToggleMark();
      break;
    }
    ShowParts(current_, true, mpStones);
    followTenuki(want);
  }
  ShowParts(current_, true, mpLabels);
  UpdateStatus();
}

// Count 0 means run to the end, to a node the auto show has finished, or to a repeat node. With
// toBranch the loop stops after entering a node that has two or more children.
void TBoardForm::ForwardSteps(int count, bool toBranch) {
  if (current_ == nullptr || current_->FirstChild == nullptr) return;
  editMode_ = TEditMode::emPlay;
  CommitNode();
  ShowParts(current_, false, mpLabels);
  // Set-up stones of every node passed are shown, so the position stays whole; the labels
  // only of the node reached.
  int steps = 0;
  while (current_->FirstChild != nullptr && (count == 0 || steps < count)) {
    if (count == 0 && AutoShowFinished(current_)) break;
    TSequence* child = ChooseForwardChild(current_);
    // A chosen child of the other colour is reached through a tenuki toggle, which counts as a
    // step; the loop then looks again.
    if (NodeIsBlack(child) != BlackToPlay(current_)) {
      TenukiToggle(mpStones);
      ++steps;
      continue;
    }
    ToggleMark();
    if (!StepInto(child)) {
      ToggleMark();
      break;
    }
    ShowParts(current_, true, mpStones);
    ++steps;
    if (count == 0 && (current_->Flags & sfRepeat)) break;
    if (toBranch && IsBranchPoint(current_)) break;
  }
  ShowParts(current_, true, mpLabels);
  UpdateStatus();
}

// The caller changes the move number. The node's own capture flags let the board put back what the
// move took, and the point is emptied, keeping only shading.
void TBoardForm::StepBackOnce() {
  TSequence* node = current_;
  ToggleMark();
  ShowParts(node, false, mpStones);
  const TBoardPoint point = PointOf(node);
  if (point != kPassPoint) {
    board_.PlayRules = false;
    board_.SetLastMove(point);
    board_.SetCaptureFlags(node->CaptureFlags);
    board_.RestoreCaptured();
    board_.SetValueAt(point, board_.GetValueAt(point) & kShadedBit);
    board_.TakeError();
  }
  current_ = node->ParentNode;
  ToggleMark();
}

void TBoardForm::Back(int count) {
  BackSteps(count, false);
}

void TBoardForm::PriorNode() {
  BackSteps(0, true);
}

// A tenuki state counts as a step back without leaving the node: 2 goes to 1 and 1 goes to 0.
// Back(1) on state 2 at move 7 gives state 1 at move 6.
void TBoardForm::BackSteps(int count, bool toBranch) {
  if (current_ == nullptr) return;
  const auto canStep = [&] {
    // At the root a step is possible only without toBranch and only while a tenuki state remains.
    return current_->ParentNode != nullptr || (!toBranch && TenukiState(current_) != 0);
  };
  if (!canStep()) return;
  editMode_ = TEditMode::emPlay;
  CommitNode();
  ShowParts(current_, false, mpLabels);
  int steps = 0;
  while (canStep() && (count == 0 || steps < count)) {
    ShowMoveNumber(moveNumber_ - 1);
    ++steps;
    const int state = TenukiState(current_);
    if (state != 0) {
      ChangeTenuki(state == 2 ? 1 : 0, mpStones);
      continue;
    }
    StepBackOnce();
    if (toBranch && IsBranchPoint(current_)) break;
  }
  ShowParts(current_, true, mpLabels);
  UpdateStatus();
}

// The click sound plays only when the move number went up.
void TBoardForm::RefreshAfterKey(int oldNumber) {
  Refresh();
  if (moveNumber_ > oldNumber) host_.PlayClick();
}

// Actions not listed return without a refresh.
void TBoardForm::Navigate(TAction action) {
  const int old = moveNumber_;
  switch (action) {
    case TAction::actPriorNode:
      PriorNode();
      break;
    case TAction::actNextNode:
      NextNode();
      break;
    case TAction::actEnd:
      Forward(0);
      break;
    case TAction::actBegin:
      Back(0);
      break;
    case TAction::actBack10Moves:
      Back(10);
      break;
    case TAction::actBack:
      Back(1);
      break;
    case TAction::actNext10Moves:
      Forward(10);
      break;
    case TAction::actNext:
      Forward(1);
      break;
    default:
      return;
  }
  RefreshAfterKey(old);
}

// Space counts as a pass click; any other key plays at the first label of the current list whose
// text is that key.
void TBoardForm::KeyLetter(char key) {
  if (key == ' ') {
    BoardClick(kPassPoint);
    return;
  }
  if (current_ == nullptr) return;
  const APositionModifier& setup =
      (current_->Flags & sfAlternate) ? current_->SetupAlt : current_->Setup;
  const std::string text(1, key);
  for (const TPositionModifierItem& item : setup) {
    if (!(item.Value & kModifierMarkBit) || LabelText(item.Value) != text) continue;
    const int old = moveNumber_;
    PlayMove(static_cast<TBoardPoint>(item.Point & kPointMask));
    RefreshAfterKey(old);
    return;
  }
}

// In remove-stone mode a click edits. Otherwise it tries to play; when that fails, UnknownClick
// comes next, then a click on the current move steps back, and an editable form edits.
void TBoardForm::BoardClick(TBoardPoint point) {
  CommitNode();
  const int old = moveNumber_;
  if (editable_ && editMode_ == TEditMode::emRemoveStone) {
    EditClick(point);
    Refresh();
    return;
  }
  const int result = PlayMove(point);
  if (result == 0 || result == 1) {
    RefreshAfterKey(old);
    return;
  }
  if (UnknownClick(point)) return;
  // A pass click never steps back.
  if (current_ != nullptr && (point & kPointMask) == PointOf(current_) && point != kPassPoint) {
    Back(1);
    Refresh();
    return;
  }
  if (editable_) {
    EditClick(point);
    Refresh();
  }
}

// The wheel deltas build up and each 120 is one step; the rest is kept. 250 goes back 2 and keeps
// 10; a later -130 leaves -120, which goes forward 1. Division cuts toward zero, so -100 alone
// does nothing.
void TBoardForm::WheelScroll(int delta) {
  wheelRest_ += delta;
  const int steps = wheelRest_ / 120;
  wheelRest_ -= steps * 120;
  if (steps == 0) return;
  const int old = moveNumber_;
  if (steps > 0)
    Back(steps);
  else
    Forward(-steps);
  RefreshAfterKey(old);
}

// ---------------------------------------------------------------------------------------------
// Display

void TBoardForm::ApplySymmetryCode(int code) {
  // Code 0 applies no symmetry but still redraws. A region that is not the whole board also fits
  // the window and rebuilds the background.
  if (code != 0) board_.ApplySymmetry(code);
  if (RegionKind(board_.Region()) != rkWholeBoard) {
    FitWindow();
    board_.RebuildBackground();
  }
  board_.RedrawAll();
  host_.Repaint();
}

void TBoardForm::InvertColours() {
  if (!inversionAllowed_) return;
  // The panes keep their unsaved edits before they are told that everything changed.
  CommitNode();
  inverted_ = !inverted_;
  board_.PlayRules = false;
  const int w = RegionWidth(board_.Region()), h = RegionHeight(board_.Region());
  // Walks the region with GetValue and swaps only stone values.
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const std::uint32_t value = board_.GetValue(x, y);
      if (IsStoneValue(value)) board_.SetValue(x, y, SwapColours(value));
    }
  board_.TakeError();
  if (current_ != nullptr) {
    if (inverted_)
      current_->Flags |= sfInverted;
    else
      current_->Flags &= static_cast<std::uint8_t>(~sfInverted);
  }
  Refresh();
  // Listeners are first told there is no node; UpdateStatus then sends the current one.
  if (OnNodeChanged) OnNodeChanged(*this, nullptr);
  UpdateStatus();
}

// Labels are hidden under the old setting and shown under the new one, so the copied letters
// appear or go away.
void TBoardForm::SetSymmetricLetters(bool on) {
  ShowModifiers(false, false);
  symmetricLetters_ = on;
  ShowModifiers(true, false);
  Refresh();
}

void TBoardForm::SetInversionAllowed(bool on) {
  inversionAllowed_ = on;
}

void TBoardForm::ShowMoveNumber(int n) {
  moveNumber_ = n;
  host_.SetPanelText(spNumber, std::to_string(n));
}

void TBoardForm::Refresh() {
  board_.RedrawChanged();
  host_.Repaint();
}

void TBoardForm::ClientResized(TClientSize size) {
  // The board gets the client size less the extra width and height, never below zero; an unchanged
  // size does nothing.
  const int w = std::max(size.Width - ExtraWidth, 0);
  const int h = std::max(size.Height - ExtraHeight, 0);
  if (w == board_.Width() && h == board_.Height()) return;
  board_.SetSize(w, h);
  board_.RebuildBackground();
  board_.RedrawAll();
}

void TBoardForm::FitWindow() {
  const TClientSize client = host_.ClientSize();
  // Starts from the larger side and lets FitSize cut it down, then sizes the client to the fitted
  // board plus the extras.
  int side = std::max(client.Width - ExtraWidth, client.Height - ExtraHeight);
  int w = side, h = side;
  board_.FitSize(w, h);
  const TClientSize fitted{w + ExtraWidth, h + ExtraHeight};
  host_.SetClientSize(fitted);
  ClientResized(fitted);
}

void TBoardForm::SizeBoard(int pointSize, int margin) {
  // Room for the coordinates too, so that a remembered cell size comes back the same.
  const TPoint labels = board_.CoordinateSpace(pointSize);
  // A region 19 points wide with pointSize 20, margin 10 and labels.x 30 gives 19 * 20 + 20 + 30 =
  // 430, plus ExtraWidth.
  const TClientSize size{
      RegionWidth(board_.Region()) * pointSize + 2 * margin + labels.x + ExtraWidth,
      RegionHeight(board_.Region()) * pointSize + 2 * margin + labels.y + ExtraHeight};
  host_.SetClientSize(size);
  ClientResized(size);
}

TClientSize TBoardForm::CanResize(TClientSize requested) const {
  int w = requested.Width - ExtraWidth, h = requested.Height - ExtraHeight;
  // When FitSize accepts the size the request stands; otherwise the fitted size plus the extras is
  // returned.
  if (board_.FitSize(w, h)) return requested;
  return {w + ExtraWidth, h + ExtraHeight};
}

void TBoardForm::ShowCoordinates(int x, int y) {
  // Shown from 1, so (0, 0) reads "1 : 1" and "A1".
  host_.SetPanelText(spCord, std::to_string(x + 1) + " : " + std::to_string(y + 1));
  host_.SetPanelText(spAlfaCord, AlphaCoordinate(x, y));
}

// ---------------------------------------------------------------------------------------------
// State

void TBoardForm::UpdatePassPanel() {
  // Tenuki is allowed when some child is a pass or has the same colour as the current node.
  tenukiAllowed_ = false;
  if (current_ == nullptr) return;
  for (const TSequence* c = current_->FirstChild; c != nullptr && !tenukiAllowed_;
       c = c->NextSibling)
    tenukiAllowed_ = PointOf(c) == kPassPoint || NodeIsBlack(c) == NodeIsBlack(current_);
  // Without tenuki the panel reads no tenuki when children exist and end of variation when none
  // exist.
  const TBoardText text = tenukiAllowed_                    ? TBoardText::outSpaceTenuki
                          : current_->FirstChild != nullptr ? TBoardText::outNoTenuki
                                                            : TBoardText::outEndOfVar;
  host_.SetPanelText(spPass, Text(text));
}

void TBoardForm::UpdateStatus() {
  UpdatePassPanel();
  const int black = current_ != nullptr ? current_->CapturedBlack : 0;
  const int white = current_ != nullptr ? current_->CapturedWhite : 0;
  // With the default texts this reads like "Dead B:3, W:1".
  host_.SetPanelText(spCaptured, Text(TBoardText::outDead) + " " + Text(TBoardText::outB) + ":" +
                                     std::to_string(black) + ", " + Text(TBoardText::outW) + ":" +
                                     std::to_string(white));
  HighlightPoint(std::nullopt);
  if (OnNodeChanged) OnNodeChanged(*this, current_);
}

void TBoardForm::LeaveWindow() {
  CommitNode();
}

void TBoardForm::HighlightPoint(std::optional<TBoardPoint> caller) {
  // The same point does nothing. The old point loses its blink and phase bits only if it still
  // blinks.
  if (highlighted_ == caller) return;
  if (highlighted_) {
    const std::uint32_t value = board_.GetValueAt(*highlighted_);
    if (value & kBlinkBit) board_.SetValueAt(*highlighted_, value & ~(kBlinkBit | kBlinkPhaseBit));
  }
  highlighted_ = caller;
  if (caller) board_.SetValueAt(*caller, board_.GetValueAt(*caller) | kBlinkBit);
  board_.RedrawChanged();
}

void TBoardForm::CommitNode() {
  if (current_ == nullptr) return;
  // A node counts as modified when it is flagged itself, or when a flagged user-move sibling has
  // the same point and colour. The listener gets that modified node, but SaveNode is called on
  // current_.
  TSequence* modified = (current_->Flags & sfModified) ? current_ : nullptr;
  if (modified == nullptr && current_->ParentNode != nullptr) {
    for (TSequence* s = current_->ParentNode->FirstChild; s != nullptr && !modified;
         s = s->NextSibling)
      if (s != current_ && s->Kind == skUserMove && (s->Flags & sfModified) &&
          PointOf(s) == PointOf(current_) && NodeIsBlack(s) == NodeIsBlack(current_))
        modified = s;
  }
  if (modified == nullptr) return;
  if (OnCommentChanged) OnCommentChanged(*this, modified);
  SaveNode(current_);
}

// Everything is hidden before the lists are cleared, so nothing of them stays on the board. Only
// Setup and Marks are cleared.
void TBoardForm::ClearModifiers() {
  if (current_ == nullptr) return;
  ShowModifiers(false, true);
  current_->Setup.clear();
  current_->Marks.clear();
  partialStones_.erase(current_);
  ShowModifiers(true, true);
  Refresh();
}

void TBoardForm::ForgetNode(const TSequence* node) {
  partialStones_.erase(node);
  // Entries of the freed subtree could match nodes allocated later; the auto show only
  // forgets which lines it has shown.
  autoShowDone_.clear();
}

// ---------------------------------------------------------------------------------------------
// Auto show

void TBoardForm::SetAutoShow(bool on) {
  // Phase and finished set are reset; the timer starts again only when on.
  autoShowPhase_ = 0;
  autoShowDone_.clear();
  autoShowTimer_.reset();
  if (on) autoShowTimer_ = host_.StartTimer(autoShowInterval_, [this] { AutoShowTick(); });
}

void TBoardForm::SetAutoShowInterval(unsigned ms) {
  autoShowInterval_ = ms;
  // A new interval applies at once only to a running timer, by starting it again.
  if (autoShowTimer_ != nullptr) {
    autoShowTimer_.reset();
    autoShowTimer_ = host_.StartTimer(autoShowInterval_, [this] { AutoShowTick(); });
  }
}

bool TBoardForm::AutoShowFinished(const TSequence* node) const {
  // Returns false straight away while nothing has been marked finished.
  return !autoShowDone_.empty() && autoShowDone_.count(node) != 0;
}

// A leaf is left alone. Otherwise its children are freed so that the line is not followed again,
// or, when freeing is not allowed, the node is marked finished.
void TBoardForm::ReleaseForAutoShow(TSequence* node) {
  if (node->FirstChild == nullptr) return;
  if (AutoShowMayRelease()) {
    ReleaseTree(node->FirstChild);
    node->FirstChild = nullptr;
  } else {
    autoShowDone_.insert(node);
  }
}

// While a line goes on, each tick steps forward once; phase 2, set after a jump to a new line,
// makes one tick wait. At the end of a line the first tick sets phase 1 and the next tick moves on
// to the next line.
void TBoardForm::AutoShowTick() {
  if (AutoShowPaused || current_ == nullptr) return;
  if (current_->FirstChild != nullptr && !(current_->Flags & sfRepeat) &&
      !AutoShowFinished(current_)) {
    if (autoShowPhase_ == 2) {
      autoShowPhase_ = 0;
      return;
    }
    const int before = moveNumber_;
    Forward(1);
    // Forward could not move, so this node is released or marked finished.
    if (moveNumber_ == before)
      ReleaseForAutoShow(current_);  // not followed again
    else
      Refresh();
    return;
  }
  if (autoShowPhase_ == 0) {
    autoShowPhase_ = 1;
    return;
  }
  AutoShowNextLine();
}

// Backs up one level at a time. Each level either undoes a tenuki, plays a tenuki when one is
// allowed after releasing every child, or steps back and plays the next unrepeated sibling of the
// same colour.
void TBoardForm::AutoShowNextLine() {
  bool found = false;
  TBoardPoint target = kPassPoint;
  while (!found) {
    const bool alternate = (current_->Flags & sfAlternate) != 0;
    if (!alternate && current_->ParentNode == nullptr && TenukiState(current_) == 0) break;
    if (alternate) {
      Back(1);  // undoes the tenuki
    } else if (tenukiAllowed_) {
      for (TSequence* c = current_->FirstChild; c != nullptr; c = c->NextSibling)
        ReleaseForAutoShow(c);
      target = kPassPoint;
      found = true;
      break;
    }
    TSequence* node = current_;
    if (node->ParentNode == nullptr) break;
    // The next sibling of the same colour whose point no earlier sibling of that colour has.
    TSequence* next = nullptr;
    for (TSequence* s = node->NextSibling; s != nullptr && next == nullptr; s = s->NextSibling) {
      if (NodeIsBlack(s) != NodeIsBlack(node)) continue;
      bool repeated = false;
      for (TSequence* e = node->ParentNode->FirstChild; e != s && !repeated; e = e->NextSibling)
        repeated = NodeIsBlack(e) == NodeIsBlack(s) && PointOf(e) == PointOf(s);
      if (!repeated) next = s;
    }
    // Steps back even when a sibling was found, since that sibling is played from the parent.
    Back(1);
    if (next != nullptr) {
      target = PointOf(next);
      found = true;
    }
  }
  if (!found) {
    // Back at the root: start again from its first line, or stop when there is none.
    if (root_.FirstChild == nullptr || current_ != &root_) {
      SetAutoShow(false);
      return;
    }
    target = PointOf(root_.FirstChild);
  }
  PlayMove(target);
  Refresh();
  // Phase 2 makes the next tick wait on the new line's first move.
  autoShowPhase_ = 2;
}

}  // namespace kessaro
