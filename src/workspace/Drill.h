#pragma once
// A drill over the joseki net: positions are asked as questions in a random orientation (and,
// when chosen, with the colours swapped), the user answers for the side to move, an answer
// counts as the strength band's players or the user's annotations say, and a right answer is
// met by the opponent's reply drawn with the band's frequencies. A line of questions ends at a
// leaf of the net, at a depth, or at a wrong answer.
//
// Every asked position (its canonical position and the side to move) is a card scheduled with
// FSRS. Ratings: a wrong answer is Again; a right answer to a card answered wrong earlier the
// same day is Hard; a right answer given within EasySeconds is Easy; any other right answer is
// Good. The next line starts at the card due first, then at a new card (at most NewPerDay new
// cards a day), then at a card answered wrong in this session and not yet answered right.
//
// The drill walks a hidden net window over the sub-net (not owned; must outlive the drill) in
// its default orientation; "tree" points are that window's, "shown" points are the question's
// (19 x 19 board points after the orientation).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/SymmetryFunctions.h"
#include "display/NullGraphics.h"
#include "workspace/BoardForm.h"
#include "workspace/DrillAnswers.h"
#include "workspace/DrillSettings.h"
#include "workspace/Fsrs.h"
#include "workspace/ReviewLog.h"

namespace kessaro {

class TNetyForm;
class TPositionBase;
class TSubNety;

struct TDrillOptions {
  TAnswerRules Rules;
  TDrillSource Source = TDrillSource::Branch;
  int CollectDepth = 8;      // moves below the start position that are collected
  int MaxPositions = 300;    // positions collected at most, most played first
  int LineDepth = 6;         // questions in one line at most
  bool SwapColours = false;  // questions may swap the colours
  bool RandomOrientation = true;
  int NewPerDay = 20;
  double Retention = 0.9;
  double EasySeconds = 3;      // 0: never Easy
  std::int64_t DayOffset = 0;  // seconds east of UTC where the user's days begin
};

// `options` with the values the user's settings hold.
TDrillOptions WithSettings(TDrillOptions options, const TDrillSettings& settings);

// A move of a path as the net window shows it in its default orientation: board point and
// colour (kWhiteBit); a colour that repeats means a tenuki before it.
using TDrillPath = std::vector<TMoveWord>;

// "B[dc] W[ce]" and back; ParsePath also takes bare points ("dc ce") with alternating colours.
std::string PathText(const TDrillPath& path);
std::optional<TDrillPath> ParsePath(const std::vector<std::string>& moves);
// "dc" of a board point.
std::string PointText(TBoardPoint point);

struct TDrillPosition {
  std::string Card;
  TDrillPath Path;
  std::uint64_t Games = 0;  // the band's games of the move that reached it
};

struct TDrillQuestion {
  std::string Card;
  TDrillPath Shown;           // the moves as the question shows them
  TSymmetry Orientation = 0;  // bits 0-2 geometry, kSymColours when the colours are swapped
  bool BlackToPlay = true;    // as shown
  bool Due = false, New = false, Relearn = false;
  int Depth = 0;  // questions before it in its line
};

struct TShownAnswer {
  TBoardPoint Point = 0;  // shown
  std::string Move;       // "dc"
  std::uint64_t Games = 0;
  int SharePerMille = 0;
  bool Annotated = false;
};

enum class TLineEnd { None, Wrong, Leaf, Depth };
const char* LineEndName(TLineEnd end);

struct TDrillVerdict {
  bool Counts = false;
  TFsrsRating Rating = TFsrsRating::Again;
  std::vector<TShownAnswer> Good;
  std::optional<TMoveWord> Reply;  // shown, with its colour
  TLineEnd End = TLineEnd::None;
  bool Logged = false;
  int IntervalDays = 0;
};

class TDrill {
 public:
  // `positionBase` may be null (no user moves), `log` too (nothing scheduled or written).
  TDrill(TSubNety& net, TPositionBase* positionBase, TReviewLog* log, const TDrillOptions& options,
         std::uint64_t seed);
  ~TDrill();

  // Collects the drilled positions below `from` (every source but Branch starts at the root);
  // false when `from` is not a line of the net.
  bool Collect(const TDrillPath& from = {});
  const std::vector<TDrillPosition>& Positions() const { return positions_; }

  // Starts a new line at the next card, or nothing when no card is due, new or to relearn.
  std::optional<TDrillQuestion> NextQuestion(std::int64_t now);
  // Starts a line at a given position (a question of the tool's --from); nothing when the side
  // to move has no good answer there.
  std::optional<TDrillQuestion> QuestionAt(const TDrillPath& path);
  // The question in play.
  const std::optional<TDrillQuestion>& Question() const { return question_; }
  // Judges a shown move; a right one is played with its reply, and the next question of the
  // line (Question()) is set unless the line ended.
  TDrillVerdict Answer(TBoardPoint shownPoint, std::int64_t now, double seconds);
  // The good answers of the question in play, as shown.
  std::vector<TShownAnswer> GoodAnswersShown();

  TFsrsRating RatingFor(const std::string& card, bool right, std::int64_t now,
                        double seconds) const;
  const TFsrs& Scheduler() const { return fsrs_; }
  const TDrillOptions& Options() const { return options_; }
  // Options for what follows. When what is collected changed, the positions are collected
  // again from the same start and the question in play is dropped.
  void SetOptions(const TDrillOptions& options);
  const std::unordered_map<std::string, TCardRecord>& Cards() const { return cards_; }
  TNetyForm& Form() { return *form_; }
  // The hidden net window's orientation: shown points are its display points turned by the
  // question's orientation.
  TSymmetry BaseSymmetry() const { return baseSymmetry_; }

  // The card of the window's current node.
  std::string CurrentCard() const;

 private:
  bool WalkTo(const TDrillPath& path);
  TDrillPath CurrentPath() const;
  TAnswerSet CurrentAnswers() const;
  std::optional<TDrillQuestion> Ask(int depth);
  // A tree point turned by a symmetry of the net's region.
  TBoardPoint Mirrored(TBoardPoint tree, TSymmetry code) const;
  TBoardPoint ShownOf(TBoardPoint tree) const;
  TBoardPoint TreeOf(TBoardPoint shown) const;
  // A move of the window's default orientation as the question shows it.
  TMoveWord ShownMove(TMoveWord displayMove) const;
  void ChooseOrientation();

  TNullBoardFormHost host_;
  TNullGraphics graphics_;
  std::unique_ptr<TNetyForm> form_;
  TReviewLog* log_;
  TDrillOptions options_;
  TDrillRandom random_;
  TFsrs fsrs_;
  std::vector<TDrillPosition> positions_;
  std::unordered_map<std::string, TCardRecord> cards_;
  // Cards answered wrong in this session and not yet right, with the line they failed in.
  std::vector<std::pair<std::string, int>> relearn_;
  std::optional<TDrillQuestion> question_;
  TSymmetry orientation_ = 0;
  // The symmetry of a symmetric position that took the user's answer onto the good answer the
  // tree holds: tree points are the shown ones unturned, then turned by it.
  TSymmetry mirror_ = 0;
  TSymmetry baseSymmetry_ = 0;  // the hidden window's orientation after Initialize
  int lines_ = 0;               // lines started in this session
  TDrillPath collectedFrom_;
  bool collected_ = false;
};

}  // namespace kessaro
