/*
 * Computes a card's memory state after each review and the days until the next one. The
 * constructor derives the decay, the factor and the interval modifier from the last parameter and
 * the desired retention. Next uses Retrievability to predict recall at the time of the review,
 * then moves stability by one of three formulas (same day, forgotten, recalled) and difficulty by
 * NextDifficulty; IntervalDays turns a stability into whole days.
 */
#include "workspace/Fsrs.h"

#include <algorithm>
#include <cmath>

namespace kessaro {

namespace {

// Floors that keep stability positive: one for any review's result, one for the first review's
// stability.
constexpr double kMinStability = 1e-3;
constexpr double kMinInitialStability = 0.1;

// Rounds half up to eight decimals.
double Round8(double v) {
  // For example 1.234567891 becomes 1.23456789.
  return std::floor(v * 1e8 + 0.5) / 1e8;
}

double Clamp(double v, double lo, double hi) {
  return std::min(std::max(v, lo), hi);
}

}  // namespace

const TFsrs::TParameters& TFsrs::DefaultParameters() {
  static const TParameters w = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
  return w;
}

TFsrs::TFsrs(double desiredRetention, const TParameters& w) : w_(w) {
  retention_ = desiredRetention > 0 && desiredRetention <= 1 ? desiredRetention : 0.9;
  decay_ = -w_[20];
  // The factor is chosen so that recall after exactly `stability` days is 0.9: (1 + factor)^decay
  // = 0.9.
  factor_ = Round8(std::exp(std::log(0.9) / decay_) - 1);
  // Solving (1 + factor·t/s)^decay = retention for t gives t = s·modifier; at a retention of 0.9
  // the modifier is 1, so the interval is the stability itself.
  intervalModifier_ = Round8((std::pow(retention_, 1 / decay_) - 1) / factor_);
}

double TFsrs::Retrievability(double elapsedDays, double stability) const {
  if (stability <= 0) return 0;
  return Round8(std::pow(1 + factor_ * elapsedDays / stability, decay_));
}

double TFsrs::InitDifficulty(int g) const {
  return Round8(w_[4] - std::exp((g - 1) * w_[5]) + 1);
}

double TFsrs::NextDifficulty(double d, int g) const {
  // Good leaves the difficulty as it was, Again raises it by 2·w[6] and Easy lowers it; the factor
  // (10 - d)/9 shrinks any change as d nears 10.
  const double delta = -w_[6] * (g - 3);
  const double damped = d + Round8(delta * (10 - d) / 9);
  // Mean reversion towards the (unclamped) initial difficulty of an Easy first review.
  const double reverted = Round8(w_[7] * InitDifficulty(4) + (1 - w_[7]) * damped);
  return Clamp(reverted, 1, 10);
}

TFsrsState TFsrs::Next(const TFsrsState& state, int elapsedDays, TFsrsRating rating) const {
  const int g = static_cast<int>(rating);
  // A first review takes its stability straight from the rating's parameter (w[0] for Again up to
  // w[3] for Easy), and its difficulty from InitDifficulty clamped to 1..10.
  if (state.IsNew())
    return {std::max(w_[g - 1], kMinInitialStability), Clamp(InitDifficulty(g), 1, 10)};
  const double s = std::max(state.Stability, kMinStability);
  const double d = Clamp(state.Difficulty, 1, 10);
  // A negative gap is treated as a same-day review.
  const int t = std::max(elapsedDays, 0);
  const double r = Retrievability(t, s);
  double next = 0;
  if (t == 0) {
    // A review on the same day: the short-term formula; a right answer never lowers stability.
    double sinc = std::pow(s, -w_[19]) * std::exp(w_[17] * (g - 3 + w_[18]));
    if (g >= 2) sinc = std::max(sinc, 1.0);
    next = Round8(Clamp(s * sinc, kMinStability, kFsrsMaximumInterval));
  } else if (g == 1) {
    const double forgotten = Round8(Clamp(
        w_[11] * std::pow(d, -w_[12]) * (std::pow(s + 1, w_[13]) - 1) * std::exp((1 - r) * w_[14]),
        kMinStability, kFsrsMaximumInterval));
    // After a lapse the new stability is the smaller of the post-lapse formula and this fraction
    // of the old stability, but never below kMinStability.
    const double floor = Round8(s / std::exp(w_[17] * w_[18]));
    next = Clamp(floor, kMinStability, forgotten);
  } else {
    // Hard scales the growth by w[15] and Easy by w[16]; Good takes neither.
    const double hardPenalty = g == 2 ? w_[15] : 1;
    const double easyBonus = g == 4 ? w_[16] : 1;
    next = Round8(Clamp(s * (1 + std::exp(w_[8]) * (11 - d) * std::pow(s, -w_[9]) *
                                     (std::exp((1 - r) * w_[10]) - 1) * hardPenalty * easyBonus),
                        kMinStability, kFsrsMaximumInterval));
  }
  return {next, NextDifficulty(d, g)};
}

int TFsrs::IntervalDays(double stability) const {
  // Rounded half up and held within 1 .. kFsrsMaximumInterval, so even a tiny stability schedules
  // the card for the next day.
  const double days = std::floor(stability * intervalModifier_ + 0.5);
  return static_cast<int>(Clamp(days, 1, kFsrsMaximumInterval));
}

}  // namespace kessaro
