/*
 * Drives the diagram printing end to end without a printer: a test loads SGF text or a game file
 * into a TGameForm over null host and graphics, runs ComputePageLayout to fill the options' Layout
 * for a TRecordingPrintTarget, then PrintDiagrams, whose TPrintRecord lists each diagram's header,
 * cells, notes and page. The layout must be computed before each print, since PrintDiagrams reads
 * it from the options. The checks cover pixel layout, headers under each numbering, ko notes and
 * marks for replaced stones, page breaks, jobs of several games, failing output, position and
 * variations tree diagrams, and whether the moves of a game read back from the record. Several
 * tests also check that printing leaves the window on the move it showed.
 */
#include "printing/PrintDiagrams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "display/BoardProperties.h"
#include "display/NullGraphics.h"
#include "printing/RecordingTarget.h"
#include "support/TestSupport.h"
#include "workspace/GameForm.h"

namespace kessaro {
namespace {

// SGF coordinates from 0-based indices: Point(3, 3) is "dd", Point(2, 18) is "cs".
std::string Point(int x, int y) {
  return {static_cast<char>('a' + x), static_cast<char>('a' + y)};
}

// SGF of a game of the given moves ("B[dd]", "W[]"), with a name for the information block.
std::string Sgf(const std::vector<std::string>& moves, int size = 19) {
  // Each move becomes its own node after the root; the player names feed the game information
  // block.
  std::string s = "(;GM[1]SZ[" + std::to_string(size) + "]PB[Black Player]PW[White Player]";
  for (const std::string& m : moves) s += ";" + m;
  return s + ")";
}

// A game without a single capture: Black fills columns 0, 4, 8, ..., White 2, 6, 10, ...
std::vector<std::string> QuietMoves(int count) {
  std::vector<std::string> moves;
  for (int i = 0; i < count; ++i) {
    // k counts move pairs: 19 pairs fill a pair of columns top to bottom, then both colours move 4
    // columns right. i = 0 gives B[aa], i = 1 W[ca], i = 38 (k = 19) B[ea]; Black's columns 0..16
    // and White's 2..18 hold 5 × 19 × 2 = 190 moves. Stones two columns apart never touch, so
    // nothing is captured.
    const int k = i / 2, column = (k / 19) * 4 + (i % 2) * 2, row = k % 19;
    moves.push_back(std::string(i % 2 ? "W[" : "B[") + Point(column, row) + "]");
  }
  return moves;
}

// A ko on a 9x9 board:  . X O
//                       X O . O
//                       . X O
// White's stone at b2 (move 8) is taken at c2 (9) and retaken at b2 (12) after moves
// elsewhere, taken again at c2 (15).
std::vector<std::string> KoMoves() {
  // SGF letters are 0-based while the record's cells are 1-based, so the ko's "bb" is the cell (2,
  // 2) the tests call b2.
  return {"B[ba]", "W[ca]", "B[ab]", "W[db]", "B[bc]", "W[cc]", "B[ii]",  // 1-7
          "W[bb]", "B[cb]", "W[ih]", "B[hi]", "W[bb]", "B[ig]", "W[hh]",  // 8-14
          "B[cb]", "W[fa]", "B[ga]"};                                     // 15-17
}

struct Window {
  explicit Window(const std::string& sgf) {
    // The load is checked, then Initialize sets the form up before any stepping or printing.
    EXPECT_TRUE(form.LoadText(sgf));
    form.Initialize();
  }
  // Declared before form, so both exist when form is built with them.
  TNullBoardFormHost host;
  TNullGraphics graphics;
  TGameForm form{host, graphics};
};

struct Printout {
  TRecordingPrintTarget target;
  TPrintRecord record;
  bool ok = false;
  // The vertical position PrintDiagrams reads and advances, carried from game to game within a
  // job.
  int pageY = 0;
};

Printout Print(TBoardForm& window, TPrintOptions& options, TJobPhase phase = jpSingle) {
  Printout p;
  TNullGraphics graphics;
  TBoardProperties properties(graphics);
  // Layout first, since PrintDiagrams takes its slots and sizes from options.Layout; jpSingle
  // opens and closes the target's document within this one call.
  ComputePageLayout(options, window, p.target);
  p.ok = PrintDiagrams(options, window, properties, p.pageY, phase, p.target, &p.record);
  return p;
}

TPrintOptions Options(TDiagramType type) {
  TPrintOptions o = DefaultPrintOptions();
  o.DiagramType = type;
  return o;
}

const TPrintedCell* CellAt(const TPrintedDiagram& d, int x, int y) {
  // Cells are 1-based (x, y); nullptr means no stone was printed on that point.
  for (const TPrintedCell& c : d.Cells)
    if (c.X == x && c.Y == y) return &c;
  return nullptr;
}

std::vector<int> Numbers(const TPrintedDiagram& d) {
  // Only numbered cells count, so stones carried from earlier diagrams are left out; sorting makes
  // the print order of cells irrelevant.
  std::vector<int> n;
  for (const TPrintedCell& c : d.Cells)
    if (c.Number) n.push_back(c.Number);
  std::sort(n.begin(), n.end());
  return n;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> r;
  for (int i = from; i <= to; ++i) r.push_back(i);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Page layout

TEST(ComputePageLayout, TwoColumnsOnALetterPageAt600Dpi) {
  // 5100 × 6600 pixels is a letter page at 600 dpi. One-inch margins are 600 px each and leave
  // 3900 px: two diagrams of 1617 px with one 236 px space take 3470, three would take 5323, so
  // two columns.
  Window w(Sgf({"B[dd]"}));
  TPrintOptions o = Options(dtGame);
  TDiagramSettings& s = o.Current();
  s.ShowGameInfo = false;
  s.MarginLeft = s.MarginRight = 1.0;
  s.DiagramSize = 2.677;
  s.SpaceX = 236.0 / 600;
  TRecordingPrintTarget target(5100, 6600);
  ComputePageLayout(o, w.form, target);
  const TPageLayout& l = o.Layout;
  EXPECT_EQ(l.LeftPx, 600);
  EXPECT_EQ(l.CellX, 84);
  EXPECT_EQ(l.DiagramWidth, 1617);
  EXPECT_EQ(l.SpaceXPx, 236);
  EXPECT_EQ(l.Columns, 2);
  EXPECT_EQ(s.HeaderHeight, l.CellY);
  // The first slot below the header line, the second one space to the right.
  EXPECT_EQ(l.Slots[0].Top, l.TopPx + l.CellY);
  EXPECT_EQ(l.Slots[1].Left, 600 + 1617 + 236);
}

TEST(ComputePageLayout, MarginsThatLeaveLessThanAThirdFallBackAndDiagramsShrinkToFit) {
  struct Case {
    double margin, size;
    int leftPx, cellX;
    double shrunk;  // the size after shrinking, 0 when it fits
  };
  // 5100 x 6600 pixels: a third of the width is 1700.
  for (const Case c : {Case{1.0, 2.677, 600, 84, 0}, Case{3.0, 2.677, 255, 84, 0},
                       Case{1.0, 10.0, 600, 202, 6.4}, Case{4.0, 10.0, 255, 236, 7.5}}) {
    // Margins of 3 and 4 inches would leave 1500 and 300 px, under 1700, so they fall back to 255
    // px a side. A 10-inch diagram shrinks to 6.4 inches within the 3900 px (6.5 inches) one-inch
    // margins leave, and to 7.5 within the 4590 px (7.65 inches) of the fallback margins.
    Window w(Sgf({"B[dd]"}));
    TPrintOptions o = Options(dtPosition);
    TDiagramSettings& s = o.Current();
    s.MarginLeft = s.MarginRight = s.MarginTop = s.MarginBottom = c.margin;
    s.DiagramSize = c.size;
    TRecordingPrintTarget target(5100, 6600);
    ComputePageLayout(o, w.form, target);
    const TPageLayout& l = o.Layout;
    SCOPED_TRACE(c.margin);
    EXPECT_EQ(l.LeftPx, c.leftPx);
    EXPECT_EQ(l.RightPx, c.leftPx);
    EXPECT_LT(l.DiagramWidth, l.PageWidth - l.LeftPx - l.RightPx);
    EXPECT_EQ(l.CellX, c.cellX);
    // Shrunk in steps of 0.1 inch to the first size that fits, kept in the options.
    EXPECT_NEAR(s.DiagramSize, c.shrunk > 0 ? c.shrunk : c.size, 1e-9);
  }
}

TEST(ComputePageLayout, CompactGameInfoTakesTheFirstSlotsOfTheFirstRow) {
  // Compact game information fills one slot of the first row, no wider than a diagram.
  Window w(Sgf({"B[dd]"}));
  TPrintOptions o = Options(dtGame);
  TDiagramSettings& s = o.Current();
  s.DiagramSize = 2.0;
  s.CompactGameInfo = true;
  TRecordingPrintTarget target;
  ComputePageLayout(o, w.form, target);
  const TPageLayout& l = o.Layout;
  ASSERT_GT(l.Columns, 1);
  EXPECT_EQ(l.InfoSlots, 1);
  EXPECT_LE(l.InfoRect.Width(), l.DiagramWidth);
  // The slots stand at the top margin below their header, the block half a cell below it.
  EXPECT_EQ(l.Slots[0].Top, l.TopPx + l.CellY);
  EXPECT_EQ(l.InfoRect.Top, l.Slots[0].Top + l.CellY / 2);
  // Full width: the block above the row, no slot taken.
  s.CompactGameInfo = false;
  // Recomputed without the compact flag: the block stands above the row and takes no slot.
  ComputePageLayout(o, w.form, target);
  EXPECT_EQ(o.Layout.InfoSlots, 0);
  EXPECT_GT(o.Layout.Slots[0].Top, o.Layout.InfoRect.Bottom);
}

// ---------------------------------------------------------------------------------------------
// Game diagrams

TEST(PrintDiagrams, A120MoveGameInThreeDiagramsWithTheHeadersOfEachNumbering) {
  struct Case {
    TDiagramNumbering numbering;
    std::vector<std::string> headers;
    std::vector<int> secondNumbers, thirdNumbers;
  };
  // The 120 moves fall into 1-50, 51-100 and 101-120. dnMinus100 takes 100 off moves past 100 and
  // dnEachFromOne restarts each diagram at 1, both adding the real numbers in brackets where they
  // differ; dnGlobal prints the real numbers.
  for (const Case& c :
       {Case{
            dnMinus100, {"1 - 50", "51 - 100", "1 - 20 (101 - 120)"}, Range(51, 100), Range(1, 20)},
        Case{dnEachFromOne,
             {"1 - 50 (1 - 50)", "1 - 50 (51 - 100)", "1 - 20 (101 - 120)"},
             Range(1, 50),
             Range(1, 20)},
        Case{dnGlobal, {"1 - 50", "51 - 100", "101 - 120"}, Range(51, 100), Range(101, 120)}}) {
    Window w(Sgf(QuietMoves(120)));
    TPrintOptions o = Options(dtGame);
    o.Current().Numbering = c.numbering;
    const Printout p = Print(w.form, o);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.record.Diagrams.size(), 3u);
    std::vector<std::string> headers;
    for (const TPrintedDiagram& d : p.record.Diagrams) headers.push_back(d.Header);
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(Numbers(p.record.Diagrams[1]), c.secondNumbers);
    EXPECT_EQ(Numbers(p.record.Diagrams[2]), c.thirdNumbers);
    // Stones of earlier diagrams stand without numbers.
    EXPECT_EQ(p.record.Diagrams[2].Cells.size(), 120u);
    // One game printed as jpSingle: the document is begun and ended once.
    EXPECT_EQ(p.target.Begun, 1);
    EXPECT_EQ(p.target.Ended, 1);
  }
}

TEST(PrintDiagrams, GameInformationAboveTheDiagramsAndTheWindowLeftWhereItWas) {
  Window w(Sgf(QuietMoves(30)));
  // The window stands on move 7; printing walks the whole game and must put the window back on the
  // same node.
  w.form.Forward(7);
  const TSequence* node = w.form.Current();
  TPrintOptions o = Options(dtGame);
  const Printout p = Print(w.form, o);
  EXPECT_EQ(w.form.Current(), node);
  EXPECT_EQ(w.form.MoveNumber(), 7);
  // Lines end in CR LF; the last line counts the game's moves.
  EXPECT_EQ(
      p.record.GameInfo,
      "Black: Black Player, UR\r\nWhite: White Player, UR\r\nKomi: 0.0\r\nNumber of moves: 30");
  ASSERT_FALSE(p.target.Texts.empty());
  EXPECT_TRUE(p.target.Texts[0].Wrapped);
  EXPECT_LT(p.target.Texts[0].Rect.Bottom, p.record.Diagrams[0].Rect.Top);
  // The font given in screen points, scaled to the printer: 12 x 600 / 96.
  EXPECT_EQ(p.target.Texts[0].Font.Height, -75);
}

TEST(PrintDiagrams, MaxDiagramsOnePrintsAllMovesInOneDiagramAndFromToLimitThem) {
  Window w(Sgf(QuietMoves(150)));
  TPrintOptions o = Options(dtGame);
  // MaxDiagrams 1 puts all 150 moves into one diagram, whatever the moves list says.
  o.Current().MaxDiagrams = 1;
  Printout p = Print(w.form, o);
  ASSERT_EQ(p.record.Diagrams.size(), 1u);
  EXPECT_EQ(p.record.Diagrams[0].Header, "1 - 150");
  EXPECT_EQ(Numbers(p.record.Diagrams[0]), Range(1, 150));

  // From 21 to 60: the 60 stones up to move 60 stand, only 21 to 60 numbered; later moves are not
  // drawn.
  o.Current().FromMove = 21;
  o.Current().ToMove = 60;
  p = Print(w.form, o);
  ASSERT_EQ(p.record.Diagrams.size(), 1u);
  EXPECT_EQ(p.record.Diagrams[0].Header, "21 - 60");
  EXPECT_EQ(p.record.Diagrams[0].Cells.size(), 60u);
  EXPECT_EQ(Numbers(p.record.Diagrams[0]), Range(21, 60));
}

TEST(PrintDiagrams, AKoFightInsideADiagramGivesNotesAndKeepsTheEarlierStone) {
  Window w(Sgf(KoMoves(), 9));
  TPrintOptions o = Options(dtGame);
  // One diagram holds the whole ko, so a move onto a point whose stone is already numbered there
  // becomes a note.
  o.Current().MaxDiagrams = 1;
  const Printout p = Print(w.form, o);
  ASSERT_EQ(p.record.Diagrams.size(), 1u);
  const TPrintedDiagram& d = p.record.Diagrams[0];
  const TPrintedCell* b2 = CellAt(d, 2, 2);
  const TPrintedCell* c2 = CellAt(d, 3, 2);
  ASSERT_TRUE(b2 && c2);
  // b2 keeps White's 8 (colour 2), the first stone on it; the retake 12 is written as a note on 8,
  // and Black's 15 on c2 as a note on Black's 9 (colour 1).
  EXPECT_EQ(b2->Number, 8);
  EXPECT_EQ(b2->Colour, 2);
  EXPECT_EQ(c2->Number, 9);
  ASSERT_EQ(d.Notes.size(), 2u);
  EXPECT_EQ(d.Notes[0].Number, 12);
  EXPECT_EQ(d.Notes[0].OnNumber, 8);
  EXPECT_EQ(d.Notes[0].OnColour, 2);
  EXPECT_EQ(d.Notes[1].Number, 15);
  EXPECT_EQ(d.Notes[1].OnNumber, 9);
  EXPECT_EQ(d.Notes[1].OnColour, 1);
}

TEST(PrintDiagrams, StonesReplacedAfterTheDiagramStartedKeepTheirPlaceWithMarksInTurn) {
  // The second diagram starts after White's 8 at b2, which 9 takes and 12 replaces.
  Window w(Sgf(KoMoves(), 9));
  TPrintOptions o = Options(dtGame);
  // Split after move 8: the second diagram starts with White's 8 standing unnumbered on b2.
  o.Current().MovesPerDiagram = {8, 100};
  const Printout p = Print(w.form, o);
  ASSERT_EQ(p.record.Diagrams.size(), 2u);
  const TPrintedDiagram& d = p.record.Diagrams[1];
  // b2 keeps White's stone of the first diagram, with the first mark (big triangle up).
  const TPrintedCell* b2 = CellAt(d, 2, 2);
  ASSERT_TRUE(b2);
  EXPECT_EQ(b2->Colour, 2);
  EXPECT_EQ(b2->Number, 0);
  // A stone from an earlier diagram has no number for a note to name, so it gets mark 7 and the
  // note for 12 points at that mark.
  EXPECT_EQ(b2->Mark, 7);
  ASSERT_FALSE(d.Notes.empty());
  EXPECT_EQ(d.Notes[0].Number, 12);
  EXPECT_EQ(d.Notes[0].OnMark, 7);
  EXPECT_EQ(d.Notes[0].OnNumber, 0);
}

TEST(PrintDiagrams, ASecondReplacedStoneOfTheSameColourTakesTheNextMark) {
  // Two ko shapes; White's 14 and 16 of the first diagram are taken and replaced in the
  // second (20 and 22).
  Window w(Sgf({"B[ba]", "W[ca]", "B[ab]", "W[db]", "B[bc]", "W[cc]",  // left shape
                "B[ge]", "W[he]", "B[ff]", "W[if]", "B[gg]", "W[hg]",  // right shape
                "B[]",   "W[bb]", "B[ei]", "W[gf]",                    // 13 a pass
                "B[cb]", "W[ia]", "B[hf]", "W[bb]", "B[ai]", "W[gf]"},
               9));
  TPrintOptions o = Options(dtGame);
  // The first diagram holds moves 1-16, White's 14 and 16 on cells (2, 2) and (7, 6); Black's 17
  // and 19 take them in the second diagram before 20 and 22 replace them.
  o.Current().MovesPerDiagram = {16, 100};
  const Printout p = Print(w.form, o);
  ASSERT_EQ(p.record.Diagrams.size(), 2u);
  const TPrintedDiagram& d = p.record.Diagrams[1];
  const TPrintedCell* first = CellAt(d, 2, 2);
  const TPrintedCell* second = CellAt(d, 7, 6);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Mark, 7);   // big triangle up
  EXPECT_EQ(second->Mark, 9);  // big triangle left
  // The pass of move 13 in the first diagram is a "Pass" note there.
  ASSERT_EQ(p.record.Diagrams[0].Notes.size(), 1u);
  EXPECT_TRUE(p.record.Diagrams[0].Notes[0].Pass);
  EXPECT_EQ(p.record.Diagrams[0].Notes[0].Number, 13);
  EXPECT_EQ(p.record.Diagrams[0].Notes[0].Colour, 1);
}

TEST(PrintDiagrams, ADiagramThatWouldCrossTheBottomMarginStartsANewPageBelowItsHeader) {
  Window w(Sgf(QuietMoves(190)));
  TPrintOptions o = Options(dtGame);
  TDiagramSettings& s = o.Current();
  // 190 moves in diagrams of 10, up to 19 of them: more than one page holds, so at least one
  // diagram has to move to a new page.
  s.MovesPerDiagram = {10};
  s.MaxDiagrams = 19;
  const Printout p = Print(w.form, o);
  ASSERT_EQ(p.record.Diagrams.size(), 19u);
  const TPageLayout& l = o.Layout;
  int breaks = 0;
  for (std::size_t i = 0; i < p.record.Diagrams.size(); ++i) {
    const TPrintedDiagram& d = p.record.Diagrams[i];
    // Each diagram and the header above it stay within the top and bottom margins.
    EXPECT_LE(d.Rect.Bottom, l.PageHeight - l.BottomPx) << i;
    EXPECT_GE(d.Rect.Top - s.HeaderHeight, l.TopPx) << i;
    if (i > 0 && d.Page != p.record.Diagrams[i - 1].Page) {
      ++breaks;
      EXPECT_EQ(d.Rect.Top, l.TopPx + s.HeaderHeight) << i;
    }
  }
  EXPECT_GE(breaks, 1);
  // Diagram pages count from 0, so the last diagram's page plus one is the page count, which must
  // match the pages the target received.
  EXPECT_EQ(p.record.Pages, p.target.PageCount());
  EXPECT_EQ(p.record.Diagrams.back().Page + 1, p.record.Pages);
}

TEST(PrintDiagrams, AFurtherGameOfAJobContinuesThePageBelowThePreviousOne) {
  Window a(Sgf(QuietMoves(20))), b(Sgf(QuietMoves(20)));
  TPrintOptions o = Options(dtGame);
  o.Current().MaxDiagrams = 1;
  TRecordingPrintTarget target;
  TNullGraphics graphics;
  TBoardProperties properties(graphics);
  TPrintRecord first, second;
  ComputePageLayout(o, a.form, target);
  int y = 0;
  // One target and one y for both games: jpFirst begins the document and leaves it open, jpLast
  // continues at y and ends it, so the document is begun and ended once.
  ASSERT_TRUE(PrintDiagrams(o, a.form, properties, y, jpFirst, target, &first));
  const int end = y;
  ASSERT_TRUE(PrintDiagrams(o, b.form, properties, y, jpLast, target, &second));
  EXPECT_EQ(target.Begun, 1);
  EXPECT_EQ(target.Ended, 1);
  ASSERT_EQ(second.Diagrams.size(), 1u);
  // After a game y stands two vertical spaces below its last diagram, which is where the next game
  // starts.
  EXPECT_EQ(end, first.Diagrams[0].Rect.Bottom + 2 * o.Layout.SpaceYPx);
  EXPECT_GT(second.Diagrams[0].Rect.Top, first.Diagrams[0].Rect.Bottom);
}

TEST(PrintDiagrams, AFailingOutputAbortsTheJobAndLeavesTheWindow) {
  Window w(Sgf(QuietMoves(190)));
  w.form.Forward(5);
  TPrintOptions o = Options(dtGame);
  o.Current().MovesPerDiagram = {10};
  o.Current().MaxDiagrams = 19;
  Printout p;
  // Output fails from page 2 on; 19 diagrams of 10 moves need more than one page, as the page
  // break test shows.
  p.target.FailFromPage = 2;
  TNullGraphics graphics;
  TBoardProperties properties(graphics);
  ComputePageLayout(o, w.form, p.target);
  // The failure aborts the document instead of ending it, and the window still goes back to move
  // 5.
  EXPECT_FALSE(PrintDiagrams(o, w.form, properties, p.pageY, jpSingle, p.target, &p.record));
  EXPECT_EQ(p.target.Aborted, 1);
  EXPECT_EQ(p.target.Ended, 0);
  EXPECT_EQ(w.form.MoveNumber(), 5);
}

TEST(PrintDiagrams, PositionDiagramsShowNoNumbersAndNoMarks) {
  Window w(Sgf(KoMoves(), 9));
  w.form.Forward(12);
  TPrintOptions o = Options(dtPosition);
  const Printout p = Print(w.form, o);
  ASSERT_EQ(p.record.Diagrams.size(), 1u);
  const TPrintedDiagram& d = p.record.Diagrams[0];
  EXPECT_FALSE(d.Cells.empty());
  for (const TPrintedCell& c : d.Cells) {
    EXPECT_EQ(c.Number, 0);
    EXPECT_EQ(c.Mark, 0);  // not even the last move's
  }
  // A position diagram stands at the top-left corner of the margins, with no header row above it.
  EXPECT_EQ(d.Rect.Left, o.Layout.LeftPx);
  EXPECT_EQ(d.Rect.Top, o.Layout.TopPx);
  EXPECT_EQ(w.form.MoveNumber(), 12);
}

// ---------------------------------------------------------------------------------------------
// Variations trees

TEST(PrintDiagrams, ATreePrintsItsStretchesDepthFirst) {
  // 1 B dd, then 2 W pp 3 B dp, or 2 W pd 3 B pp (4 W qq).
  Window w("(;GM[1]SZ[19];B[dd](;W[pp];B[dp])(;W[pd];B[pp];W[qq]))");
  TPrintOptions o = Options(dtVariationsTree);
  const Printout p = Print(w.form, o);
  std::vector<std::string> headers;
  for (const TPrintedDiagram& d : p.record.Diagrams) headers.push_back(d.Header);
  // Depth first: "0" for the empty board, "1" up to the fork, then each branch from move 2, the
  // first line before the second.
  EXPECT_EQ(headers, (std::vector<std::string>{"0", "1", "2 - 3", "2 - 4"}));
  ASSERT_EQ(p.record.Diagrams.size(), 4u);
  const TPrintedDiagram& last = p.record.Diagrams[3];
  EXPECT_EQ(Numbers(last), Range(2, 4));
  // Move 1 stands before the stretch, unnumbered; the other line's stones are gone.
  ASSERT_TRUE(CellAt(last, 4, 4));
  EXPECT_EQ(CellAt(last, 4, 4)->Number, 0);
  EXPECT_EQ(CellAt(last, 4, 16), nullptr);
  // A diagram ending at the fork carries the next player's stone at the right of its header.
  EXPECT_EQ(p.record.Diagrams[1].Counter, 2);
  // Printing the tree leaves the window at move 0, where it stood.
  EXPECT_EQ(w.form.MoveNumber(), 0);
}

TEST(PrintDiagrams, TheTreeDepthLimitEndsStretches) {
  Window w("(;GM[1]SZ[19];B[dd];W[pp];B[dp];W[pd];B[qq])");
  // Window on move 1 and ToMove 2: the stretch after the window's position stops two moves deep,
  // so moves 4 and 5 are never printed.
  w.form.Forward(1);
  TPrintOptions o = Options(dtVariationsTree);
  o.Current().ToMove = 2;
  const Printout p = Print(w.form, o);
  std::vector<std::string> headers;
  for (const TPrintedDiagram& d : p.record.Diagrams) headers.push_back(d.Header);
  // The first diagram numbers the moves to the window's position; then two moves deep.
  EXPECT_EQ(headers, (std::vector<std::string>{"1", "2 - 3"}));
  EXPECT_EQ(w.form.MoveNumber(), 1);
}

// ---------------------------------------------------------------------------------------------
// The printout is exact: every move of a game can be read back from the record alone.

struct TMoveRead {
  // Colour 1 is Black and 2 White, as the record and LineMoves use them; X and Y are 1-based, and
  // a pass has 0, 0.
  int Colour = 0, X = 0, Y = 0;
  bool Pass = false;
  friend bool operator==(const TMoveRead&, const TMoveRead&) = default;
};

std::map<int, TMoveRead> ReadMoves(const TPrintRecord& record, std::string& problems) {
  std::map<int, TMoveRead> moves;
  const auto add = [&](int number, const TMoveRead& m) {
    // A second reading of the same move number is reported rather than kept.
    if (!moves.emplace(number, m).second) problems += "move " + std::to_string(number) + " twice; ";
  };
  for (const TPrintedDiagram& d : record.Diagrams) {
    for (const TPrintedCell& c : d.Cells)
      if (c.Number) add(c.Number + d.NumberOffset, {c.Colour, c.X, c.Y, false});
    for (const TPrintedNote& n : d.Notes) {
      if (n.Pass) {
        add(n.Number + d.NumberOffset, {n.Colour, 0, 0, true});
        continue;
      }
      const TPrintedCell* on = nullptr;
      for (const TPrintedCell& c : d.Cells)
        if (c.Colour == n.OnColour && (n.OnNumber ? c.Number == n.OnNumber : c.Mark == n.OnMark))
          on = on ? nullptr : &c;  // ambiguous: read nothing
      // A note must name its stone by number or by mark, and one stone of its colour must match;
      // otherwise the move cannot be placed.
      if (on == nullptr || (n.OnNumber == 0 && n.OnMark == 0)) {
        problems += "note " + std::to_string(n.Number) + " unreadable; ";
        continue;
      }
      add(n.Number + d.NumberOffset, {n.Colour, on->X, on->Y, false});
    }
  }
  return moves;
}

// The window's line as moves, stepped one at a time (a step that changes no node is a tenuki).
std::vector<TMoveRead> LineMoves(TBoardForm& window) {
  std::vector<TMoveRead> line;
  window.Back(0);
  // Starting at White makes a tenuki on the first move read as Black's.
  int lastColour = 2;
  for (;;) {
    const TSequence* before = window.Current();
    const int number = window.MoveNumber();
    window.Forward(1);
    // A step that does not raise the move number means the line has ended.
    if (window.MoveNumber() == number) break;
    const TSequence* node = window.Current();
    // The move number rose but the node stayed the same: a tenuki, read as a pass by the other
    // colour.
    if (node == before) {
      lastColour = 3 - lastColour;
      line.push_back({lastColour, 0, 0, true});
      continue;
    }
    lastColour = NodeIsBlack(node) ? 1 : 2;
    // The point is masked out of the node's field before the pass check; columns and rows are
    // 0-based, hence the + 1.
    const TBoardPoint p = static_cast<TBoardPoint>(node->Point & kPointMask);
    if (p == kPassPoint)
      line.push_back({lastColour, 0, 0, true});
    else
      line.push_back({lastColour, PointColumn(p) + 1, PointRow(p) + 1, false});
  }
  // Leaves the window at move 0.
  window.Back(0);
  return line;
}

// Games of the collection where a point is played again after its stone was taken (kos and
// captures), as many as `limit`.
std::vector<std::string> GamesWithRetakes(std::size_t limit) {
  std::vector<std::string> files;
  for (const std::string& dir :
       {test::SourceDir() + "/data/sample/games", std::string("/usr/share/goban")}) {
    // With the error_code, a directory that does not exist adds no files instead of throwing.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      files.push_back(entry.path());
  }
  // Sorted so each run picks the same games whatever order the directories list them in.
  std::sort(files.begin(), files.end());
  std::vector<std::string> chosen;
  for (const std::string& file : files) {
    if (chosen.size() >= limit) break;
    TNullBoardFormHost host;
    TNullGraphics graphics;
    TGameForm form(host, graphics);
    // Files that do not load are skipped.
    if (!form.LoadFile(file)) continue;
    form.Initialize();
    std::map<std::pair<int, int>, int> played;
    bool retake = false;
    for (const TMoveRead& m : LineMoves(form))
      if (!m.Pass && ++played[{m.X, m.Y}] > 1) retake = true;
    if (retake) chosen.push_back(file);
  }
  return chosen;
}

TEST(PrintDiagramsExactness, EveryMoveOfGamesWithKosAndCapturesReadsBackFromThePrintout) {
  const std::vector<std::string> games = GamesWithRetakes(40);
  ASSERT_FALSE(games.empty()) << "no game with a retaken point in the sample collections";
  struct Setting {
    std::vector<std::int32_t> moves;
    TDiagramNumbering numbering;
  };
  std::vector<Setting> settings;
  // Six settings: each numbering with diagrams of 50, 50 and 100 moves and with diagrams of 100,
  // so retakes fall both inside diagrams and across their boundaries.
  for (const auto numbering : {dnEachFromOne, dnMinus100, dnGlobal}) {
    settings.push_back({{50, 50, 100}, numbering});
    settings.push_back({{100}, numbering});
  }
  for (const std::string& file : games) {
    TNullBoardFormHost host;
    TNullGraphics graphics;
    TGameForm form(host, graphics);
    ASSERT_TRUE(form.LoadFile(file));
    form.Initialize();
    const std::vector<TMoveRead> line = LineMoves(form);
    for (const Setting& setting : settings) {
      TPrintOptions o = Options(dtGame);
      o.Current().MovesPerDiagram = setting.moves;
      o.Current().Numbering = setting.numbering;
      const Printout p = Print(form, o);
      std::string problems;
      const std::map<int, TMoveRead> read = ReadMoves(p.record, problems);
      SCOPED_TRACE(file + " numbering " + std::to_string(setting.numbering) + " moves " +
                   std::to_string(setting.moves[0]));
      EXPECT_EQ(problems, "");
      // Each move once, numbered from 1 without gaps, each equal to the window's line at the same
      // place.
      ASSERT_EQ(read.size(), line.size());
      int number = 1;
      for (const auto& [n, m] : read) {
        ASSERT_EQ(n, number);
        EXPECT_EQ(m, line[static_cast<std::size_t>(n - 1)]) << "move " << n;
        ++number;
      }
    }
  }
}

TEST(PrintDiagramsExactness, MoreReplacedStonesThanMarksStillShowWhereEveryMoveWasPlayed) {
  // 18 White stones on the edges, each taken and its point filled by Black in the second
  // diagram: White's marks run out after 14, and the later fills show on their points.
  std::vector<std::pair<int, int>> black, white{{9, 9}, {9, 10}};
  // Black on the even columns of both edge rows (20 stones), White on the two centre points and
  // the odd columns (20): 40 moves, exactly the first diagram.
  for (int x = 0; x <= 18; x += 2) black.insert(black.end(), {{x, 0}, {x, 18}});
  for (int x = 1; x <= 17; x += 2) white.insert(white.end(), {{x, 0}, {x, 18}});
  std::vector<std::string> moves;
  for (std::size_t i = 0; i < black.size(); ++i) {
    moves.push_back("B[" + Point(black[i].first, black[i].second) + "]");
    moves.push_back("W[" + Point(white[i].first, white[i].second) + "]");
  }
  for (std::size_t i = 2; i < white.size(); ++i) {
    const auto [x, y] = white[i];
    // For each edge White stone: Black plays inside, taking it between its two Black neighbours,
    // White plays away, Black fills the emptied point and White plays away again; 18 × 4 = 72
    // moves in the second diagram.
    const int in = y == 0 ? 1 : 17, away = y == 0 ? 5 : 13, away2 = y == 0 ? 6 : 12;
    for (const std::string& m : {"B[" + Point(x, in) + "]", "W[" + Point(x, away) + "]",
                                 "B[" + Point(x, y) + "]", "W[" + Point(x, away2) + "]"})
      moves.push_back(m);
  }
  Window w(Sgf(moves));
  const std::vector<TMoveRead> line = LineMoves(w.form);
  ASSERT_EQ(line.size(), moves.size());
  TPrintOptions o = Options(dtGame);
  o.Current().MovesPerDiagram = {40, 100};
  o.Current().MaxDiagrams = 2;
  const Printout p = Print(w.form, o);
  ASSERT_EQ(p.record.Diagrams.size(), 2u);
  std::string problems;
  const std::map<int, TMoveRead> read = ReadMoves(p.record, problems);
  EXPECT_EQ(problems, "");
  ASSERT_EQ(read.size(), line.size());
  for (const auto& [n, m] : read) EXPECT_EQ(m, line[static_cast<std::size_t>(n - 1)]) << n;
  int marked = 0;
  for (const TPrintedCell& c : p.record.Diagrams[1].Cells) marked += c.Mark != 0;
  // Only 14 of the 18 replaced White stones get a mark; the reading above already placed the other
  // fills from their cells.
  EXPECT_EQ(marked, 14);
}

}  // namespace
}  // namespace kessaro
