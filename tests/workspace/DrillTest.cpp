// Drills over a hand-made net: which answers count for each band and share (an annotated good
// move nobody played counts, a bad one played often does not), the reply's frequencies, the
// ratings, a line from question to leaf, and a seed that repeats a drill exactly.
#include "workspace/Drill.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "workspace/DrillNet.h"
#include "workspace/NetyForm.h"

namespace kessaro {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kNow = 20000 * kDay + 3600;

class DrillNet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::BuildDrillNet(net, "drill-net"));
    form = net.Open(host);
  }
  // The good answers at the window's node as "point share" texts, most played first.
  std::vector<std::string> Good(const TAnswerRules& rules) {
    std::vector<std::string> out;
    for (const TGoodAnswer& g : GoodAnswers(MakeCandidatesTable(*form, nullptr).Rows, rules).Good)
      out.push_back(PointText(form->Board().CallerToDisplay(g.Point)) + " " +
                    std::to_string(g.SharePerMille) + (g.Annotated ? " annotated" : ""));
    return out;
  }
  TBoardPoint Shown(int x, int y) { return form->Board().CallerToDisplay(MakeBoardPoint(x, y)); }

  test::TNetWindowFixture net;
  test::TRecordingBoardHost host;
  std::unique_ptr<TNetyForm> form;
};

TEST_F(DrillNet, GoodAnswersFollowBandShareGamesAndAnnotations) {
  const std::string dc = PointText(Shown(3, 2)), ed = PointText(Shown(4, 3)),
                    cc = PointText(Shown(2, 2));
  struct TCase {
    const char* Band;
    int Share;
    std::uint64_t MinGames;
    std::vector<std::string> Expected;
  };
  // Pro games at the root: dc 6, ed 1 (semi-pro), fd 3 (marked bad): 10 in all.
  const std::vector<TCase> cases = {
      {"pro", 100, 3, {dc + " 600", cc + " 0 annotated"}},
      {"pro", 100, 1, {dc + " 600", ed + " 100", cc + " 0 annotated"}},
      {"pro", 700, 1, {cc + " 0 annotated"}},
      {"strong", 100, 3, {ed + " 833", cc + " 0 annotated"}},
      {"strong", 100, 1, {ed + " 833", dc + " 167", cc + " 0 annotated"}},
      {"all", 100, 3, {dc + " 438", ed + " 375", cc + " 0 annotated"}},
      {"kyu", 100, 1, {cc + " 0 annotated"}},
      {"Pro/SemiPro", 100, 1, {ed + " 1000", cc + " 0 annotated"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Band) + " " + std::to_string(c.Share));
    const auto band = ParseBand(c.Band);
    ASSERT_TRUE(band);
    EXPECT_EQ(Good({*band, c.Share, c.MinGames}), c.Expected);
  }
  EXPECT_FALSE(ParseBand("grandmaster"));
}

TEST_F(DrillNet, RepliesFollowTheBandsFrequencies) {
  ASSERT_EQ(form->PlayMove(MakeBoardPoint(3, 2)), 1);
  const std::vector<TCandidateRow> rows = MakeCandidatesTable(*form, nullptr).Rows;
  ASSERT_EQ(rows.size(), 2u);
  TDrillRandom random(7);
  std::map<int, int> drawn;
  const int draws = 30000;
  for (int i = 0; i < draws; ++i) ++drawn[DrawReply(rows, ParseBand("pro")->Mask(), random)];
  // ce was played 4 times, ec twice.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double expected = rows[i].ByCategory[scPro] / 6.0;
    EXPECT_NEAR(drawn[static_cast<int>(i)] / double(draws), expected, 0.02);
  }
  // No strong amateur played here: no reply, the line ends.
  EXPECT_EQ(DrawReply(rows, ParseBand("strong")->Mask(), random), -1);
}

