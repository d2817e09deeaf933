#include "workspace/DrillForm.h"

#include <algorithm>
#include <ctime>

#include "board/SymmetryFunctions.h"
#include "display/Board.h"
#include "records/BoardFormFunc.h"
#include "strings/StringsHolder.h"
#include "workspace/CandidatesTable.h"
#include "workspace/NetyForm.h"

namespace kessaro {

namespace {

std::string Out(TOutputID id) {
  return Strings().Output(id);
}

// "42 %" of a share in tenths of a percent.
std::string ShareText(int perMille) {
  return std::to_string((perMille + 5) / 10) + " %";
}

}  // namespace

TDrillForm::TDrillForm(TBoardFormHost& host, TGraphics& graphics, TSubNety& net,
                       TPositionBase* positionBase, std::unique_ptr<TReviewLog> log,
                       const TDrillOptions& options, std::uint64_t seed)
    : TGameForm(host, graphics), log_(std::move(log)) {
  settings_.Band = options.Rules.Band;
  settings_.SharePercent = (options.Rules.SharePerMille + 5) / 10;
  settings_.MinGames = static_cast<int>(std::min<std::uint64_t>(options.Rules.MinGames, 100000));
  settings_.Source = options.Source;
  settings_.Depth = options.LineDepth;
  settings_.SwapColours = options.SwapColours;
  settings_.RetentionPercent = static_cast<int>(options.Retention * 100 + 0.5);
  settings_ = settings_.Clamped();
  // Every status update (a step, the window's activation) would put the tenuki panel's "End of
  // var." back: the side to move follows each one. The panes do not follow a drill window, so
  // the hook is the window's own.
  OnNodeChanged = [this](TBoardForm&, TSequence*) { ShowSideToMove(); };
  drill_ = std::make_unique<TDrill>(net, positionBase,
                                    log_ && log_->Active() ? log_.get() : nullptr, options, seed);
}

TDrillForm::~TDrillForm() {
  // The board form's own teardown steps through its tree: the hook must not reach this form
  // once it is gone.
  OnNodeChanged = nullptr;
}

std::int64_t TDrillForm::Now() const {
  return Clock ? Clock() : static_cast<std::int64_t>(std::time(nullptr));
}

void TDrillForm::Initialize() {
  TGameForm::Initialize();
  TestBoard = false;
  SetEditableFlag(false);
  // The net's region, as its windows show it: a corner net shows only its corner.
  Board().SetRegion(drill_->Form().Board().Region());
  FitWindow();
  Board().RebuildBackground();
}

bool TDrillForm::Start(const TDrillPath& from) {
  if (!drill_->Collect(from)) return false;
  Next();
  return true;
}

void TDrillForm::ChangeSettings(const TDrillSettings& settings) {
  const TDrillSettings s = settings.Clamped();
  if (s == settings_) return;
  settings_ = s;
  settingsPending_ = true;
  if (OnSettingsChanged) OnSettingsChanged(settings_);
}

bool TDrillForm::Next() {
  verdict_.reset();
  if (settingsPending_) {
    settingsPending_ = false;
    drill_->SetOptions(WithSettings(drill_->Options(), settings_));
  }
  if (!drill_->NextQuestion(Now())) {
    ShowLine({}, true);
    SetStatus(Out(outDrillNothing));
    if (OnDrillChanged) OnDrillChanged(*this);
    return false;
  }
  ShowQuestion();
  if (OnDrillChanged) OnDrillChanged(*this);
  return true;
}

void TDrillForm::ShowQuestion() {
  const TDrillQuestion& q = *drill_->Question();
  ShowLine(q.Shown, q.BlackToPlay);
  askedAt_ = Now();
  SetStatus(Out(q.BlackToPlay ? outDrillBlackToPlay : outDrillWhiteToPlay));
}

void TDrillForm::TurnBoard(TSymmetry orientation) {
  // The question's points are the net window's shown points turned by the orientation: the
  // board turns the same way, so that the region it shows holds them.
  const auto target = static_cast<int>(
      ComposeSymmetry(drill_->BaseSymmetry(), static_cast<TSymmetry>(orientation & 7)) & 7);
  if (Board().Symmetry() == target) return;
  ApplySymmetryCode(
      RelativeSymmetry(static_cast<TSymmetry>(Board().Symmetry()), static_cast<TSymmetry>(target)));
  for (int code = 1; code < 8 && Board().Symmetry() != target; ++code) ApplySymmetryCode(code);
}

void TDrillForm::ShowLine(const TDrillPath& moves, bool blackToPlay) {
  Back(0);
  TSequence& root = Root();
  while (TSequence* child = root.FirstChild) {
    ForgetNode(child);
    ReleaseChild(child);
  }
  root.Flags &= static_cast<std::uint8_t>(~sfAlternate);
  if (const auto& q = drill_->Question()) TurnBoard(q->Orientation);
  for (const TMoveWord m : moves) {
    const bool black = (m & kWhiteBit) == 0;
    // A colour that repeats: a tenuki before the move.
    if (black != BlackToPlay(Current())) Current()->Flags ^= sfAlternate;
    const auto point =
        static_cast<TBoardPoint>(Board().DisplayToCaller(m & kPointMask) & kPointMask);
    TSequence* node = AddNode(Current(), point, std::string(), skPathNode, root.Data, {});
    if (black) node->Flags |= sfBlack;
    if (PlayMove(point) != 1) break;
  }
  if (blackToPlay != BlackToPlay(Current())) Current()->Flags ^= sfAlternate;
  shown_ = moves;
  UpdateStatus();
  Refresh();
}

void TDrillForm::ShowSideToMove() {
  if (!drill_) return;
  const auto& q = drill_->Question();
  Host().SetPanelText(
      spPass, q ? Out(q->BlackToPlay ? outDrillBlackToPlay : outDrillWhiteToPlay) : std::string());
}

void TDrillForm::SetStatus(std::string text) {
  status_ = std::move(text);
  Host().SetPanelText(spRest, status_);
}

void TDrillForm::AnswerAt(TBoardPoint point) {
  if (!drill_->Question()) return;
  const TDrillQuestion q = *drill_->Question();
  const std::int64_t now = Now();
  verdict_ = drill_->Answer(point & kPointMask, now, static_cast<double>(now - askedAt_));
  const TDrillVerdict& v = *verdict_;
  if (!v.Counts) {
    // The board stays; the good answers are lettered with their shares in the status.
    std::string text = Out(outDrillWrong);
    char letter = 'A';
    for (const TShownAnswer& g : v.Good) {
      Board().SetValueAt(Board().DisplayToCaller(g.Point) & kPointMask,
                         TextLabel(std::string(1, letter)));
      // Go coordinates, as the board's own labels name the point.
      text += std::string(" ") + letter + " " + GoCoordinate(g.Point) + ": " +
              ShareText(g.SharePerMille);
      if (letter < 'Z') ++letter;
    }
    Board().RedrawChanged();
    Host().Repaint();
    ShowSideToMove();
    SetStatus(text);
  } else if (v.End == TLineEnd::None && drill_->Question()) {
    ShowQuestion();
    SetStatus(Out(outDrillRight) + ". " + status_);
  } else {
    // The line ended: the answer and the reply stay on the board.
    TDrillPath moves = q.Shown;
    moves.push_back(static_cast<TMoveWord>((point & kPointMask) | (q.BlackToPlay ? 0 : kWhiteBit)));
    if (v.Reply) moves.push_back(*v.Reply);
    ShowLine(moves, !q.BlackToPlay);
    SetStatus(Out(outDrillRight) + ". " + Out(outDrillLineEnds));
  }
  if (OnDrillChanged) OnDrillChanged(*this);
}

TLogSummary TDrillForm::Summary() {
  if (!log_ || !log_->Active()) return {};
  const std::int64_t now = Now();
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&t, &local);
  return log_->Summary(now, local.tm_gmtoff);
}

