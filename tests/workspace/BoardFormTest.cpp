// The board window and game window logic, driven with a recording host on the null canvas.
#include "workspace/BoardForm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/SymmetryFunctions.h"
#include "display/NullGraphics.h"
#include "records/BoardFormFunc.h"
#include "records/LoadSequence.h"
#include "strings/StringsHolder.h"
#include "workspace/GameForm.h"
#include "workspace/Main.h"
#include "workspace/RecordingBoardHost.h"

namespace kessaro {
namespace {

// Short form for the board point at column x, row y.
TBoardPoint P(int x, int y) {
  return MakeBoardPoint(x, y);
}

// A game window on SGF text, as a creator makes it (an editable test board by default).
struct Window {
  // LoadText must succeed. With initialize false, the caller can edit the tree before calling
  // Initialize itself, as the labels test does.
  explicit Window(const std::string& sgf, bool testBoard = true, bool initialize = true) {
    EXPECT_TRUE(form->LoadText(sgf)) << sgf;
    if (!initialize) return;
    form->Initialize();
    form->TestBoard = testBoard;
  }
  TSequence* Cur() const { return form->Current(); }
  int Number() const { return form->MoveNumber(); }
  std::string Panel(TStatusPanel p) const { return host.Panels[p]; }
  // The board as rows of ". X O" in the tree's coordinates.
  std::vector<std::string> Stones() {
    // ColourCode reduces each value to its stone colour, so marks, labels and numbers on a point
    // do not change its letter.
    std::vector<std::string> rows;
    const int n = form->Board().BoardSize();
    for (int y = 0; y < n; ++y) {
      std::string row;
      for (int x = 0; x < n; ++x) {
        const std::uint32_t c = ColourCode(form->Board().GetValue(x, y));
        row += c == kColourBlack ? 'X' : c == kColourWhite ? 'O' : '.';
      }
      rows.push_back(row);
    }
    return rows;
  }
  std::uint32_t Value(int x, int y) { return form->Board().GetValue(x, y); }

