// The drill window's logic over the hand-made net: a click answers the question, a right answer
// is followed by the reply on the board, a wrong one letters the good answers with their shares
// and is logged as Again; Next starts the next line; stepping through the board is refused.
#include "workspace/DrillForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "display/Board.h"
#include "workspace/CandidatesTable.h"
#include "workspace/DrillNet.h"
#include "workspace/Main.h"
#include "workspace/NetyForm.h"

namespace kessaro {
namespace {

constexpr std::int64_t kNow = 20000 * 86400 + 3600;

class DrillForm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::BuildDrillNet(net, "drill-form"));
    auto netForm = net.Open(netHost);
    // The shown points of the questions (no random orientation): the net window's own.
    for (const auto& [x, y] : {std::pair{3, 2}, {5, 3}, {2, 4}, {4, 2}})
      shown.push_back(netForm->Board().CallerToDisplay(MakeBoardPoint(x, y)));
  }
  std::unique_ptr<TDrillForm> Open(bool withLog, std::uint64_t seed = 3, bool turned = false) {
    std::unique_ptr<TReviewLog> log;
    if (withLog) {
      log = std::make_unique<TReviewLog>();
      EXPECT_TRUE(log->Open(net.Folder + "/" + kReviewLogName));
    }
    TDrillOptions options;
    options.RandomOrientation = turned;
    options.SwapColours = turned;
    auto form = std::make_unique<TDrillForm>(host, net.Graphics, net.Sub, &net.Base, std::move(log),
                                             options, seed);
    form->Clock = [] { return kNow; };
    form->Initialize();
    EXPECT_TRUE(form->Start());
    return form;
  }
  bool Has(const TDrillForm& form, TMoveWord stone) {
    const auto stones = form.ShownStones();
    return std::find(stones.begin(), stones.end(), stone) != stones.end();
  }

  test::TNetWindowFixture net;
  test::TRecordingBoardHost netHost, host;
  std::vector<TBoardPoint> shown;  // dc, fd, ce, ec
};

TEST_F(DrillForm, AWrongClickLettersTheGoodAnswersLogsAgainAndPlaysNothing) {
  auto form = Open(true);
  ASSERT_TRUE(form->Drill().Question());
  EXPECT_TRUE(form->ShownStones().empty());
  EXPECT_EQ(host.Panels[spRest], "Black to play");
  form->Activate();
  EXPECT_EQ(host.Panels[spPass], "Black to play") << "not the tenuki panel's end of a variation";
  EXPECT_FALSE(form->State(TAction::actNext)->Enabled) << "no Next while a question waits";

  // fd was played by professionals but is marked bad.
  form->BoardClick(shown[1]);
  ASSERT_TRUE(form->LastVerdict());
  EXPECT_FALSE(form->LastVerdict()->Counts);
  EXPECT_TRUE(form->ShownStones().empty()) << "a wrong answer plays nothing";
  const TBoardPoint dc = shown[0];
  // The board's Go coordinates: dc is D17 in the upper left corner.
  EXPECT_EQ(host.Panels[spRest], "Wrong. Good answers: A D17: 60 % B C17: 0 %");
  EXPECT_EQ(LabelText(form->Board().GetValueAt(dc)), "A");
  const auto reviews = form->Log()->Reviews();
  ASSERT_EQ(reviews.size(), 1u);
  EXPECT_EQ(reviews[0].Rating, TFsrsRating::Again);
  EXPECT_EQ(reviews[0].Move, PointText(shown[1]));

  // Another click is no second answer; Next asks again.
  form->BoardClick(shown[0]);
  EXPECT_EQ(form->Log()->Reviews().size(), 1u);
  EXPECT_TRUE(form->State(TAction::actNext)->Enabled);
  TNullCommandUi ui;
  EXPECT_TRUE(form->Execute(TAction::actNext, ui));
  ASSERT_TRUE(form->Drill().Question());
  EXPECT_EQ(form->ShownStones().size(), form->Drill().Question()->Shown.size());
}

TEST_F(DrillForm, ARightClickIsAnsweredByTheReplyOnTheBoard) {
  // Both replies come up over a few seeds: W ce asks again, W ec ends the line.
  bool asked = false, ended = false;
  for (int i = 0; i < 30 && !(asked && ended); ++i) {
    auto form = Open(false, static_cast<std::uint64_t>(i));
    ASSERT_TRUE(form->Drill().Question());
    ASSERT_TRUE(form->Drill().Question()->Shown.empty());
    form->BoardClick(shown[0]);
    ASSERT_TRUE(form->LastVerdict() && form->LastVerdict()->Counts);
    EXPECT_TRUE(Has(*form, MakeMove(PointColumn(shown[0]), PointRow(shown[0]), false)));
    const auto reply = form->LastVerdict()->Reply;
    ASSERT_TRUE(reply);
    EXPECT_TRUE(Has(*form, *reply)) << "the reply is on the board";
    EXPECT_EQ(form->ShownStones().size(), 2u);
    if (form->LastVerdict()->End == TLineEnd::None) {
      asked = true;
      EXPECT_EQ(host.Panels[spRest], "Right. Black to play");
      EXPECT_FALSE(form->State(TAction::actNext)->Enabled);
    } else {
      ended = true;
      EXPECT_EQ(host.Panels[spRest], "Right. End of the line: Next (down arrow)");
      EXPECT_TRUE(form->State(TAction::actNext)->Enabled);
    }
  }
  EXPECT_TRUE(asked && ended);
}

