#pragma once
// The logic of the three small dialogs of the control panel: the auto show delay (a slider in
// hundredths of a second beside a seconds field), the move number to go to (a slider and a
// number field bounded by the last move), and the about box's texts.
#include <string>

#include "strings/StringsHolder.h"

namespace kessaro {

struct TSequence;

// The auto show delay: the slider runs 0..2000 hundredths, the field 0..20 seconds.
class TAutoShowChoice {
 public:
  static constexpr int kSliderMax = 2000;
  static constexpr double kSecondsMax = 20.0;

  // Starts from the window's interval in milliseconds (negative counts as 0).
  explicit TAutoShowChoice(int intervalMs);

  int Slider() const { return slider_; }
  double Seconds() const { return seconds_; }
  // The field's text, two decimals ("0.00").
  std::string SecondsText() const;
  void SliderMoved(int position);
  // The field's text changed: empty is 0, above 20 is 20; the slider follows, rounded.
  void SecondsEdited(const std::string& text);
  // The interval to start with on OK: slider x 10 ms, at least 1.
  unsigned IntervalMs() const;

 private:
  int slider_ = 0;
  double seconds_ = 0;
};

// The last move number reachable from the current node at move number m: along the first
// children; in a net window a child without children of its own passes on to its next
// sibling (the net's lines are grown lazily and end early).
int LastMoveNumber(const TSequence* current, int moveNumber, bool netWindow);

// The move number to go to, 0..Maximum.
class TMoveNumberChoice {
 public:
  // The maximum is at least 1.
  TMoveNumberChoice(int maximum, int value);

  int Maximum() const { return maximum_; }
  int Value() const { return value_; }
  const std::string& Text() const { return text_; }
  void SliderMoved(int position);
  // The field's text after the user typed (the caret after the edit): a number above the
  // maximum loses the text's last character again, the caret staying where it was (within the
  // text). Invalid text counts as 0. Returns the text to show.
  const std::string& TextEdited(const std::string& text, int& caret);

 private:
  int maximum_;
  int value_;
  std::string text_;
};

// The about box.
constexpr const char* kProgramTitle = "Kessaro Full Edition";
constexpr const char* kProgramName = "Kessaro";
constexpr const char* kProgramEdition = "Full Edition";
constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 1;
constexpr int kBuildNumber = 233;
// "About Kessaro Full Edition" in the interface language.
std::string AboutCaption(const TStringsHolder& strings = Strings());
// "Version 0.1 (Build 233)" in the interface language.
std::string AboutVersion(const TStringsHolder& strings = Strings());

}  // namespace kessaro
