/*
 * Holds the state behind two small dialogs and builds the about box's texts. TAutoShowChoice keeps
 * a slider in hundredths of a second and a seconds value in step, whichever of the two the user
 * moves. TMoveNumberChoice keeps a number field and its value within 0..maximum as the user types,
 * and LastMoveNumber walks the tree to give that maximum.
 */
#include "workspace/SmallDialogs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "records/BoardFormTypes.h"

namespace kessaro {

TAutoShowChoice::TAutoShowChoice(int intervalMs) {
  // Converts milliseconds to hundredths by truncation: 1234 ms gives slider 123, which is 1.23 s.
  SliderMoved(std::max(intervalMs, 0) / 10);
}

std::string TAutoShowChoice::SecondsText() const {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", seconds_);
  return text;
}

void TAutoShowChoice::SliderMoved(int position) {
  slider_ = std::clamp(position, 0, kSliderMax);
  seconds_ = slider_ / 100.0;
}

void TAutoShowChoice::SecondsEdited(const std::string& text) {
  double value = 0;
  if (!text.empty()) {
    const char* first = text.data();
    // Text that does not begin with a number gives 0; characters after a leading number are
    // ignored.
    if (std::from_chars(first, first + text.size(), value).ec != std::errc()) value = 0;
  }
  if (!(value >= 0)) value = 0;  // also NaN
  seconds_ = std::min(value, kSecondsMax);
  // The slider rounds to the nearest hundredth, so 1.236 s gives 124.
  slider_ = static_cast<int>(std::lround(seconds_ * 100));
}

unsigned TAutoShowChoice::IntervalMs() const {
  return static_cast<unsigned>(std::max(slider_ * 10, 1));
}

int LastMoveNumber(const TSequence* current, int moveNumber, bool netWindow) {
  int count = 0;
  // count grows by one for each step down the tree, so two generations below the current node at
  // move 10 give 12.
  for (const TSequence* node = current; node != nullptr && node->FirstChild != nullptr; ++count) {
    const TSequence* child = node->FirstChild;
    if (netWindow)
      while (child->FirstChild == nullptr && child->NextSibling != nullptr)
        child = child->NextSibling;
    node = child;
  }
  return moveNumber + count;
}

TMoveNumberChoice::TMoveNumberChoice(int maximum, int value)
    : maximum_(std::max(maximum, 1)),
      value_(std::clamp(value, 0, maximum_)),
      text_(std::to_string(value_)) {}

void TMoveNumberChoice::SliderMoved(int position) {
  value_ = std::clamp(position, 0, maximum_);
  text_ = std::to_string(value_);
}

namespace {

// The field's number; text that is not a number counts as 0, a huge one as above any maximum.
long long NumberOf(const std::string& text) {
  long long value = 0;
  const char* first = text.data();
  const auto [end, ec] = std::from_chars(first, first + text.size(), value);
  if (ec == std::errc::result_out_of_range) return 1LL << 62;
  // Trailing characters, as in "12a", make the whole text count as 0.
  if (ec != std::errc() || end != first + text.size()) return 0;
  return value;
}

}  // namespace

const std::string& TMoveNumberChoice::TextEdited(const std::string& text, int& caret) {
  text_ = text;
  // One typed character is taken back; a pasted text loses characters until it fits.
  while (!text_.empty() && NumberOf(text_) > maximum_) {
    text_.pop_back();
    caret = std::min(caret, static_cast<int>(text_.size()));
  }
  // Text that is not a number, such as an empty field, gives value 0 while the text itself stays
  // as typed.
  value_ = static_cast<int>(std::clamp<long long>(NumberOf(text_), 0, maximum_));
  return text_;
}

std::string AboutCaption(const TStringsHolder& strings) {
  return strings.Output(outAbout) + " " + kProgramTitle;
}

std::string AboutVersion(const TStringsHolder& strings) {
  return strings.Output(outVersion) + " " + std::to_string(kVersionMajor) + "." +
         std::to_string(kVersionMinor) + " (" + strings.Output(outBuild) + " " +
         std::to_string(kBuildNumber) + ")";
}

}  // namespace kessaro