TDrillPath TDrillForm::PathOf(const TBoardForm& netWindow) const {
  const TBoard& board = drill_->Form().Board();
  TDrillPath path;
  for (const TSequence* n = netWindow.Current(); n != nullptr && n->ParentNode != nullptr;
       n = n->ParentNode) {
    if (IsNoMove(n->Point) || (n->Point & kPointMask) == kPassPoint) continue;
    const TBoardPoint shown =
        board.CallerToDisplay(static_cast<TBoardPoint>(n->Point & kPointMask));
    path.push_back(MakeMove(PointColumn(shown), PointRow(shown), !NodeIsBlack(n)));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

bool TDrillForm::UnknownClick(TBoardPoint point) {
  AnswerAt(Board().CallerToDisplay(point & kPointMask));
  return true;
}

void TDrillForm::AnswerStates(TActionAnswers& answers) const {
  TGameForm::AnswerStates(answers);
  // The board shows only the question: no stepping through it, no editing it.
  for (const TAction a :
       {TAction::actBegin, TAction::actBack10Moves, TAction::actPriorNode, TAction::actBack,
        TAction::actNextNode, TAction::actNext10Moves, TAction::actEnd, TAction::actGoToMoveNumber,
        TAction::actAutoShow, TAction::actReadOnly, TAction::actTenuki})
    Answer(answers, a) = EnabledIf(false);
  Answer(answers, TAction::actNext) = EnabledIf(!drill_->Question().has_value());
}

bool TDrillForm::Execute(TAction action, TCommandUi& ui) {
  TActionAnswers answers{};
  AnswerStates(answers);
  const auto& state = Answer(answers, action);
  if (action == TAction::actNext) {
    if (state->Enabled) Next();
    return true;
  }
  if (state && !state->Enabled) return true;
  return TGameForm::Execute(action, ui);
}

}  // namespace kessaro
