// The net window's logic over nets written in the test and a net built from the sample games:
// merging, ranking, letters, colours, transposition marks and clicks, the user's own moves
// in the position base, and the letters-match-statistics invariant under every orientation.
#include "workspace/NetyForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bases/BaseHolder.h"
#include "bases/DatabaseBuilder.h"
#include "board/PositionFunc.h"
#include "board/SymmetryFunctions.h"
#include "records/BoardFormFunc.h"
#include "support/TestSupport.h"
#include "workspace/NetWindowFixture.h"

namespace kessaro {
namespace {

using test::Node;
using test::Stat;

TBoardPoint P(int x, int y) {
  return MakeBoardPoint(x, y);
}

const TNetNodeData& DataOf(const TSequence* node) {
  return *static_cast<const TNetNodeData*>(node->Data);
}

StatRecord Strong(std::uint32_t proWins, std::uint8_t strongest) {
  StatRecord r = Stat(proWins);
  r.Strongest = {strongest, 0};
  return r;
}

// "text@x,y" for each letter of a list, "T@x,y" for a mark, "|" for the separator.
std::vector<std::string> Listing(const APositionModifier& list) {
  std::vector<std::string> out;
  for (const TPositionModifierItem& item : list) {
    if (IsSeparator(item)) {
      out.push_back("|");
      continue;
    }
    const std::string at =
        "@" + std::to_string(item.Point & 0x1F) + "," + std::to_string((item.Point >> 8) & 0x1F);
    out.push_back((IsTranspositionMark(item.Value) ? "T" : LabelText(item.Value)) + at);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Pure functions

TEST(NetyLetters, SortKeysRoundHalvesToEven) {
  StatRecord r;
  r.Triples[scPro] = {1, 10, 5};  // t = 16
  r.Triples[scKyu] = {2, 5, 0};   // summed with the mask 0x3F: w 3, l 15, t 23
  r.Strongest = {131, 7};
  const TLetterCandidate c{true, r, 9};
  struct Case {
    std::uint8_t key, mask;
    std::int64_t value;
  };
  const Case cases[] = {
      {skWinRate, 0x01, 62},         // 62.5 -> 62
      {skWinRate, 0x3F, 130},        // 130.43
      {skDecidedWinRate, 0x01, 91},  // 90.9
      {skDecidedWinRate, 0x10, 286},
      {skGames, 0x3F, 23},
      {skWinsAndRate, 0x01, 62},   // ln 1 = 0: 62.5 -> 62
      {skWinsAndRate, 0x10, 355},  // 100 ln 2 + 285.7 = 355.0
      {skStrongest, 0x00, 131},
      {skAnnotation, 0x00, 9},
      {9, 0x3F, 0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(SortKeyValue(k.key, k.mask, c, 3), k.value) << "key " << int(k.key);
  StatRecord half;
  half.Triples[scPro] = {3, 13, 0};  // 187.5 -> 188
  EXPECT_EQ(SortKeyValue(skWinRate, 0x01, {true, half, 0}, 0), 188);
  EXPECT_EQ(SortKeyValue(skNetOrder, 0, c, 3), 99997);
  EXPECT_EQ(SortKeyValue(skGames, 0x3F, {false, r, 0}, 0), 0) << "no statistics, no value";
  // Counters near the top of their range do not wrap when summed.
  StatRecord big;
  for (StatTriple& t : big.Triples) t = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(SortKeyValue(skGames, 0x3F, {true, big, 0}, 0), 18 * std::int64_t{0xFFFFFFFF});
  EXPECT_GT(SortKeyValue(skWinsAndRate, 0x3F, {true, big, 0}, 0), 0);
}

TEST(NetyLetters, DefaultOrderRanksByStrongestThenKey4ThenNetOrder) {
  StatRecord weak = Strong(1, 120), b = Strong(2, 125), better = Strong(9, 125);
  better.Triples[scKyu].OpponentWins = 1;
  const std::vector<TLetterCandidate> list = {
      {true, weak, 0}, {true, b, 0}, {true, better, 0}, {true, better, 0}, {false, {}, 0}};
  EXPECT_EQ(RankCandidates(list, DefaultSortOrder()), (std::vector<int>{3, 2, 0, 1, 4}));
  // Key 3 alone: equal game counts keep their net order.
  const TNetySortOrder games{{0x3F, skGames}};
  EXPECT_EQ(RankCandidates(list, games), (std::vector<int>{3, 2, 0, 1, 4}));
  EXPECT_EQ(RankCandidates({}, games), std::vector<int>{});
}

TEST(NetyLetters, LetterSchemeEndsAfter130Ranks) {
  const std::pair<int, const char*> cases[] = {{0, "a"},   {25, "z"},  {26, "A"},  {51, "Z"},
                                               {52, "a1"}, {77, "z1"}, {78, "a2"}, {129, "z3"},
                                               {130, ""},  {5000, ""}, {-1, ""}};
  for (const auto& [rank, text] : cases) {
    EXPECT_EQ(RankLetter(rank), text) << rank;
    if (*text != 0) {
      EXPECT_EQ(LetterRank(text), rank);
    }
  }
  EXPECT_EQ(LetterRank("a4"), -1);
}

TEST(NetyLetters, ColourIndexByStrengthOrAnnotation) {
  struct Case {
    std::uint8_t strongest, annotation;
    int index;
  };
  const Case cases[] = {{255, 0, 10}, {128, 3, 10}, {127, 0, 13}, {125, 0, 13}, {124, 3, 7},
                        {1, 0, 7},    {0, 1, 3},    {0, 4, 3},    {0, 5, 13},   {0, 6, 13},
                        {0, 7, 10},   {0, 16, 10},  {0, 0, 7},    {0, 17, 7}};
  for (const Case& c : cases) {
    StatRecord r;
    r.Strongest = {c.strongest, 0};
    EXPECT_EQ(LetterColourIndex({true, r, c.annotation}), c.index)
        << int(c.strongest) << "/" << int(c.annotation);
  }
  EXPECT_EQ(LetterColourIndex({false, {}, 1}), kLetterPlain) << "not a net node";
  EXPECT_EQ(ColorIndex(LetterValue("b", 13)), 13);
  EXPECT_EQ(LabelText(LetterValue("a1", 3)), "a1");
}

// ---------------------------------------------------------------------------------------------
// Windows on hand-made nets

struct NetWindow : ::testing::Test {
  test::TNetWindowFixture files;
  test::TRecordingBoardHost host;
  std::unique_ptr<TNetyForm> form;
  void Open(const std::string& name, const test::TNetSpec& shape,
            const std::map<std::uint32_t, StatRecord>& stats, bool withBase = true) {
    ASSERT_TRUE(files.Build(name, shape, stats, withBase));
    form = files.Open(host, withBase);
  }
  TSequence* Cur() { return form->Current(); }
  std::vector<std::string> Shown() { return Listing(Cur()->Setup); }
};

// 10 x 10 corner, Black to play at the root:
//   1 B dc  strongest 130, Pro 3
//   2 B cd  its mirror in the diagonal, strongest 126, Pro 2 (merged into dc)
//   3 B cc  annotation 2, Pro 4
//   4 B cc  again, with games (the copy without the game stays)
//   5 W ee  (shown after one tenuki)
test::TNetSpec CornerNet() {
  test::TNetSpec shape;
  shape.Width = shape.Height = 10;
  shape.Items = {Node(1, 0, 2, 0, MakeMove(3, 2)), Node(2, 0, 3, 0, MakeMove(2, 3)),
                 Node(3, 0, 4, 0, MakeMove(2, 2), 0, 2 * 13),
                 Node(4, 0, 5, 0, MakeMove(2, 2), nfHasGames),
                 Node(5, 0, 0, 0, MakeMove(4, 4, true))};
  return shape;
}

TEST_F(NetWindow, MergesEqualAndSymmetricMovesAndLettersThem) {
  Open("nety-corner", CornerNet(),
       {{1, Strong(3, 130)}, {2, Strong(2, 126)}, {3, Stat(4)}, {4, Stat(1)}});
  EXPECT_EQ(host.Caption, "Corner joseki");
  EXPECT_EQ(Cur()->Comment, "test net");
  std::vector<const TSequence*> children;
  for (const TSequence* c = Cur()->FirstChild; c != nullptr; c = c->NextSibling)
    children.push_back(c);
  ASSERT_EQ(children.size(), 3u) << "dc and cd merged, the two cc merged";
  EXPECT_EQ(children[0]->Point, P(3, 2));
  EXPECT_EQ(DataOf(children[0]).Stats, Strong(5, 130)) << "summed, strongest the larger";
  EXPECT_EQ(DataOf(children[0]).SumStats, Strong(5, 130)) << "never below the own counts";
  EXPECT_EQ(children[1]->Kind, skNetNode) << "the equal move without a game is kept";
  EXPECT_EQ(DataOf(children[1]).Node.Index, 3u);
  // Strongest first: dc "a" (coloured by its strength), cc "b" (coloured by its annotation).
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a@3,2", "b@2,2", "|"}));
  EXPECT_EQ(ColorIndex(Cur()->Setup[0].Value), 10);
  EXPECT_EQ(ColorIndex(Cur()->Setup[1].Value), 3);
  EXPECT_EQ(Listing(Cur()->SetupAlt), (std::vector<std::string>{"a@4,4", "|"}));

  // With symmetric letters on, "a" also shows on cd, and clicking cd plays the merged move
  // with the board turned so that the stone stands where it was clicked.
  form->SetSymmetricLetters(true);
  EXPECT_EQ(LabelText(form->Board().GetValueAt(P(2, 3))), "a");
  const TBoardPoint shown = form->Board().CallerToDisplay(P(2, 3));
  form->BoardClick(P(2, 3));
  EXPECT_EQ(form->MoveNumber(), 1);
  EXPECT_EQ(DataOf(Cur()).Stats, Strong(5, 130));
  EXPECT_EQ(ColourCode(form->Board().DisplayValue(shown)), kColourBlack);

  // Colouring off: plain letters; on again: coloured, also on the ancestors.
  form->Back(1);
  form->SetMovesColouring(false);
  EXPECT_EQ(ColorIndex(Cur()->Setup[0].Value), kLetterPlain);
  form->SetMovesColouring(true);
  EXPECT_EQ(ColorIndex(Cur()->Setup[0].Value), 10);
}

TEST_F(NetWindow, The53rdCandidateIsA1AndThe131stHasNoLetter) {
  // An 18 x 18 corner with 153 moves above the diagonal, none the mirror of another, and 2000
  // copies of the first one (merged away).
  test::TNetSpec shape;
  shape.Width = shape.Height = 18;
  std::vector<TMoveWord> moves;
  for (int y = 0; y < 18; ++y)
    for (int x = y + 1; x < 18; ++x) moves.push_back(MakeMove(x, y));
  for (int i = 0; i < 2000; ++i) moves.push_back(moves[0]);
  for (std::uint32_t i = 1; i <= moves.size(); ++i)
    shape.Items.push_back(Node(i, 0, i == moves.size() ? 0 : i + 1, 0, moves[i - 1]));
  Open("nety-many", shape, {});
  const auto letters = TNetyForm::Letters(Cur());
  ASSERT_EQ(letters.size(), 130u) << "153 candidates, 130 letters";
  EXPECT_EQ(letters[52].Text, "a1");
  EXPECT_EQ(letters[52].Point, moves[52]);
  EXPECT_EQ(letters[129].Text, "z3");
  int children = 0;
  for (const TSequence* c = Cur()->FirstChild; c != nullptr; c = c->NextSibling) ++children;
  EXPECT_EQ(children, 153);
  EXPECT_EQ(form->PlayMove(moves[140]), 1) << "a candidate without a letter can still be played";
}

TEST_F(NetWindow, SetupOrderTranspositionMarksAndUserLettersAfterTheNets) {
  const std::vector<TMoveWord> path = {MakeMove(3, 2), MakeMove(2, 4, true), MakeMove(5, 3)};
  ASSERT_TRUE(files.Build("nety-setup", test::TranspositionNet(),
                          {{1, Stat(5)}, {5, Stat(3)}, {6, Stat(1)}, {8, Stat(2)}, {9, Stat(4)}}));
  // Two user moves stored at the position the ring reaches, one from a game base (not shown
  // for a sub base over variations only).
  ASSERT_TRUE(files.Base.StoreMoves(files.Position(path), files.Net.Header().RegionWord(),
                                    {{MakeMove(7, 7, true), 0, kPosMoveFromVars, 0},
                                     {MakeMove(8, 1, true), 0, kPosMoveFromGames, 0},
                                     {MakeMove(1, 8, true), 0, kPosMoveFromVars, 0}}));
  form = files.Open(host);
  for (const TMoveWord m : path) ASSERT_EQ(form->PlayMove(m & kPointMask), 1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"b@4,4", "a@6,6", "T@3,2", "|", "c@7,7", "d@1,8"}));
  EXPECT_TRUE(IsTranspositionMark(form->Board().GetValueAt(P(3, 2))));
  EXPECT_EQ(DataOf(Cur()).SumStats, Stat(4)) << "3 here and 1 through the other order";

  // A click on the marked stone switches to the other order, just before that stone, under
  // the orientation and colours shown.
  form->ApplySymmetryCode(1);
  form->InvertColours();
  const TBoardPoint shown = form->Board().CallerToDisplay(P(3, 2));
  const std::uint32_t before = form->Board().DisplayValue(shown);
  form->BoardClick(P(3, 2));
  ASSERT_EQ(form->MoveNumber(), 2);
  EXPECT_EQ(DataOf(Cur()).Node.Index, 4u) << "B fd, W ce";
  EXPECT_EQ(DataOf(Cur()->ParentNode).Node.Index, 2u);
  EXPECT_TRUE(form->Inverted());
  const TBoardPoint next = form->Board().DisplayToCaller(shown);
  EXPECT_EQ(LabelText(form->Board().GetValueAt(next)), "a") << "the clicked stone is next";
  EXPECT_EQ(form->PlayMove(next), 1);
  EXPECT_EQ(form->Board().DisplayValue(shown) & 3, before & 3) << "the same stone again";
  EXPECT_EQ(DataOf(Cur()).Node.Index, 6u);
  // A stone without a mark does nothing.
  const int number = form->MoveNumber();
  form->BoardClick(form->Board().DisplayToCaller(form->Board().CallerToDisplay(P(2, 4))));
  EXPECT_EQ(form->MoveNumber(), number);
}

TEST_F(NetWindow, UserMoveAddedCommentedSavedReopenedAndRemoved) {
  Open("nety-user", test::TranspositionNet(), {{1, Stat(5)}, {2, Stat(3)}});
  // Comments 1-3 exist and 2 was deleted: a count would give 3 again and overwrite it.
  TStringSet kept;
  kept.SetText(1033, "other move's comment");
  for (std::uint32_t id : {1u, 2u, 3u}) files.Base.CommentBase().Write(id, &kept);
  files.Base.CommentBase().Delete(2);

  form->SetEditable(true);
  form->SetEditMode(TEditMode::emAddBlack);
  form->BoardClick(P(7, 7));
  ASSERT_EQ(Cur()->Kind, skUserMove);
  EXPECT_EQ(form->EditMode(), TEditMode::emAddBlack) << "the edit mode is kept";
  EXPECT_EQ(Listing(Cur()->ParentNode->Setup),
            (std::vector<std::string>{"a@3,2", "b@5,3", "|", "c@7,7"}));
  Cur()->CommentSet = std::make_unique<TStringSet>();
  Cur()->CommentSet->SetText(1033, "my own move");
  Cur()->Annotations[2] = 5;
  Cur()->Flags |= sfModified;
  form->Back(1);  // leaving the node saves it
  const TPosMoves stored = files.StoredMoves({});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Move, MakeMove(7, 7));
  EXPECT_EQ(stored[0].Flags, kPosMoveFromVars);
  EXPECT_EQ(stored[0].Annotation, 5 * 13);
  EXPECT_EQ(stored[0].Comment, 4u) << "one past the highest identifier";
  TStringSet three;
  files.Base.CommentBase().Read(3, three);
  EXPECT_EQ(three, kept);

  form.reset();
  ASSERT_TRUE(files.Base.Reopen());
  form = files.Open(host);
  auto letters = TNetyForm::Letters(Cur());
  ASSERT_EQ(letters.size(), 3u);
  EXPECT_TRUE(letters[2].UserMove);
  EXPECT_EQ(letters[2].Text, "c");
  EXPECT_EQ(letters[2].ColourIndex, kUserLetterColoured);
  ASSERT_NE(letters[2].Child, nullptr);
  ASSERT_NE(letters[2].Child->CommentSet, nullptr);
  EXPECT_EQ(letters[2].Child->CommentSet->GetText(1033), "my own move");
  EXPECT_EQ(letters[2].Child->Annotations[2], 5);

  // Edit mode 1 removes it from the board and the base at once.
  form->SetEditable(true);
  form->SetEditMode(TEditMode::emRemoveStone);
  form->BoardClick(P(7, 7));
  EXPECT_EQ(LabelText(form->Board().GetValueAt(P(7, 7))), "");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a@3,2", "b@5,3", "|"}));
  EXPECT_TRUE(files.StoredMoves({}).empty());
  TStringSet gone;
  files.Base.CommentBase().Read(4, gone);
  EXPECT_TRUE(gone.Empty());
}

TEST_F(NetWindow, AlternatingModesAddBothColoursWithATenukiBetween) {
  Open("nety-alternate", test::TranspositionNet(), {});
  form->SetEditable(true);
  form->SetEditMode(TEditMode::emAddBlackWhite);
  form->BoardClick(P(7, 7));
  EXPECT_EQ(form->EditMode(), TEditMode::emAddWhiteBlack);
  EXPECT_TRUE(NodeIsBlack(Cur()));
  form->BoardClick(P(6, 7));
  EXPECT_EQ(form->EditMode(), TEditMode::emAddBlackWhite);
  EXPECT_FALSE(NodeIsBlack(Cur()));
  form->SetEditMode(TEditMode::emAddWhiteBlack);  // White again after White: a tenuki first
  form->BoardClick(P(5, 7));
  EXPECT_FALSE(NodeIsBlack(Cur()));
  EXPECT_EQ(form->MoveNumber(), 4);
  form->SetEditMode(TEditMode::emAddBlack);
  const int number = form->MoveNumber();
  form->BoardClick(P(7, 7));  // occupied: ignored
  EXPECT_EQ(form->MoveNumber(), number);
  form->Back(0);
  EXPECT_EQ(files.StoredMoves({}).size(), 1u);
  EXPECT_EQ(files.StoredMoves({MakeMove(7, 7)}).size(), 1u);
}

TEST_F(NetWindow, TwoWindowsOnOnePositionNeitherCorruptsTheOther) {
  Open("nety-two", test::TranspositionNet(), {});
  test::TRecordingBoardHost otherHost;
  auto other = files.Open(otherHost);
  const auto addWithComment = [](TNetyForm& w, TBoardPoint p, const std::string& text) {
    w.SetEditable(true);
    w.SetEditMode(TEditMode::emAddBlack);
    w.BoardClick(p);
    w.Current()->CommentSet = std::make_unique<TStringSet>();
    w.Current()->CommentSet->SetText(1033, text);
    w.Current()->Flags |= sfModified;
    w.Back(1);
  };
  addWithComment(*form, P(7, 7), "first window");
  addWithComment(*other, P(8, 8), "second window");    // its tree never saw 7,7
  addWithComment(*other, P(7, 7), "second on seven");  // the same move: the last save wins
  const TPosMoves stored = files.StoredMoves({});
  ASSERT_EQ(stored.size(), 2u);
  std::map<TMoveWord, std::string> texts;
  for (const TPosMove& m : stored) {
    TStringSet s;
    files.Base.CommentBase().Read(m.Comment, s);
    texts[m.Move] = s.GetText(1033);
  }
  EXPECT_EQ(texts[MakeMove(8, 8)], "second window");
  EXPECT_EQ(texts[MakeMove(7, 7)], "second on seven");
  EXPECT_NE(stored[0].Comment, stored[1].Comment);
  // A window opened now shows both.
  test::TRecordingBoardHost thirdHost;
  EXPECT_EQ(TNetyForm::Letters(files.Open(thirdHost)->Current()).size(), 4u);
}

TEST_F(NetWindow, CommentOnANetMoveIsSavedAsTheUsersOwn) {
  Open("nety-netcomment", test::TranspositionNet(), {});
  ASSERT_EQ(form->PlayMove(P(3, 2)), 1);
  Cur()->CommentSet = std::make_unique<TStringSet>();
  Cur()->CommentSet->SetText(1033, "about dc");
  Cur()->Flags |= sfModified;
  form->Back(1);
  const TPosMoves stored = files.StoredMoves({});
  ASSERT_EQ(stored.size(), 1u) << "no user sibling: the node itself is saved";
  EXPECT_EQ(stored[0].Move, MakeMove(3, 2));
}

TEST_F(NetWindow, WithoutAPositionBaseNothingIsLoadedOrSaved) {
  Open("nety-nobase", test::TranspositionNet(), {}, false);
  form->SetEditable(true);
  form->SetEditMode(TEditMode::emAddBlack);
  form->BoardClick(P(7, 7));
  ASSERT_EQ(Cur()->Kind, skUserMove);
  form->Back(1);
  form->SetEditable(true);
  form->SetEditMode(TEditMode::emRemoveStone);
  form->BoardClick(P(7, 7));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a@3,2", "b@5,3", "|"}));
}

TEST_F(NetWindow, PositionSettingModeKeepsTheTreeAside) {
  Open("nety-setting", test::TranspositionNet(), {});
  ASSERT_EQ(form->PlayMove(P(3, 2)), 1);
  form->SetPositionSetting(true);
  EXPECT_EQ(Cur(), &form->Root());
  EXPECT_EQ(Cur()->FirstChild, nullptr);
  EXPECT_TRUE(form->Editable());
  form->SetEditMode(TEditMode::emAddWhite);
  form->BoardClick(P(5, 5));
  EXPECT_EQ(form->SetupStones[5 * 10 + 5], 2);
  EXPECT_EQ(ColourCode(form->Board().GetValueAt(P(5, 5))), kColourWhite);
  form->SetPositionSetting(false);
  EXPECT_EQ(form->MoveNumber(), 1);
  EXPECT_EQ(Cur()->Point, P(3, 2));
  EXPECT_EQ(ColourCode(form->Board().GetValueAt(P(5, 5))), kColourEmpty);
  form->SetPositionSetting(true);
  EXPECT_EQ(ColourCode(form->Board().GetValueAt(P(5, 5))), kColourWhite) << "set stones return";
  form->ClearModifiers();
  EXPECT_EQ(form->SetupStones[5 * 10 + 5], 0);
  // Destroyed in the mode: the net tree is released with the window (the sanitizer build
  // sees a leak otherwise).
}

TEST_F(NetWindow, DamagedNetShowsWhatCanBeRead) {
  test::TNetSpec shape = test::TranspositionNet();
  shape.Items[0].Record.SetChild(500);  // a link off the net
  shape.Items[1].Record.SetNext(2);     // a sibling list that loops
  shape.Items[4].Record.SetChild(5);    // a ring that never returns
  Open("nety-damaged", shape, {});
  EXPECT_NE(form->PlayMove(P(3, 2)), -1);
  form->Back(0);
  EXPECT_NE(form->PlayMove(P(5, 3)), -1);
  form->Forward(0);
  form->Back(0);
  form->KeyLetter('a');
  SUCCEED() << "no crash or hang";
}

TEST_F(NetWindow, DamagedUserMovesAreSkipped) {
  ASSERT_TRUE(files.Build("nety-badbase", test::TranspositionNet(), {}));
  const TRegionWord region = files.Net.Header().RegionWord();
  // At the root data that is no list of moves; after B dc a point off the region, a pass and
  // a comment number that names nothing.
  ASSERT_TRUE(files.Base.StorePosition(files.Position({}), region, {1, 2, 3}));
  ASSERT_TRUE(files.Base.StoreMoves(files.Position({MakeMove(3, 2)}), region,
                                    {{MakeMove(25, 3, true), 0, kPosMoveFromVars, 0},
                                     {kNoMove, 0, kPosMoveFromVars, 0},
                                     {MakeMove(6, 6, true), 250, kPosMoveFromVars, 0xFFFFFFF0}}));
  form = files.Open(host);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a@3,2", "b@5,3", "|"}));
  ASSERT_EQ(form->PlayMove(P(3, 2)), 1);
  const auto letters = TNetyForm::Letters(Cur());
  ASSERT_EQ(letters.size(), 2u) << "W ce of the net and the one readable user move";
  EXPECT_EQ(letters[1].Point, P(6, 6));
  EXPECT_EQ(letters[1].Child->CommentSet, nullptr);
  EXPECT_EQ(letters[1].Child->Annotations[2], 0) << "an annotation byte past the pairs means none";
}

TEST_F(NetWindow, SavesTheLineAsSgf) {
  Open("nety-sgf", test::TranspositionNet(), {});
  form->PlayMove(P(3, 2));
  const std::string path = files.Folder + "/line.sgf";
  ASSERT_TRUE(form->SaveToFile(path));
  EXPECT_EQ(form->FileName(), path);
  const test::TBytes bytes = test::ReadFileBytes(path);
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(";B[dc]"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The invariant: under every orientation and inversion, the statistics of each letter are those
// of the node its click reaches, and the stone lands where the letter was shown.

class SampleNet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = test::TempPath("nety-sample");
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
    std::vector<std::string> missing;
    TBuildOptions options;
    options.MinGames = 1;
    TBuildSummary summary;
    built_ = BuildDatabase(CollectInputFiles({test::SourceDir() + "/data/sample/games"}, missing),
                           home_, options, summary);
  }
  static inline std::string home_;
  static inline bool built_ = false;
};

// Walks the window's net down to maxDepth and checks every letter at every node reached.
void CheckEveryOrientation(TNetyForm& form, TSubNety& net, int maxDepth, int& nodes, int& checked) {
  form.SetSymmetricLetters(true);
  TBoard& board = form.Board();

  const auto orient = [&](int symmetry, bool inverted) {
    const auto now = static_cast<TSymmetry>(board.Symmetry());
    if (now != symmetry)
      form.ApplySymmetryCode(RelativeSymmetry(now, static_cast<TSymmetry>(symmetry)));
    if (form.Inverted() != inverted) form.InvertColours();
  };
  // Every letter shown on the board, clicked where it is shown.
  const auto checkLetters = [&]() {
    TSequence* node = form.Current();
    std::map<std::string, const TSequence*> byText;
    for (const TNetyLetter& l : TNetyForm::Letters(node))
      if (!l.Text.empty() && l.Child != nullptr) byText[l.Text] = l.Child;
    for (int symmetry = 0; symmetry < 8; ++symmetry)
      for (const bool inverted : {false, true}) {
        orient(symmetry, inverted);
        for (int dx = 0; dx < 19; ++dx)
          for (int dy = 0; dy < 19; ++dy) {
            const TBoardPoint display = MakeBoardPoint(dx, dy);
            const std::uint32_t value = board.DisplayValue(display);
            const std::string text = LabelText(value);
            if (!(value & kModifierMarkBit) || text.empty() || !byText.count(text)) continue;
            const TSequence* letter = byText[text];
            const TPoint centre = board.PointCentre(display);
            board.MouseUp(mbLeft, centre.x, centre.y);
            ASSERT_EQ(form.Current()->ParentNode, node) << text;
            const TSequence* reached = form.Current();
            EXPECT_EQ(reached, letter) << text;
            if (letter->Data != nullptr && reached->Data != nullptr) {
              EXPECT_EQ(DataOf(reached).Stats, DataOf(letter).Stats) << text;
              EXPECT_EQ(DataOf(reached).SumStats, DataOf(letter).SumStats) << text;
            }
            if (symmetry == 0 && !inverted && reached->Data != nullptr) {
              // The net's own path to the record reaches the position shown, up to a
              // symmetry: the window's turned frames agree with the net's.
              APoint path;
              TSymmetry code = 0;
              ASSERT_TRUE(net.PathToRecord(DataOf(reached).Node.Index, path, code));
              const TRegionWord region = board.Region();
              const int w = RegionWidth(region), h = RegionHeight(region);
              TMatrix netPosition(static_cast<std::size_t>(w * h), kCellEmpty);
              for (const std::uint16_t m : path)
                PlaceStone(netPosition, RegionKind(region), w,
                           (m & kWhiteBit) ? kCellWhite : kCellBlack, MoveY(m), MoveX(m), h);
              const TMatrix shownPosition = PositionAt(reached, region);
              bool same = false;
              for (TSymmetry s = 0; s < 8 && !same; ++s) {
                TMatrix turned = netPosition;
                TransformMatrix(turned, s, w, h);
                same = turned == shownPosition;
              }
              EXPECT_TRUE(same) << "record " << DataOf(reached).Node.Index;
            }
            const bool black = NodeIsBlack(reached) != form.Inverted();
            EXPECT_EQ(ColourCode(board.DisplayValue(display)), black ? kColourBlack : kColourWhite)
                << "the stone stands where the letter was";
            form.Back(1);
            orient(symmetry, inverted);
            ++checked;
          }
      }
    orient(0, false);
  };
  std::function<void(int)> walk = [&](int depth) {
    ++nodes;
    checkLetters();
    if (depth == maxDepth) return;
    std::vector<TBoardPoint> points;
    for (const TNetyLetter& l : TNetyForm::Letters(form.Current()))
      if (!l.Text.empty() && !l.UserMove) points.push_back(l.Point);
    for (const TBoardPoint p : points) {
      if (form.PlayMove(p) != 1) continue;
      walk(depth + 1);
      form.Back(1);
    }
  };
  walk(0);
}

TEST_F(SampleNet, LettersMatchTheirNodesUnderEveryOrientation) {
  ASSERT_TRUE(built_);
  TBaseHolder holder;
  holder.SetReadOnly(true);
  holder.ApplyStartDirs(DefaultHolderDirs(home_));
  ASSERT_NE(holder.JosekiNet(), nullptr);
  ASSERT_TRUE(holder.JosekiNet()->Rewind());
  test::TRecordingBoardHost host;
  TNullGraphics graphics;
  TNetyForm form(host, graphics, holder.JosekiNet(), holder.PositionBase());
  form.Initialize();
  int nodes = 0, checked = 0;
  CheckEveryOrientation(form, *holder.JosekiNet(), 4, nodes, checked);
  std::cout << "nodes " << nodes << ", letters clicked " << checked << "\n";
  EXPECT_GT(nodes, 10);
  EXPECT_GT(checked, 200);
}

// A candidate turned into the canonical octant keeps its children in its frame:
//   1 B dc, 2 B ce (turned to ec), 3 W cf under ce (shown as fc), 4 B cc under 3.
TEST_F(NetWindow, TurnedCandidatesKeepTheirChildrenInFrame) {
  test::TNetSpec shape;
  shape.Width = shape.Height = 10;
  shape.Items = {Node(1, 0, 2, 0, MakeMove(3, 2)), Node(2, 0, 0, 3, MakeMove(2, 4)),
                 Node(3, 2, 0, 4, MakeMove(2, 5, true)), Node(4, 3, 0, 0, MakeMove(2, 2))};
  Open("nety-turned", shape, {{1, Stat(2)}, {2, Stat(3)}, {3, Stat(1)}, {4, Stat(1)}});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"b@3,2", "a@4,2", "|"}));
  ASSERT_EQ(form->PlayMove(P(4, 2)), 1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a@5,2", "|"}));
  int nodes = 0, checked = 0;
  form->Back(0);
  CheckEveryOrientation(*form, files.Sub, 4, nodes, checked);
  EXPECT_EQ(nodes, 5);
}

}  // namespace
}  // namespace kessaro
