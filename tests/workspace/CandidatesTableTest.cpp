// The candidates table over a hand-made net with its game base and game lists: counts, shares,
// categories, strongest players, years (unknown ones and the marked year, each game once over
// transpositions), the row order against the letters on the board under every orientation, and
// the pane that plays a row and keeps its categories switch.
#include "workspace/CandidatesTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bases/BuildNetGraph.h"
#include "bases/GameBase.h"
#include "bases/GameLists.h"
#include "board/PositionFunc.h"
#include "board/SymmetryFunctions.h"
#include "platform/Registry.h"
#include "records/BoardFormFunc.h"
#include "records/GameFunc.h"
#include "workspace/CandidatesPane.h"
#include "workspace/NetWindowFixture.h"

namespace kessaro {
namespace {

TDateTime Day(int year) {
  return static_cast<TDateTime>(DaysFromCivil({year, 6, 1}));
}

// The hash under which the game lists file a corner position of the moves (10 x 10 region).
std::uint64_t HashOf(const std::vector<TMoveWord>& moves) {
  TMatrix p(100, kCellEmpty);
  for (TMoveWord m : moves)
    PlaceStone(p, rkCorner, 10, (m & kWhiteBit) ? kCellWhite : kCellBlack, MoveY(m), MoveX(m), 10);
  std::string key;
  TFrames(10, 10).Canonical(p, key);
  return PositionKeyHash(key);
}

// The transposition net (B dc and B fd at the root, both orders reaching one position after
// three moves) with statistics, five games and the games' lists:
//   game 1 2016, game 2 2010, game 3 no date, game 4 2016, game 5 2021
//   record 1 (B dc): games 1 2 3; record 2 (B fd): games 2 5
//   record 5 (dc ce fd) games 1 3, record 6 (fd ce dc) games 1 4: one position, games 1 3 4
class CandidatesTable : public ::testing::Test {
 protected:
  void SetUp() override {
    StatRecord dc;
    dc.Triples[scPro] = {3, 1, 0};
    dc.Triples[scStrongAma] = {0, 0, 1};
    dc.Strongest = {0x80 | 127, 125};
    StatRecord fd;
    fd.Triples[scKyu] = {1, 1, 0};
    fd.Strongest = {110, 112};
    ASSERT_TRUE(net.Build("candidates-table", test::TranspositionNet(),
                          {{1, dc},
                           {2, fd},
                           {3, test::Stat(2)},
                           {4, test::Stat(1)},
                           {5, test::Stat(2)},
                           {6, test::Stat(1)}}));
    const std::string baseName = net.Folder + "/Games";
    {
      TGameBaseWriter writer;
      ASSERT_TRUE(writer.Create(baseName, 40000));
      for (const TDateTime date : {Day(2016), Day(2010), 0.0, Day(2016), Day(2021)}) {
        TGame g;
        InitGame(g);
        g.Date = date;
        ASSERT_NE(writer.Add(g, {}, {"g.sgf", 1, 0}), 0u);
        FreeGame(g);
      }
      ASSERT_TRUE(writer.Finish());
    }
    ASSERT_TRUE(base.Open(baseName));
    const TMoveWord dcB = MakeMove(3, 2), ceW = MakeMove(2, 4, true), fdB = MakeMove(5, 3);
    TGameListsContents c;
    c.NetIdentity = net.Net.Identity();
    c.GameBaseIdentity = base.Identity();
    c.RegionWidth = c.RegionHeight = 10;
    auto entry = [](std::uint32_t g) { return TGameListEntry{g, 1, 1}; };
    c.Lists = {{entry(1), entry(2), entry(3)}, {entry(2), entry(5)}, {}, {},
               {entry(1), entry(3)},           {entry(1), entry(4)}};
    c.PositionHashes = {HashOf({dcB}),      HashOf({fdB}),           HashOf({dcB, ceW}),
                        HashOf({fdB, ceW}), HashOf({dcB, ceW, fdB}), HashOf({fdB, ceW, dcB})};
    lists = net.Folder + "/net.ngl";
    ASSERT_TRUE(WriteGameLists(lists, c, 40000));
    ASSERT_TRUE(games.Open(lists, net.Net.Identity(), &base));
    form = net.Open(host);
  }