TEST_F(DrillForm, TheBoardShowsTheNetsRegionTurnedAsTheQuestionIs) {
  // The window's caller points are the net's own: dc is right and fd wrong in every
  // orientation, and the letters and the verdict name the points where the board shows them.
  const TRegionWord region = net.Open(netHost)->Board().Region();
  std::set<int> symmetries;
  for (std::uint64_t seed = 0; seed < 12; ++seed) {
    SCOPED_TRACE(seed);
    auto form = Open(false, seed, true);
    EXPECT_EQ(form->Board().Region(), region);
    symmetries.insert(form->Board().Symmetry());
    const TBoardPoint dc = MakeBoardPoint(3, 2), fd = MakeBoardPoint(5, 3);
    form->BoardClick(fd);
    ASSERT_TRUE(form->LastVerdict());
    EXPECT_FALSE(form->LastVerdict()->Counts);
    EXPECT_EQ(LabelText(form->Board().GetValueAt(dc)), "A");
    EXPECT_EQ(
        host.Panels[spRest].rfind(
            "Wrong. Good answers: A " + GoCoordinate(form->Board().CallerToDisplay(dc)) + ": ", 0),
        0u)
        << host.Panels[spRest];
    form = Open(false, seed, true);
    ASSERT_TRUE(form->Drill().Question());
    const bool black = form->Drill().Question()->BlackToPlay;
    form->BoardClick(dc);
    ASSERT_TRUE(form->LastVerdict() && form->LastVerdict()->Counts);
    const TBoardPoint shownDc = form->Board().CallerToDisplay(dc);
    EXPECT_TRUE(Has(*form, MakeMove(PointColumn(shownDc), PointRow(shownDc), !black)));
    for (const TMoveWord stone : form->ShownStones())
      EXPECT_TRUE(form->Board().IsVisible(static_cast<TBoardPoint>(stone & kPointMask)));
  }
  EXPECT_GT(symmetries.size(), 2u);
}

TEST_F(DrillForm, ChangedSettingsJudgeFromTheNextQuestionOn) {
  // At the empty corner dc has 6 of the professionals' 10 games and 1 of the strong amateurs'
  // 6, ed 1 and 5; cc is annotated good and played by nobody.
  const TBoardPoint dc = MakeBoardPoint(3, 2), ed = MakeBoardPoint(4, 3), cc = MakeBoardPoint(2, 2);
  auto withBand = [](TDrillBand band, int share, int games) {
    TDrillSettings s;
    s.Band.Band = band;
    s.SharePercent = share;
    s.MinGames = games;
    return s;
  };
  const struct {
    const char* what;
    TDrillSettings settings;
    TBoardPoint move;
    bool counts;
  } cases[] = {
      {"strong amateurs play ed", withBand(TDrillBand::Strong, 10, 3), ed, true},
      {"dc has too few of their games", withBand(TDrillBand::Strong, 10, 3), dc, false},
      {"with one game dc counts", withBand(TDrillBand::Strong, 10, 1), dc, true},
      {"60 % of the professionals' games is below 70 %", withBand(TDrillBand::Pro, 70, 3), dc,
       false},
      {"the annotated move counts at any share", withBand(TDrillBand::Pro, 70, 3), cc, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = Open(false);
    std::vector<TDrillSettings> told;
    form->OnSettingsChanged = [&told](const TDrillSettings& s) { told.push_back(s); };
    form->ChangeSettings(c.settings);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(form->Settings(), c.settings);
    // The question in play is still judged as it was asked: ed is wrong for professionals.
    form->BoardClick(ed);
    ASSERT_TRUE(form->LastVerdict());
    EXPECT_FALSE(form->LastVerdict()->Counts);
    TNullCommandUi ui;
    ASSERT_TRUE(form->Execute(TAction::actNext, ui));
    // The relearned empty corner or a new card: walk back to the empty corner's question.
    ASSERT_TRUE(form->Drill().QuestionAt({}));
    EXPECT_EQ(form->Drill().Answer(form->Board().CallerToDisplay(c.move), kNow, 10).Counts,
              c.counts);
  }
}

TEST_F(DrillForm, TheBoardCannotBeSteppedThrough) {
  auto form = Open(false);
  for (const TAction a : {TAction::actBack, TAction::actBegin, TAction::actEnd,
                          TAction::actAutoShow, TAction::actReadOnly})
    EXPECT_FALSE(form->State(a)->Enabled) << ActionName(a);
}

}  // namespace
}  // namespace kessaro
