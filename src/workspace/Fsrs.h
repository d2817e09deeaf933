#pragma once
// The spaced-repetition scheduler of the drills: FSRS-6 with its published default parameters.
// A card's memory is its stability (days until recall falls to 90 %) and its difficulty
// (1..10); each rating moves both, and the next interval is the time at which the predicted
// recall falls to the desired retention. Values are rounded to eight decimals at the same
// steps as the reference implementation, so that its figures are reproduced exactly.

#include <array>

namespace kessaro {

enum class TFsrsRating : int { Again = 1, Hard = 2, Good = 3, Easy = 4 };

struct TFsrsState {
  double Stability = 0;
  double Difficulty = 0;
  bool IsNew() const { return Stability == 0 && Difficulty == 0; }
};

constexpr int kFsrsParameterCount = 21;
constexpr int kFsrsMaximumInterval = 36500;

class TFsrs {
 public:
  using TParameters = std::array<double, kFsrsParameterCount>;
  static const TParameters& DefaultParameters();

  // A retention outside (0, 1] is taken as the default 0.9.
  explicit TFsrs(double desiredRetention = 0.9, const TParameters& w = DefaultParameters());

  double DesiredRetention() const { return retention_; }
  // The predicted recall after `elapsedDays` at `stability`.
  double Retrievability(double elapsedDays, double stability) const;
  // The state after a review `elapsedDays` whole days after the last one (0: the same day);
  // a new state takes the first review's initial values.
  TFsrsState Next(const TFsrsState& state, int elapsedDays, TFsrsRating rating) const;
  // Days until the next review: 1 .. kFsrsMaximumInterval.
  int IntervalDays(double stability) const;

 private:
  double InitDifficulty(int g) const;
  double NextDifficulty(double d, int g) const;

  TParameters w_;
  double retention_;
  double decay_, factor_, intervalModifier_;
};

}  // namespace kessaro