  test::TNetWindowFixture net;
  TGameBase base;
  std::string lists;
  TCandidateGames games;
  test::TRecordingBoardHost host;
  std::unique_ptr<TNetyForm> form;
};

TEST_F(CandidatesTable, RowsHoldCountsSharesCategoriesStrongestAndYears) {
  const TCandidatesTable t = MakeCandidatesTable(*form, &games);
  ASSERT_EQ(t.Rows.size(), 2u);
  EXPECT_EQ(t.SortOrder, "Sorted by strongest player, then score");
  ASSERT_GE(t.Legend.size(), 3u);
  EXPECT_EQ(t.Legend[0].ColourIndex, 10);
  EXPECT_EQ(t.Legend[0].Text, "professional");

  // The professional's move first.
  const TCandidateRow& a = t.Rows[0];
  EXPECT_EQ(a.Letter, "a");
  EXPECT_EQ(a.ColourIndex, 10);
  EXPECT_EQ(a.Move, "D17");
  EXPECT_TRUE(a.Black);
  EXPECT_EQ(a.Games, 5u);
  EXPECT_EQ(a.MoverShare(), 600);
  EXPECT_EQ(a.OpponentShare(), 200);
  EXPECT_EQ(a.UnknownResults, 1u);
  EXPECT_EQ(a.ByCategory[scPro], 4u);
  EXPECT_EQ(a.ByCategory[scStrongAma], 1u);
  EXPECT_EQ(a.ByCategory[scKyu], 0u);
  EXPECT_EQ(a.StrongestMover, "9p");
  EXPECT_EQ(a.StrongestOpponent, "7d");
  ASSERT_TRUE(a.YearsKnown);
  const std::vector<std::pair<int, std::uint32_t>> aYears = {{2010, 1}, {2016, 1}};
  EXPECT_EQ(a.Years.PerYear, aYears);
  EXPECT_EQ(a.Years.Unknown, 1u);
  EXPECT_TRUE(a.Years.ReachesMark());
  EXPECT_EQ(a.Years.FromMarkedYear, 1u);

  const TCandidateRow& b = t.Rows[1];
  EXPECT_EQ(b.Letter, "b");
  EXPECT_EQ(b.Move, "F16");
  EXPECT_EQ(b.Games, 2u);
  EXPECT_EQ(b.MoverShare(), 500);
  EXPECT_EQ(b.StrongestMover, "9k");
  EXPECT_EQ(b.StrongestOpponent, "7k");
  const std::vector<std::pair<int, std::uint32_t>> bYears = {{2010, 1}, {2021, 1}};
  EXPECT_EQ(b.Years.PerYear, bYears);
  EXPECT_EQ(b.Years.Unknown, 0u);
  EXPECT_EQ(t.FirstYear, 2010);
  EXPECT_EQ(t.LastYear, 2021);
  EXPECT_TRUE(t.MarkShown);

  // Without game lists the years are left out, the rest stays.
  const TCandidatesTable none = MakeCandidatesTable(*form, nullptr);
  EXPECT_FALSE(none.YearsKnown);
  EXPECT_FALSE(none.Rows[0].YearsKnown);
  EXPECT_EQ(none.Rows[0].Games, 5u);

  const std::vector<std::string> lines = CandidatesTableLines(t);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Letters: [10] professional [13] amateur 7 dan+ [7] others");
  EXPECT_NE(lines[3].find("D17"), std::string::npos) << lines[3];
  EXPECT_NE(lines[3].find("60.0%"), std::string::npos) << lines[3];
}

// A position reached in two move orders: its games once each, from the lists of both records;
// a game without a date stays unknown and no year reaches the mark.
TEST_F(CandidatesTable, YearsCountEachGameOnceOverTranspositions) {
  ASSERT_EQ(form->PlayMove(MakeBoardPoint(3, 2)), 1);
  ASSERT_EQ(form->PlayMove(MakeBoardPoint(2, 4)), 1);
  const TCandidatesTable t = MakeCandidatesTable(*form, &games);
  ASSERT_EQ(t.Rows.size(), 1u);
  const TCandidateRow& r = t.Rows[0];
  EXPECT_EQ(r.Move, "F16");
  const std::vector<std::pair<int, std::uint32_t>> years = {{2016, 2}};
  EXPECT_EQ(r.Years.PerYear, years);
  EXPECT_EQ(r.Years.Unknown, 1u);
  EXPECT_EQ(r.Years.Games(), 3u);
  EXPECT_TRUE(r.Years.ReachesMark());

  // The other order reaches the same games.
  form->Back(2);
  ASSERT_EQ(form->PlayMove(MakeBoardPoint(5, 3)), 1);
  ASSERT_EQ(form->PlayMove(MakeBoardPoint(2, 4)), 1);
  const TCandidatesTable other = MakeCandidatesTable(*form, &games);
  ASSERT_EQ(other.Rows.size(), 1u);
  EXPECT_EQ(other.Rows[0].Years.PerYear, years);
  EXPECT_EQ(other.Rows[0].Years.Unknown, 1u);
}

// Under every turn, mirror and colour inversion the rows come in letter order, and each row's
// move names the point where the board shows its letter.
TEST_F(CandidatesTable, RowOrderAndMovesFollowTheLettersUnderEveryOrientation) {
  form->SetSymmetricLetters(false);
  TBoard& board = form->Board();
  int checked = 0;
  for (int symmetry = 0; symmetry < 8; ++symmetry)
    for (const bool inverted : {false, true}) {
      const auto now = static_cast<TSymmetry>(board.Symmetry());
      if (now != symmetry)
        form->ApplySymmetryCode(RelativeSymmetry(now, static_cast<TSymmetry>(symmetry)));
      if (form->Inverted() != inverted) form->InvertColours();
      const TCandidatesTable t = MakeCandidatesTable(*form, &games);
      std::map<std::string, std::string> shown;  // letter -> where the board shows it
      for (int x = 0; x < 19; ++x)
        for (int y = 0; y < 19; ++y) {
          const TBoardPoint p = MakeBoardPoint(x, y);
          const std::uint32_t value = board.DisplayValue(p);
          if (value & kModifierMarkBit) shown[LabelText(value)] = GoCoordinate(p);
        }
      ASSERT_EQ(t.Rows.size(), 2u);
      for (std::size_t i = 0; i < t.Rows.size(); ++i) {
        const TCandidateRow& r = t.Rows[i];
        EXPECT_EQ(r.Letter, RankLetter(static_cast<int>(i)));
        ASSERT_TRUE(shown.count(r.Letter)) << r.Letter << " symmetry " << symmetry;
        EXPECT_EQ(r.Move, shown[r.Letter]) << "symmetry " << symmetry << " inverted " << inverted;
        EXPECT_EQ(r.Black, !inverted);
        ++checked;
      }
      EXPECT_EQ(t.Rows[0].Games, 5u);
    }
  EXPECT_EQ(checked, 32);
}

// The pane: a net window's node makes its table (years with the game base given), a row
// clicked plays its candidate, the categories switch is kept in the settings.
TEST_F(CandidatesTable, PanePlaysARowAndKeepsItsSettings) {
  struct THost : TCandidatesHost {
    int changes = 0;
    void TableChanged() override { ++changes; }
  } paneHost;
  TCandidatesPane pane;
  pane.SetHost(&paneHost);
  pane.Show({form->Current(), form.get(), &net.Sub, nullptr});
  ASSERT_EQ(pane.Table().Rows.size(), 2u);
  EXPECT_FALSE(pane.Table().YearsKnown);  // no game base: no lists to read
  EXPECT_EQ(paneHost.changes, 1);
  const TSequence* second = pane.Table().Rows[1].Child;
  ASSERT_TRUE(pane.PlayRow(1));
  EXPECT_EQ(form->Current(), second);
  EXPECT_FALSE(pane.PlayRow(5));
  pane.Show({});
  EXPECT_TRUE(pane.Table().Rows.empty());
  EXPECT_FALSE(pane.PlayRow(0));

  TMemoryRegistry key;
  EXPECT_TRUE(pane.CategoriesShown());
  pane.SetCategoriesShown(false);
  pane.SavePaneSettings(key);
  TCandidatesPane again;
  again.LoadPaneSettings(key);
  EXPECT_FALSE(again.CategoriesShown());
}

// The pointer over a letter on a turned board marks its row; the pointer over a row makes its
// letter blink, until it leaves the table or another node is shown.
TEST_F(CandidatesTable, PointingAtALetterMarksItsRowAndARowMakesItsLetterBlink) {
  struct THost : TCandidatesHost {
    std::vector<int> marked;
    void TableChanged() override {}
    void HighlightRow(int row) override { marked.push_back(row); }
  } paneHost;
  TBoard& board = form->Board();
  form->ApplySymmetryCode(3);
  board.SetSize(400, 400);
  TCandidatesPane pane;
  pane.SetHost(&paneHost);
  pane.Show({form->Current(), form.get(), &net.Sub, nullptr});
  ASSERT_EQ(pane.Table().Rows.size(), 2u);
  form->OnPointerMoved = [&](TBoardForm& f, TBoardPoint p) { pane.PointerAt(f, p); };
  const auto pointAt = [&](TBoardPoint display) {
    const TPoint c = board.PointCentre(display);
    TCustomBoard::ResetLastMousePosition();
    board.MouseMove(c.x, c.y, false);
  };
  const TBoardPoint first = board.CallerToDisplay(pane.Table().Rows[0].Point);
  const TBoardPoint second = board.CallerToDisplay(pane.Table().Rows[1].Point);
  pointAt(second);
  pointAt(first);
  // A shown point without a letter.
  const TVisibleRange v = board.VisibleRange();
  TBoardPoint plain = first;
  for (int x = v.FirstCol; x <= v.LastCol && plain == first; ++x)
    if (const TBoardPoint p = MakeBoardPoint(x, v.LastRow); p != first && p != second) plain = p;
  pointAt(plain);
  EXPECT_EQ(paneHost.marked, (std::vector<int>{1, 0, -1}));

  pane.HoverRow(1);
  EXPECT_NE(board.DisplayValue(second) & kBlinkBit, 0u);
  EXPECT_EQ(board.DisplayValue(first) & kBlinkBit, 0u);
  pane.HoverRow(0);
  EXPECT_EQ(board.DisplayValue(second) & kBlinkBit, 0u);
  EXPECT_NE(board.DisplayValue(first) & kBlinkBit, 0u);
  pane.HoverRow(-1);
  EXPECT_EQ(board.DisplayValue(first) & kBlinkBit, 0u);
  pane.HoverRow(1);
  ASSERT_TRUE(pane.PlayRow(1));
  for (int x = 0; x < 19; ++x)
    for (int y = 0; y < 19; ++y)
      EXPECT_EQ(board.DisplayValue(MakeBoardPoint(x, y)) & kBlinkBit, 0u) << x << "," << y;
}

TEST(CandidatesTableTexts, CoordinatesRanksAndSortOrders) {
  EXPECT_EQ(GoCoordinate(MakeBoardPoint(3, 3)), "D16");
  EXPECT_EQ(GoCoordinate(MakeBoardPoint(8, 0)), "J19");  // no I
  EXPECT_EQ(GoCoordinate(MakeBoardPoint(18, 18)), "T1");
  EXPECT_EQ(GoCoordinate(kPassPoint), "");
  struct Case {
    std::uint8_t code;
    const char* text;
  };
  for (const Case& c : {Case{0x80 | 127, "9p"}, Case{125, "7d"}, Case{118, "1k"}, Case{89, "30k"},
                        Case{1, "NR"}, Case{0, ""}})
    EXPECT_EQ(ShortBaseRank(c.code), c.text) << int(c.code);
  EXPECT_EQ(SortOrderText({{0x01, skGames}, {0x3F, skWinRate}, {0x00, skNetOrder}}),
            "Sorted by games (Pro), then win rate, then net order");
  EXPECT_EQ(PerMilleText(1000), "100.0%");
  EXPECT_EQ(PerMilleText(5), "0.5%");
}

}  // namespace
}  // namespace kessaro