  test::TRecordingBoardHost host;
  TNullGraphics graphics;
  // Declared last, so it is destroyed first, before the host and graphics it was given. As a
  // unique_ptr it can also be reset to close the window while they still exist.
  std::unique_ptr<TGameForm> form = std::make_unique<TGameForm>(host, graphics);
};

// Follows NextSibling from FirstChild; a leaf gives 0.
int ChildCount(const TSequence* node) {
  int n = 0;
  for (const TSequence* c = node->FirstChild; c != nullptr; c = c->NextSibling) ++n;
  return n;
}

// A label as a board modifier: the mark bit combined with the code of the label text.
std::uint32_t Label(const std::string& text) {
  return kModifierMarkBit | TextLabel(text);
}

// root - B cc - W gg -+- B cg - W gc - B ee
//                     +- B gc
constexpr const char* kBranchy = "(;SZ[9];B[cc];W[gg](;B[cg];W[gc];B[ee])(;B[gc]))";

TEST(BoardForm, EveryNavigationReachesItsNodeAndMoveNumber) {
  Window w(kBranchy);
  EXPECT_EQ(w.Number(), 0);
  EXPECT_EQ(w.Panel(spNumber), "0");
  EXPECT_EQ(w.Panel(spPass), "no tenuki");
  EXPECT_EQ(w.Panel(spCaptured), "Dead B:0, W:0");
  struct Step {
    const char* what;
    std::function<void(TBoardForm&)> action;
    int number;
    TBoardPoint point;
  };
  // Each step starts where the previous one left off. Forward(0) runs to ee at 5, Back 2 reaches
  // 3, and PriorNode returns to the branch at gg. One wheel step of 60 does not move, a second 60
  // goes back one, 360 goes back three from 4 to 1, and -120 goes forward one.
  const Step steps[] = {
      {"Forward 1", [](TBoardForm& f) { f.Forward(1); }, 1, P(2, 2)},
      {"Forward 0", [](TBoardForm& f) { f.Forward(0); }, 5, P(4, 4)},
      {"Back 2", [](TBoardForm& f) { f.Back(2); }, 3, P(2, 6)},
      {"PriorNode", [](TBoardForm& f) { f.PriorNode(); }, 2, P(6, 6)},
      {"NextNode", [](TBoardForm& f) { f.NextNode(); }, 5, P(4, 4)},
      {"Back 0", [](TBoardForm& f) { f.Back(0); }, 0, kPassPoint},
      {"Back at the root", [](TBoardForm& f) { f.Back(1); }, 0, kPassPoint},
      {"PlayMove cc", [](TBoardForm& f) { EXPECT_EQ(f.PlayMove(P(2, 2)), 1); }, 1, P(2, 2)},
      {"PlayMove gg", [](TBoardForm& f) { EXPECT_EQ(f.PlayMove(P(6, 6)), 1); }, 2, P(6, 6)},
      {"PlayMove gc", [](TBoardForm& f) { EXPECT_EQ(f.PlayMove(P(6, 2)), 1); }, 3, P(6, 2)},
      {"no child", [](TBoardForm& f) { EXPECT_EQ(f.PlayMove(P(0, 0)), -1); }, 3, P(6, 2)},
      {"Forward at the end", [](TBoardForm& f) { f.Forward(1); }, 3, P(6, 2)},
      {"Home", [](TBoardForm& f) { f.Navigate(TAction::actBegin); }, 0, kPassPoint},
      {"Down", [](TBoardForm& f) { f.Navigate(TAction::actNext); }, 1, P(2, 2)},
      {"End", [](TBoardForm& f) { f.Navigate(TAction::actEnd); }, 5, P(4, 4)},
      {"Up", [](TBoardForm& f) { f.Navigate(TAction::actBack); }, 4, P(6, 2)},
      {"Left", [](TBoardForm& f) { f.Navigate(TAction::actBack10Moves); }, 0, kPassPoint},
      {"Right", [](TBoardForm& f) { f.Navigate(TAction::actNext10Moves); }, 5, P(4, 4)},
      {"Page up", [](TBoardForm& f) { f.Navigate(TAction::actPriorNode); }, 2, P(6, 6)},
      {"Page down", [](TBoardForm& f) { f.Navigate(TAction::actNextNode); }, 5, P(4, 4)},
      {"wheel 60", [](TBoardForm& f) { f.WheelScroll(60); }, 5, P(4, 4)},
      {"wheel 60 more", [](TBoardForm& f) { f.WheelScroll(60); }, 4, P(6, 2)},
      {"wheel 360", [](TBoardForm& f) { f.WheelScroll(360); }, 1, P(2, 2)},
      {"wheel -120", [](TBoardForm& f) { f.WheelScroll(-120); }, 2, P(6, 6)},
  };
  for (const Step& s : steps) {
    s.action(*w.form);
    EXPECT_EQ(w.Number(), s.number) << s.what;
    // Masking with kPointMask drops the flag bits stored beside the point.
    EXPECT_EQ(w.Cur()->Point & kPointMask, s.point) << s.what;
    EXPECT_EQ(w.Panel(spNumber), std::to_string(s.number)) << s.what;
  }
  EXPECT_EQ(w.Panel(spPass), "no tenuki");
  w.form->Forward(0);
  EXPECT_EQ(w.Panel(spPass), "End of var.");
  EXPECT_EQ(w.Stones()[4], "....X....");

  // Each key and wheel step that went forward clicked once.
  const int clicks = w.host.Clicks;
  // Going back does not click, while going forward by key adds exactly one click.
  w.form->Navigate(TAction::actBack);
  EXPECT_EQ(w.host.Clicks, clicks);
  w.form->Navigate(TAction::actNext);
  EXPECT_EQ(w.host.Clicks, clicks + 1);
}

TEST(BoardForm, CapturesAreCountedShownAndTakenBack) {
  // Black's aa, ba and ca on the top edge lose their last liberty to W[da], so the panel counts
  // three dead Black stones.
  Window w("(;SZ[9];B[aa];W[ab];B[ba];W[bb];B[ca];W[cb];B[ee];W[da])");
  w.form->Forward(0);
  EXPECT_EQ(w.Number(), 8);
  EXPECT_EQ(w.Panel(spCaptured), "Dead B:3, W:0");
  EXPECT_EQ(w.Stones()[0], "...O.....");
  // Going back one move restores the captured stones and resets the count.
  w.form->Back(1);
  EXPECT_EQ(w.Panel(spCaptured), "Dead B:0, W:0");
  EXPECT_EQ(w.Stones()[0], "XXX......");
  EXPECT_EQ(w.Stones()[1], "OOO......");
  // The last-move mark and the move number sit on the current stone only.
  EXPECT_EQ(MarkKind(w.Value(4, 4)), MarkKind(68));
  EXPECT_EQ(GetMoveNumber(w.Value(4, 4)), 7);
  EXPECT_EQ(MarkKind(w.Value(2, 1)), 0);
}

TEST(BoardForm, CoordinatesSkipTheLetterI) {
  Window w(kBranchy);
  // Columns run A to T skipping I, so x 8 reads J and x 18 reads T; rows count from 1.
  EXPECT_EQ(w.Panel(spCord), "1 : 1");
  EXPECT_EQ(w.Panel(spAlfaCord), "A1");
  const struct {
    int x, y;
    const char *cord, *alpha;
  } cases[] = {{0, 0, "1 : 1", "A1"},
               {7, 2, "8 : 3", "H3"},
               {8, 0, "9 : 1", "J1"},
               {18, 18, "19 : 19", "T19"}};
  for (const auto& c : cases) {
    w.form->ShowCoordinates(c.x, c.y);
    EXPECT_EQ(w.Panel(spCord), c.cord);
    EXPECT_EQ(w.Panel(spAlfaCord), c.alpha);
  }
}

TEST(BoardForm, TenukiCyclesAndTurnsTheColourToPlay) {
  Window w("(;SZ[9];B[cc](;W[gg])(;B[ee]))");
  w.form->KeyLetter(' ');
  EXPECT_EQ(w.Number(), 0) << "no tenuki at the root: space does nothing";
  EXPECT_EQ(ChildCount(w.Cur()), 1) << "and adds no pass";
  // After B[cc], five presses of space move the number 2, 3, 2, 3, 2, ending on a node flagged
  // sfAlternate.
  w.form->Forward(1);
  EXPECT_EQ(w.Panel(spPass), "Space - tenuki");
  const int expected[] = {2, 3, 2, 3, 2};
  for (int n : expected) {
    w.form->KeyLetter(' ');
    EXPECT_EQ(w.Number(), n);
  }
  EXPECT_TRUE(w.Cur()->Flags & sfAlternate);
  EXPECT_EQ(MarkKind(w.Value(2, 2)), 0) << "no last-move mark while the opponent passed";
  // After the tenuki Black plays again, so the stone becomes move 3.
  EXPECT_EQ(w.form->PlayMove(P(4, 4)), 1) << "Black plays again";
  EXPECT_EQ(w.Number(), 3);
  EXPECT_EQ(w.Stones()[4], "....X....");
  w.form->Back(1);
  EXPECT_EQ(w.Number(), 2);
  EXPECT_TRUE(w.Cur()->Flags & sfAlternate);
  w.form->Back(1);
  EXPECT_EQ(w.Number(), 1);
  EXPECT_FALSE(w.Cur()->Flags & (sfAlternate | sfDoubleTenuki));
  EXPECT_EQ(MarkKind(w.Value(2, 2)), MarkKind(68)) << "the mark is back";
  // Forward follows a child of the other colour through a tenuki of its own.
  Window f("(;SZ[9];B[cc];B[ee];W[gg])");
  // B[cc] and B[ee] are separated by a tenuki node that Forward passes through, so W[gg] is move
  // 4, not 3.
  f.form->Forward(0);
  EXPECT_EQ(f.Number(), 4);
  EXPECT_EQ(f.Cur()->Point & kPointMask, P(6, 6));
  f.form->Back(0);
  EXPECT_EQ(f.Number(), 0);
  EXPECT_EQ(f.Stones()[2], ".........");
}

TEST(BoardForm, CandidateOnASymmetricImagePlaysAndTurnsTheBoard) {
  // The empty board is symmetric under every code; the only candidate is Black at (2, 3).
  for (int orientation = 0; orientation < 8; ++orientation)
    for (int image = 1; image < 8; ++image) {
      Window w("(;SZ[9];B[cd])");
      w.form->ApplySymmetryCode(orientation);
      const TBoardPoint clicked =
          TransformMove(P(2, 3), static_cast<TSymmetry>(image), 9, 9) & kPointMask;
      // Taken before the click, since playing the candidate turns the board.
      const TBoardPoint shownAt = w.form->Board().CallerToDisplay(clicked);
      w.form->BoardClick(clicked);
      ASSERT_EQ(w.Number(), 1) << orientation << " " << image;
      EXPECT_EQ(w.form->Board().CallerToDisplay(P(2, 3)), shownAt) << orientation << " " << image;
      EXPECT_EQ(ColourCode(w.Value(2, 3)), kColourBlack);
    }
}

TEST(BoardForm, SetupStonesNeverCoverStonesAndLeaveWithTheirNode) {
  // A set-up stone on a stone is refused; the stone under it stays when the node is left.
  Window w("(;SZ[9];B[cc];W[dd]AB[cc]AW[ee])");
  w.form->Forward(1);
  // 0 lies between 1 for a move played and -1 for a point with no child.
  EXPECT_EQ(w.form->PlayMove(P(3, 3)), 0) << "made, but its modifiers were refused";
  EXPECT_EQ(w.form->LastError(), beOccupied);
  EXPECT_EQ(w.Stones()[4], ".........") << "the rest of the list is not shown";
  w.form->Back(1);
  EXPECT_EQ(w.Stones()[2], "..X......");
  EXPECT_EQ(w.Stones()[3], ".........");

  // Stones set up on a node passed on the way are part of the position, both ways.
  Window v("(;SZ[9]AB[aa];B[cc]AW[gg];W[dd];B[ee])");
  EXPECT_EQ(v.Stones()[0], "X........") << "the root's set-up stones";
  v.form->Forward(0);
  EXPECT_EQ(v.Stones()[6], "......O..");
  v.form->Back(0);
  EXPECT_EQ(v.Stones()[6], ".........");
  EXPECT_EQ(v.Stones()[0], "X........");
}

TEST(BoardForm, LabelsToggleAndTypedLettersPlay) {
  // Built without Initialize so the root's Setup can be filled first. The two identical x labels
  // on (5, 5) combine to nothing.
  Window w("(;SZ[9];B[cc];W[gg])", true, false);
  TSequence& root = w.form->Root();
  root.Setup = {{P(2, 2), Label("c")}, {P(5, 5), Label("x")}, {P(5, 5), Label("x")}};
  w.form->Initialize();
  EXPECT_EQ(LabelText(w.Value(2, 2)), "c");
  EXPECT_EQ(w.Value(5, 5), 0u) << "a label combined twice vanishes";
  // A typed letter plays the move under that label. d labels no point, so the form stays at the
  // root.
  w.form->KeyLetter('d');
  EXPECT_EQ(w.Number(), 0);
  w.form->KeyLetter('c');
  EXPECT_EQ(w.Number(), 1);
  EXPECT_EQ(w.host.Clicks, 1);
  EXPECT_EQ(ColourCode(w.Value(2, 2)), kColourBlack);
  w.form->Back(1);
  EXPECT_EQ(LabelText(w.Value(2, 2)), "c");
}

TEST(BoardForm, InversionSwapsStonesAndCommitsBeforeTheHook) {
  std::vector<std::string> calls;  // outlives the window, whose end calls the hook too
  Window w("(;SZ[9]AB[aa]AW[ba];B[cc];W[dd]AB[ee])");
  w.form->OnCommentChanged = [&](TBoardForm&, TSequence*) { calls.push_back("commit"); };
  w.form->OnNodeChanged = [&](TBoardForm&, TSequence* n) {
    calls.push_back(n == nullptr ? "changed null" : "changed");
  };
  // With the current node flagged modified, the first call the hooks see is the commit.
  w.Cur()->Flags |= sfModified;
  w.form->InvertColours();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "commit") << "the panes keep their edits first";
  EXPECT_EQ(calls[1], "changed null");
  EXPECT_TRUE(w.form->Inverted());
  EXPECT_TRUE(w.form->ContextMenuState(TAction::actInvert).Checked);
  EXPECT_EQ(w.Stones()[0], "OX.......");
  w.Cur()->Flags &= static_cast<std::uint8_t>(~sfModified);
  w.form->Forward(0);
  EXPECT_EQ(w.Stones()[2], "..O......") << "moves are shown inverted";
  EXPECT_EQ(w.Stones()[4], "....O....") << "set-up stones too";
  EXPECT_EQ(w.Panel(spCaptured), "Dead B:0, W:0");
  w.form->Back(1);
  EXPECT_EQ(w.Stones()[4], ".........");
  w.form->InvertColours();
  EXPECT_EQ(w.Stones()[0], "XO.......");
  EXPECT_EQ(w.Stones()[2], "..X......");
  // Once inversion is disallowed, the form stays uninverted and the menu item is disabled.
  w.form->SetInversionAllowed(false);
  w.form->InvertColours();
  EXPECT_FALSE(w.form->Inverted());
  EXPECT_FALSE(w.form->ContextMenuState(TAction::actInvert).Enabled);
}

TEST(BoardForm, ClickingTheLastStoneTakesItBack) {
  Window w(kBranchy);
  w.form->Forward(2);
  // (6, 6) is W[gg], the move just reached. Clicking it goes back to move 1 instead of being
  // refused as occupied.
  w.form->BoardClick(P(6, 6));
  EXPECT_EQ(w.Number(), 1);
  EXPECT_EQ(w.Stones()[6], ".........");
}

TEST(BoardForm, ForwardToTheEndStopsAtARepeat) {
  Window w("(;SZ[9];B[cc];W[gg];B[ee];W[dd])");
  // Marks W[gg], move 2, as a repeat, so the first Forward(0) stops there.
  w.Cur()->FirstChild->FirstChild->Flags |= sfRepeat;
  w.form->Forward(0);
  EXPECT_EQ(w.Number(), 2);
  w.form->Forward(0);
  EXPECT_EQ(w.Number(), 4) << "from the repeat node it goes on";
}

TEST(BoardForm, RefusedClicksLeaveTheNodeAndTreeUnchanged) {
  // Occupied, suicide, ko: the node stays, LastError tells why, nothing is added.
  Window w("(;SZ[9];B[cc];W[gg])");
  w.form->Forward(0);
  // (2, 2) holds B[cc], so the click is refused as occupied.
  w.form->BoardClick(P(2, 2));
  EXPECT_EQ(w.Number(), 2);
  EXPECT_EQ(w.form->LastError(), beOccupied);
  EXPECT_EQ(ChildCount(w.Cur()), 0);
  // Suicide: Black into a white eye.
  Window s("(;SZ[9];B[ee];W[ba];B[ff];W[ab])");
  s.form->Forward(0);
  s.form->BoardClick(P(0, 0));
  EXPECT_EQ(s.Number(), 4);
  EXPECT_EQ(s.form->LastError(), beSuicide);
  EXPECT_EQ(ChildCount(s.Cur()), 0);
  // Ko: White takes at (1, 1), Black retakes at once.
  Window k("(;SZ[9];B[ba];W[ca];B[ab];W[db];B[bc];W[cc];B[cb];W[bb])");
  k.form->Forward(0);
  EXPECT_EQ(k.Panel(spCaptured), "Dead B:1, W:0");
  // (2, 1) is the point of B[cb], which W[bb] just captured.
  k.form->BoardClick(P(2, 1));
  EXPECT_EQ(k.form->LastError(), beKo);
  EXPECT_EQ(ChildCount(k.Cur()), 0);
  EXPECT_EQ(k.Number(), 8);
}

TEST(GameForm, NewMovesAreVariationsAndTestMovesVanish) {
  // On a test board the new move is flagged sfTestMove and is replaced when another move is played
  // from the same node. Otherwise both moves stay as variations.
  for (bool testBoard : {true, false}) {
    Window w("(;SZ[9];B[cc];W[gg])", testBoard);
    w.form->Forward(1);
    w.form->BoardClick(P(2, 6));  // an empty point: a new White move
    EXPECT_EQ(w.Number(), 2);
    EXPECT_EQ(w.Cur()->Point & kPointMask, P(2, 6));
    EXPECT_FALSE(w.Cur()->Flags & sfBlack);
    EXPECT_EQ(w.Cur()->Kind, skPathNode);
    // The new node shares the root's Data.
    EXPECT_EQ(w.Cur()->Data, w.form->Root().Data);
    EXPECT_EQ(bool(w.Cur()->Flags & sfTestMove), testBoard);
    w.form->Back(1);
    EXPECT_EQ(ChildCount(w.Cur()), 2);
    EXPECT_EQ(w.form->PlayMove(P(6, 6)), 1);
    EXPECT_EQ(ChildCount(w.Cur()->ParentNode), testBoard ? 1 : 2) << testBoard;
  }
}

TEST(GameForm, ANewMoveAfterATenukiTakesTheColourToPlay) {
  Window w("(;SZ[9];B[cc](;W[gg])(;B[ee]))");
  w.form->Forward(1);
  w.form->KeyLetter(' ');
  w.form->BoardClick(P(6, 2));
  EXPECT_EQ(w.Number(), 3);
  EXPECT_TRUE(w.Cur()->Flags & sfBlack);
  EXPECT_EQ(ColourCode(w.Value(6, 2)), kColourBlack);
  EXPECT_EQ(ChildCount(w.Cur()->ParentNode), 3) << "no orphan beside the new move";
}

TEST(BoardForm, AutoShowWalksLinesPausesAndJumps) {
  Window w("(;SZ[9];B[cc](;W[gg];B[gc])(;W[cg]))");
  // Auto show starts the host's timer with interval 500, and each TickTimer below is one step.
  w.form->SetAutoShow(true);
  EXPECT_TRUE(w.host.TimerRunning());
  EXPECT_EQ(w.host.Interval, 500u);
  const struct {
    int number;
    TBoardPoint point;
  } ticks[] = {
      {1, P(2, 2)}, {2, P(6, 6)}, {3, P(6, 2)},  // down the first line
      {3, P(6, 2)},                              // a pause at its end
      {2, P(2, 6)},                              // a jump to the next line
      {1, P(2, 2)},                              // that line ends at once: back to the start
      {1, P(2, 2)},                              // a pause after the jump
      {2, P(6, 6)},
  };
  for (const auto& t : ticks) {
    ASSERT_TRUE(w.host.TickTimer());
    EXPECT_EQ(w.Number(), t.number);
    EXPECT_EQ(w.Cur()->Point & kPointMask, t.point);
  }
  // Pausing skips the steps while the timer keeps running.
  w.form->AutoShowPaused = true;
  w.host.TickTimer();
  EXPECT_EQ(w.Number(), 2) << "paused while not active";
  w.form->AutoShowPaused = false;
  // Resetting the form closes the window while the host lives on, so the timer state can still be
  // read.
  w.form.reset();
  EXPECT_FALSE(w.host.TimerRunning()) << "closing the window stops its timer";
}

TEST(BoardForm, AutoShowKeepsTheNodesOfAGameBoard) {
  // The second move is illegal: auto show cannot follow it, and must not free it.
  Window w("(;SZ[9];B[cc];W[cc];B[ee])");
  w.form->SetAutoShow(true);
  for (int i = 0; i < 12; ++i) w.host.TickTimer();
  // After twelve ticks the illegal node is still in the tree.
  EXPECT_EQ(ChildCount(w.form->Root().FirstChild), 1);
  EXPECT_LE(w.Number(), 1);
  // Without a single move auto show stops instead of jumping to a missing line.
  test::TRecordingBoardHost host;
  TNullGraphics graphics;
  // Nothing is loaded, so the tree holds only the root.
  TGameForm empty(host, graphics);
  empty.Initialize();
  empty.SetAutoShow(true);
  for (int i = 0; i < 3; ++i) host.TickTimer();
  EXPECT_FALSE(host.TimerRunning());
  EXPECT_FALSE(empty.AutoShowActive());
}

TEST(BoardForm, WindowSizeKeepsWholePoints) {
  Window w(kBranchy);
  // The fitted client area is square above the status bar.
  const TClientSize fitted = w.host.Size;
  EXPECT_EQ(fitted.Height - kStatusBarHeight, fitted.Width);
  EXPECT_EQ(w.form->CanResize(fitted), fitted);
  const TClientSize odd{fitted.Width + 5, fitted.Height + 3};
  // An odd size snaps to whole points, and a size that is already snapped is kept.
  const TClientSize snapped = w.form->CanResize(odd);
  EXPECT_NE(snapped, odd);
  EXPECT_EQ(w.form->CanResize(snapped), snapped);
  w.form->SizeBoard(30, 3);
  // 9 points of 30 plus a margin of 3 on each side gives 276. The height adds the status bar.
  EXPECT_EQ(w.host.Size, (TClientSize{9 * 30 + 6, 9 * 30 + 6 + kStatusBarHeight}));
  EXPECT_EQ(w.form->Board().PointSize(), 30);
}

TEST(BoardForm, MenuAppliesSymmetriesAndCaptionsComeFromTheTexts) {
  Window w(kBranchy);
  w.form->Forward(1);
  TNullCommandUi ui;
  // Turning by 90 and then by 270 brings the symmetry back to 0.
  EXPECT_TRUE(w.form->Execute(TAction::act90Degrees, ui));
  EXPECT_EQ(w.form->Board().Symmetry(), 3);
  EXPECT_EQ(ColourCode(w.Value(2, 2)), kColourBlack) << "the tree's coordinates are kept";
  EXPECT_TRUE(w.form->Execute(TAction::act270Degrees, ui));
  EXPECT_EQ(w.form->Board().Symmetry(), 0);
  // Texts overrides one output, and the panel shows it only after UpdateStatus.
  w.form->Texts = [](TBoardText id) {
    return id == TBoardText::outDead ? std::string("Tot") : DefaultBoardText(id);
  };
  w.form->UpdateStatus();
  EXPECT_EQ(w.Panel(spCaptured), "Tot B:0, W:0");
}

TEST(BoardForm, TextsFollowTheInterfaceLanguage) {
  Window w(kBranchy);
  EXPECT_EQ(ActionCaption(TAction::actDiagonal7), "Diagonal /")
      << "a menu caption no window registered is the table's";
  // Strings() is shared by every test, so the English outputs are saved here and restored below.
  const auto englishOutputs = Strings().CurrentOutputs;
  // The language text replaces the outputs keyed by their English texts, Dead and No Tenuki.
  Strings().LoadLanguageText(
      "[Output]\r\n\"Dead\" = \"Tot\"\r\n\"No Tenuki\" = \"kein Tenuki\"\r\n");
  w.form->UpdateStatus();
  EXPECT_EQ(w.Panel(spCaptured), "Tot B:0, W:0");
  EXPECT_EQ(w.Panel(spPass), "kein Tenuki");
  Strings().CurrentOutputs = englishOutputs;
  w.form->UpdateStatus();
  EXPECT_EQ(w.Panel(spCaptured), "Dead B:0, W:0");
}

// ---- Limits ----

std::string LongLine(int moves) {
  // Passes with a stone now and then: a line far longer than the board has points.
  std::string sgf = "(;SZ[19]";
  // Only the first 38 moves place stones, in columns a to s on rows a and f. Every later move is
  // an empty pass.
  for (int i = 0; i < moves; ++i) {
    sgf += (i % 2) ? ";W[" : ";B[";
    if (i < 38)
      sgf += std::string{static_cast<char>('a' + i / 2), static_cast<char>('a' + i % 2 * 5)};
    sgf += "]";
  }
  return sgf + ")";
}

TEST(BoardFormLimits, HundredThousandMovesOnOneLine) {
  // A single line of 100000 moves. Both ends must be reachable, and copying and releasing the tree
  // must work at this length.
  Window w(LongLine(100000));
  w.form->Forward(0);
  EXPECT_EQ(w.Number(), 100000);
  w.form->Back(0);
  EXPECT_EQ(w.Number(), 0);
  TSequence* copy = NewNodeUnder(nullptr);
  CopyTree(&w.form->Root(), copy, nullptr);
  ReleaseTree(copy);
  w.form.reset();  // frees the line without recursion
}

TEST(BoardFormLimits, TenThousandNestedVariations) {
  std::string sgf = "(;SZ[19];B[aa]";
  // One below kMaxVariationDepth, each variation nested in the previous one. Forward(0) therefore
  // reaches depth + 1 moves, counting B[aa].
  const int depth = kMaxVariationDepth - 1;
  for (int i = 0; i < depth; ++i) sgf += (i % 2) ? "(;B[]" : "(;W[]";
  for (int i = 0; i < depth; ++i) sgf += ")";
  sgf += ")";
  Window w(sgf);
  w.form->Forward(0);
  EXPECT_EQ(w.Number(), depth + 1);
  w.form->Back(0);
  EXPECT_EQ(w.Number(), 0);
  TSequence* copy = NewNodeUnder(nullptr);
  CopyTree(&w.form->Root(), copy, nullptr);
  ReleaseTree(copy);
}

}  // namespace
}  // namespace kessaro
