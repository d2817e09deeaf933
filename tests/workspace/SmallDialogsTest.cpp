// The auto show delay, the move number to go to and the about box texts.
#include "workspace/SmallDialogs.h"

#include <gtest/gtest.h>

#include "records/BoardFormFunc.h"

namespace kessaro {
namespace {

// The slider counts hundredths of a second, so 500 ms sits at 50 and slider 1234 gives 12340 ms.
TEST(AutoShowChoice, SliderAndSecondsFollowEachOther) {
  TAutoShowChoice zero(0);
  EXPECT_EQ(zero.Slider(), 0);
  EXPECT_EQ(zero.SecondsText(), "0.00");
  EXPECT_EQ(zero.IntervalMs(), 1u) << "confirming 0 starts with 1 ms";

  TAutoShowChoice negative(-500);
  EXPECT_EQ(negative.SecondsText(), "0.00");

  TAutoShowChoice half(500);
  EXPECT_EQ(half.Slider(), 50);
  EXPECT_EQ(half.SecondsText(), "0.50");
  half.SliderMoved(1234);
  EXPECT_EQ(half.SecondsText(), "12.34");
  EXPECT_EQ(half.IntervalMs(), 12340u);

  // Typed seconds round to the nearest hundredth (0.005 gives slider 1, 0.004 gives 0), stop at
  // the slider's top of 2000 (25 gives "20.00"), and count as 0 when empty or not a number.
  const struct {
    const char* text;
    int slider;
    const char* shown;
  } edits[] = {
      {"1.5", 150, "1.50"}, {"", 0, "0.00"},      {"25", 2000, "20.00"},
      {"abc", 0, "0.00"},   {"0.004", 0, "0.00"}, {"0.005", 1, "0.01"},
  };
  for (const auto& e : edits) {
    TAutoShowChoice choice(700);
    choice.SecondsEdited(e.text);
    EXPECT_EQ(choice.Slider(), e.slider) << e.text;
    EXPECT_EQ(choice.SecondsText(), e.shown) << e.text;
  }
}

// Start with a maximum of 12 and the value 4. An edit whose number exceeds the maximum drops the
// character just before the caret and moves the caret back by one, so typing 25 with the caret at
// 2 leaves "2" and caret 1.
TEST(MoveNumberChoice, ANumberAboveTheMaximumLosesItsLastCharacter) {
  TMoveNumberChoice choice(12, 4);
  EXPECT_EQ(choice.Text(), "4");
  int caret = 1;
  EXPECT_EQ(choice.TextEdited("2", caret), "2");
  caret = 2;
  EXPECT_EQ(choice.TextEdited("25", caret), "2") << "typing 25 with a maximum of 12";
  EXPECT_EQ(caret, 1);
  EXPECT_EQ(choice.Value(), 2);
  caret = 1;  // 1 typed before the 2: "12" fits
  EXPECT_EQ(choice.TextEdited("12", caret), "12");
  EXPECT_EQ(caret, 1);
  EXPECT_EQ(choice.Value(), 12);
  caret = 0;
  EXPECT_EQ(choice.TextEdited("x", caret), "x") << "invalid text counts as 0";
  EXPECT_EQ(choice.Value(), 0);
  caret = 30;
  // The caret starts past the end of the text, and characters are dropped one at a time until the
  // value fits, leaving "9" with the caret at 1.
  EXPECT_EQ(choice.TextEdited("99999999999999999999999", caret), "9")
      << "a paste shrinks until it fits";
  EXPECT_EQ(caret, 1);
  choice.SliderMoved(7);
  EXPECT_EQ(choice.Text(), "7");
  // A maximum of 0 is raised to 1.
  EXPECT_EQ(TMoveNumberChoice(0, 0).Maximum(), 1);
}

// AddMove adds a child and AddMoveAfter adds a sibling, so a and b are both children of the root.
TEST(LastMoveNumber, FirstChildrenToTheEndAndNetLinesThroughLaterSiblings) {
  TSequence root;
  // root -> a (no children), b -> c -> d
  TSequence* a = AddMove(&root, MakeMove(1, 1), 0, skPlain, nullptr);
  TSequence* b = AddMoveAfter(a, MakeMove(2, 2), 0, skPlain, nullptr);
  TSequence* c = AddMove(b, MakeMove(3, 3, true), 0, skPlain, nullptr);
  AddMove(c, MakeMove(4, 4), 0, skPlain, nullptr);
  EXPECT_EQ(LastMoveNumber(&root, 0, false), 1) << "a game line follows the first child";
  // The net line leaves a, which has no children, for its sibling b and counts b, c, d as moves 1
  // to 3.
  EXPECT_EQ(LastMoveNumber(&root, 0, true), 3) << "a net line passes on to the second child";
  EXPECT_EQ(LastMoveNumber(c, 2, true), 3);
  EXPECT_EQ(LastMoveNumber(a, 1, true), 1);
  ClearRoot(&root);
}

TEST(About, CaptionAndVersionComeFromTheInterfaceStrings) {
  TStringsHolder strings;
  EXPECT_EQ(AboutCaption(strings), "About Kessaro Full Edition");
  EXPECT_EQ(AboutVersion(strings), "Version 0.1 (Build 233)");
  // Replacing the version word keeps the number part as it was.
  strings.CurrentOutputs[outVersion] = "Versione";
  EXPECT_EQ(AboutVersion(strings), "Versione 0.1 (Build 233)");
}

}  // namespace
}  // namespace kessaro