TEST_F(DrillNet, RatingsFollowTheAnswerItsSpeedAndTheDaysEarlierAnswers) {
  TDrillOptions options;
  options.RandomOrientation = false;
  TDrill drill(net.Sub, &net.Base, nullptr, options, 1);
  ASSERT_TRUE(drill.Collect());
  const std::string card = drill.Positions().front().Card;
  EXPECT_EQ(drill.RatingFor(card, false, kNow, 1), TFsrsRating::Again);
  EXPECT_EQ(drill.RatingFor(card, true, kNow, 2), TFsrsRating::Easy);
  EXPECT_EQ(drill.RatingFor(card, true, kNow, 20), TFsrsRating::Good);

  // Wrong, then right later the same day (however fast): Hard; the next day: no longer.
  ASSERT_TRUE(drill.NextQuestion(kNow));
  const TDrillVerdict wrong = drill.Answer(MakeBoardPoint(10, 10), kNow, 1);
  EXPECT_FALSE(wrong.Counts);
  EXPECT_EQ(wrong.Rating, TFsrsRating::Again);
  EXPECT_EQ(wrong.End, TLineEnd::Wrong);
  EXPECT_EQ(drill.RatingFor(card, true, kNow + 600, 1), TFsrsRating::Hard);
  EXPECT_EQ(drill.RatingFor(card, true, kNow + kDay, 20), TFsrsRating::Good);
}

