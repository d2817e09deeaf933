// The drill scheduler against figures of the published FSRS-6 reference implementation
// (default parameters, no fuzz): the stability, difficulty and interval after each review of
// a history of (days since the previous review, rating).
#include "workspace/Fsrs.h"

#include <gtest/gtest.h>

#include <vector>

namespace kessaro {
namespace {

// One review in a history: the days since the previous review, the rating as its integer value
// (cast to TFsrsRating below), and the expected stability, difficulty and interval after it.
struct TStep {
  int Days;
  int Rating;
  double Stability, Difficulty;
  int Interval;
};

// Retention is the desired retention handed to TFsrs; it changes the intervals only, as the last
// history shows: the same stability 2.3065 gives 2 days at 0.9 but 8 at 0.8.
struct THistory {
  const char* Name;
  double Retention;
  std::vector<TStep> Steps;
};

TEST(Fsrs, HistoriesGiveTheReferenceStabilitiesDifficultiesAndIntervals) {
  const std::vector<THistory> histories = {
      {"good every time",
       0.9,
       {{0, 3, 2.3065, 2.11810397, 2},
        {3, 3, 13.82690327, 2.11121424, 14},
        {8, 3, 42.06295792, 2.1043314, 42},
        {21, 3, 105.45102946, 2.09745544, 105},
        {60, 3, 257.15405031, 2.09058635, 257}}},
      {"wrong, then right the same day, hard, easy",
       0.9,
       {{0, 1, 0.212, 6.4133, 1},
        {0, 3, 0.24668919, 6.40211507, 1},
        {1, 3, 2.02147724, 6.39094132, 2},
        {3, 2, 5.53498925, 7.58936704, 6},
        {5, 4, 18.84384834, 6.76907421, 19}}},
      {"easy, forgotten late, hard the same day",
       0.9,
       {{0, 4, 8.2956, 1, 8},
        {15, 1, 1.50292748, 7.02698957, 2},
        {0, 2, 1.50292748, 8.01160551, 2},
        {2, 3, 4.25720165, 7.99882227, 4}}},
      {"forgotten twice",
       0.9,
       {{0, 2, 1.2931, 5.11217071, 1},
        {1, 3, 4.54602939, 5.10228691, 5},
        {40, 1, 1.24120886, 8.37538339, 1},
        {1, 1, 0.35451108, 9.45122793, 1},
        {3, 3, 1.46035953, 9.43700507, 1}}},
      {"retention 0.8 stretches the intervals",
       0.8,
       {{0, 3, 2.3065, 2.11810397, 8},
        {5, 3, 18.1678499, 2.11121424, 60},
        {10, 4, 81.95846145, 1, 272}}},
  };
  for (const THistory& h : histories) {
    SCOPED_TRACE(h.Name);
    const TFsrs fsrs(h.Retention);
    // A default state stands for a card never reviewed, so each history's first step is its first
    // review.
    TFsrsState state;
    for (std::size_t i = 0; i < h.Steps.size(); ++i) {
      SCOPED_TRACE(i);
      const TStep& s = h.Steps[i];
      // Each step feeds on the state the previous one left, so an early mismatch also fails every
      // later step of that history.
      state = fsrs.Next(state, s.Days, static_cast<TFsrsRating>(s.Rating));
      EXPECT_NEAR(state.Stability, s.Stability, 1e-8);
      EXPECT_NEAR(state.Difficulty, s.Difficulty, 1e-8);
      EXPECT_EQ(fsrs.IntervalDays(state.Stability), s.Interval);
    }
  }
}

TEST(Fsrs, RecallAtTheStabilityIsNinetyPercentAndABadRetentionFallsBack) {
  const TFsrs fsrs;
  // The arguments are elapsed days, then stability: after no time recall is certain.
  EXPECT_NEAR(fsrs.Retrievability(0, 5), 1.0, 1e-9);
  EXPECT_NEAR(fsrs.Retrievability(5, 5), 0.9, 1e-7);
  // Retentions outside the open range (0, 1) fall back to 0.9.
  EXPECT_EQ(TFsrs(0).DesiredRetention(), 0.9);
  EXPECT_EQ(TFsrs(1.5).DesiredRetention(), 0.9);
  // Intervals are clamped: a huge stability gives the maximum interval, a tiny one still gives 1
  // day.
  EXPECT_EQ(fsrs.IntervalDays(1e9), kFsrsMaximumInterval);
  EXPECT_EQ(fsrs.IntervalDays(0.01), 1);
}

}  // namespace
}  // namespace kessaro
