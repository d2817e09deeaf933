#pragma once
// The drill window's logic: a board window showing the drill's questions. The question's
// moves are laid out as a line of the window's own tree; a click on an empty point answers
// it (the drill judges, rates and logs it). A right answer is followed by the opponent's reply
// and, while the line goes on, the next question; a wrong one leaves the board as it was and
// letters the good answers, with their shares in the status text. "Next" (the navigation
// action, its key the down arrow) starts the next line.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "workspace/Drill.h"
#include "workspace/GameForm.h"

namespace kessaro {

class TDrillForm : public TGameForm {
 public:
  // `log` may be null (nothing scheduled or written); the net and the position base must
  // outlive the window.
  TDrillForm(TBoardFormHost& host, TGraphics& graphics, TSubNety& net, TPositionBase* positionBase,
             std::unique_ptr<TReviewLog> log, const TDrillOptions& options, std::uint64_t seed);
  ~TDrillForm() override;

  void Initialize() override;
  // Collects the positions below `from` and asks the first question; false when `from` is
  // not a line of the net.
  bool Start(const TDrillPath& from = {});
  // Starts the next line; false (and the status says so) when nothing is left to drill now.
  bool Next();
  // Answers the question in play with a shown point (display coordinates), as a click does.
  void AnswerAt(TBoardPoint point);

  TDrill& Drill() { return *drill_; }
  // The settings the window's panel shows: at first those of the drill's options.
  const TDrillSettings& Settings() const { return settings_; }
  // A change made in the panel: kept, told to OnSettingsChanged, used from the next question.
  void ChangeSettings(const TDrillSettings& settings);
  std::function<void(const TDrillSettings&)> OnSettingsChanged;
  TReviewLog* Log() { return log_.get(); }
  const std::optional<TDrillVerdict>& LastVerdict() const { return verdict_; }
  // The status text: the side to play, the verdict, the good answers with their shares.
  const std::string& StatusText() const { return status_; }

  void AnswerStates(TActionAnswers& answers) const override;
  bool Execute(TAction action, TCommandUi& ui) override;

  // The log's summary now: due today, reviewed today, 30-day retention, most missed cards.
  TLogSummary Summary();
  // The line of a net window's node (a node of a window on the same net) as the drill's paths
  // give it: the moves in the net's default orientation, tenuki left out.
  TDrillPath PathOf(const TBoardForm& netWindow) const;
  // Opens a most missed card's position ("B[dc] W[ce]") in a net window; set by the workspace.
  std::function<void(const std::string& moves)> OnOpenPosition;

  // Seconds since 1970; tests set their own clock.
  std::function<std::int64_t()> Clock;
  // Called after every answer and question (the summary pane follows).
  std::function<void(TDrillForm&)> OnDrillChanged;

 protected:
  bool UnknownClick(TBoardPoint point) override;

 private:
  // Lays out `moves` as the tree's only line and shows its end with `blackToPlay` to move.
  void ShowLine(const TDrillPath& moves, bool blackToPlay);
  void ShowQuestion();
  // Turns the board to the net window's orientation turned by `orientation`.
  void TurnBoard(TSymmetry orientation);
  void ShowSideToMove();
  void SetStatus(std::string text);
  std::int64_t Now() const;

  std::unique_ptr<TReviewLog> log_;
  std::unique_ptr<TDrill> drill_;
  std::optional<TDrillVerdict> verdict_;
  TDrillPath shown_;  // the moves on the board
  std::int64_t askedAt_ = 0;
  std::string status_;
  TDrillSettings settings_;
  bool settingsPending_ = false;
};

}  // namespace kessaro