TEST_F(DrillNet, ALineAsksAnswersAndEndsAtAWrongAnswerOrALeaf) {
  TDrillOptions options;
  options.RandomOrientation = false;
  TDrill drill(net.Sub, &net.Base, nullptr, options, 3);
  ASSERT_TRUE(drill.Collect());
  // The empty corner, after B dc (White to move) and after dc ce: most played first.
  ASSERT_EQ(drill.Positions().size(), 3u);
  EXPECT_EQ(PathText(drill.Positions()[1].Path), "B[" + PointText(Shown(3, 2)) + "]");

  auto q = drill.NextQuestion(kNow);
  ASSERT_TRUE(q);
  EXPECT_TRUE(q->New);
  EXPECT_TRUE(q->BlackToPlay);
  EXPECT_TRUE(q->Shown.empty());

  // A wrong answer shows the good ones with their shares and plays nothing.
  const TDrillVerdict wrong = drill.Answer(Shown(5, 3), kNow, 10);
  EXPECT_FALSE(wrong.Counts);
  EXPECT_EQ(wrong.End, TLineEnd::Wrong);
  ASSERT_EQ(wrong.Good.size(), 2u);
  EXPECT_EQ(wrong.Good[0].Move, PointText(Shown(3, 2)));
  EXPECT_EQ(wrong.Good[0].SharePerMille, 600);
  EXPECT_TRUE(wrong.Good[1].Annotated);
  EXPECT_FALSE(wrong.Reply);
  EXPECT_FALSE(drill.Question());

  // A right answer is met by a reply; after W ce Black is asked again, after W ec the net ends.
  std::set<std::string> ends;
  for (int i = 0; i < 40 && ends.size() < 2; ++i) {
    ASSERT_TRUE(drill.QuestionAt({}));
    const TDrillVerdict right = drill.Answer(Shown(3, 2), kNow, 10);
    ASSERT_TRUE(right.Counts);
    // Right after the wrong answer earlier today: Hard once, then Good.
    EXPECT_EQ(right.Rating, i == 0 ? TFsrsRating::Hard : TFsrsRating::Good);
    ASSERT_TRUE(right.Reply);
    const std::string reply = PointText(static_cast<TBoardPoint>(*right.Reply & kPointMask));
    if (reply == PointText(Shown(2, 4))) {
      EXPECT_EQ(right.End, TLineEnd::None);
      ASSERT_TRUE(drill.Question());
      EXPECT_EQ(drill.Question()->Depth, 1);
      const TDrillVerdict last = drill.Answer(Shown(5, 2), kNow, 10);
      EXPECT_TRUE(last.Counts);
      EXPECT_EQ(last.End, TLineEnd::Leaf);
      ends.insert("ce");
    } else {
      EXPECT_EQ(reply, PointText(Shown(4, 2)));
      EXPECT_EQ(right.End, TLineEnd::Leaf);
      ends.insert("ec");
    }
  }
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(DrillNet, WhatIsDrilledFollowsTheSourceAndTheDepth) {
  const std::string dc = "B[" + PointText(Shown(3, 2)) + "]",
                    ce = "W[" + PointText(Shown(2, 4)) + "]";
  struct TCase {
    TDrillSource Source;
    int Depth;
    std::vector<std::string> Expected;  // paths, most played first
  };
  const std::vector<TCase> cases = {
      {TDrillSource::Branch, 8, {dc, dc + " " + ce}},
      {TDrillSource::Branch, 0, {dc}},
      // The whole net whatever the start; the root first.
      {TDrillSource::MostPlayed, 8, {"", dc, dc + " " + ce}},
      {TDrillSource::MostPlayed, 1, {"", dc}},
      // Only the empty corner has annotated moves.
      {TDrillSource::Annotated, 8, {""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Source) * 100 + c.Depth);
    TDrillOptions options;
    options.Source = c.Source;
    options.CollectDepth = c.Depth;
    TDrill drill(net.Sub, &net.Base, nullptr, options, 1);
    ASSERT_TRUE(drill.Collect(*ParsePath({dc})));
    std::vector<std::string> paths;
    for (const TDrillPosition& p : drill.Positions()) paths.push_back(PathText(p.Path));
    EXPECT_EQ(paths, c.Expected);
  }
  // A start that is not a line of the net.
  TDrill drill(net.Sub, &net.Base, nullptr, {}, 1);
  EXPECT_FALSE(drill.Collect(*ParsePath({"aa"})));
}

TEST_F(DrillNet, ASymmetricImageOfAGoodAnswerCountsInASymmetricPosition) {
  TDrillOptions options;
  options.RandomOrientation = false;
  TDrill drill(net.Sub, &net.Base, nullptr, options, 3);
  // The empty corner is symmetric about its diagonal: cd is dc. The net's replies to dc (ce
  // going on to fc, ec ending the line) are shown mirrored too, and so is the next question.
  std::set<TLineEnd> ends;
  for (int i = 0; i < 40 && ends.size() < 2; ++i) {
    ASSERT_TRUE(drill.QuestionAt({}));
    const TDrillVerdict v = drill.Answer(Shown(2, 3), kNow, 10);
    ASSERT_TRUE(v.Counts);
    ASSERT_TRUE(v.Reply);
    const auto reply = static_cast<TBoardPoint>(*v.Reply & kPointMask);
    ends.insert(v.End);
    if (v.End == TLineEnd::Leaf) {
      EXPECT_EQ(PointText(reply), PointText(Shown(2, 4))) << "ec as seen from cd";
      continue;
    }
    EXPECT_EQ(PointText(reply), PointText(Shown(4, 2))) << "ce as seen from cd";
    ASSERT_TRUE(drill.Question());
    EXPECT_EQ(PathText(drill.Question()->Shown),
              PathText({MakeMove(PointColumn(Shown(2, 3)), PointRow(Shown(2, 3))),
                        MakeMove(PointColumn(Shown(4, 2)), PointRow(Shown(4, 2)), true)}));
    const std::vector<TShownAnswer> good = drill.GoodAnswersShown();
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(good[0].Point, Shown(2, 5)) << "fc mirrored";
    EXPECT_TRUE(drill.Answer(Shown(2, 5), kNow, 10).Counts);
  }
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(DrillNet, ASeedRepeatsOrientationsColoursAndRepliesExactly) {
  TDrillOptions options;
  options.SwapColours = true;
  auto run = [&](std::uint64_t seed) {
    TDrill drill(net.Sub, &net.Base, nullptr, options, seed);
    EXPECT_TRUE(drill.Collect());
    std::string trace;
    for (int i = 0; i < 12; ++i) {
      const auto q = drill.QuestionAt({});
      if (!q) return trace + "none";
      trace += std::to_string(q->Orientation) + (q->BlackToPlay ? "B" : "W");
      // The right answer in the question's orientation.
      const TDrillVerdict v = drill.Answer(drill.GoodAnswersShown().front().Point, kNow, 10);
      EXPECT_TRUE(v.Counts);
      if (v.Reply) trace += ":" + PointText(static_cast<TBoardPoint>(*v.Reply & kPointMask));
      trace += " ";
    }
    return trace;
  };
  const std::string first = run(42);
  EXPECT_EQ(run(42), first);
  EXPECT_NE(run(43), first);
  // Orientations and swapped colours both occur.
  EXPECT_NE(first.find("W"), std::string::npos);
}

}  // namespace
}  // namespace kessaro
