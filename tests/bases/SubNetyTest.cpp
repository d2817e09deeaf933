/*
 * Tests for the sub-net view, which turns a net file into a tree of sequence nodes. Each fixture
 * writes a net, a sub-net built from it and, where needed, a statistic or variations base to temp
 * paths. It opens them and attaches the sub-net to the net, sub base and statistic, then expands a
 * root node level by level. Calls must come in that order: Open, then Attach, then ExpandRoot on a
 * root whose Kind is skNetRoot, then ExpandNode on children made by an earlier expansion. Checks
 * cover child moves, kinds, statistics, symmetry, repeat flags, paths, game tails and the error
 * bits read through TakeErrors.
 */
#include "bases/SubNety.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bases/FakeSources.h"
#include "bases/HolderFixture.h"
#include "bases/VarsBase.h"
#include "records/BoardFormFunc.h"
#include "support/ByteFixtures.h"

namespace kessaro {
namespace {

using test::Node;
using test::Stat;

// Follows FirstChild and then the NextSibling chain, so children come back in tree order; a node
// without children gives an empty vector.
std::vector<TSequence*> Children(TSequence* node) {
  std::vector<TSequence*> out;
  for (TSequence* c = node->FirstChild; c != nullptr; c = c->NextSibling) out.push_back(c);
  return out;
}

// Only valid on nodes made by expansion, whose Data holds a TNetNodeData; the root's Data holds a
// TNetRootData instead.
std::uint32_t IndexOf(const TSequence* node) {
  return static_cast<const TNetNodeData*>(node->Data)->Node.Index;
}

const TNetNodeData& DataOf(const TSequence* node) {
  return *static_cast<const TNetNodeData*>(node->Data);
}

// A black stone keeps its plain point and any other stone gets kWhiteBit added, so the result
// compares directly with MakeMove values.
TMoveWord ColouredMove(const TSequence* node) {
  return static_cast<TMoveWord>(node->Point | ((node->Flags & sfBlack) ? 0 : kWhiteBit));
}

class SubNetyTest : public ::testing::Test {
 protected:
  // Builds in dependency order: the sub-net is written from the opened net, and the statistic gets
  // the sub-net's identity as its owner. Attach rejects a statistic with a different owner.
  void Build(const test::TNetSpec& shape, test::TSubNetSpec subSpec,
             const std::map<std::uint32_t, StatRecord>& stats) {
    netPath_ = test::TempPath("ring.net");
    test::WriteNet(netPath_, shape);
    ASSERT_TRUE(net_.Open(netPath_));
    subBase_.Bind(nullptr, nullptr, nullptr);
    const std::string subPath = test::TempPath("ring.sns");
    const std::uint32_t identity = test::WriteSubNet(subPath, net_, subBase_, subSpec);
    ASSERT_NE(identity, 0u);
    const std::string statPath = test::TempPath("ring.stc");
    test::WriteStats(statPath, identity, stats);
    stats_.Open(statPath);
    // Mapped access is used here; the statistic tests run mapped and unmapped alike.
    stats_.SetMapped(true);
    ASSERT_TRUE(stats_.Active());
    ASSERT_TRUE(sub_.Open(subPath));
    ASSERT_TRUE(sub_.Attach(&subBase_, &net_, &stats_));
    // The root has no parent and must be marked skNetRoot before ExpandRoot accepts it.
    root_ = NewNodeUnder(nullptr);
    root_->Kind = skNetRoot;
  }
  // Releases the root with every node that expansions hung below it; root_ stays null if Build
  // stopped before creating it.
  void TearDown() override {
    if (root_ != nullptr) ReleaseTree(root_);
  }

  std::string netPath_;
  TNetyFile net_;
  TSubBase subBase_;
  TStatistic stats_;
  TSubNety sub_;
  TSequence* root_ = nullptr;
};

TEST_F(SubNetyTest, WithoutSelectionEveryRecordShowsTurnedWithStatsAndRepeats) {
  // The root counts at least what any record counts: records are read for use only so.
  Build(test::RingNet(), {},
        {{0, Stat(9, 1)}, {3, Stat(2, 1, 5)}, {4, Stat(3, 0, 7)}, {6, Stat(1)}});
  // ExpandRoot puts record 0's statistic into the root's TNetRootData; records 3, 4 and 6 reach
  // nodes only on later expansion.
  sub_.ExpandRoot(root_);
  EXPECT_EQ(static_cast<TNetRootData*>(root_->Data)->Stats, Stat(9, 1));
  auto level1 = Children(root_);
  ASSERT_EQ(level1.size(), 2u);
  EXPECT_EQ(ColouredMove(level1[0]), MakeMove(2, 2));
  EXPECT_EQ(ColouredMove(level1[1]), MakeMove(3, 2));

  sub_.ExpandNode(level1[0]);
  auto level2 = Children(level1[0]);
  ASSERT_EQ(level2.size(), 1u);
  // Node 1 turns its children by swapping x and y.
  EXPECT_EQ(ColouredMove(level2[0]), MakeMove(3, 2, true));
  // Stats is the node's own record 3. SumStats merges it with record 4: the first two figures add
  // (2+3, 1+0), while the third becomes 7, not 5+7.
  EXPECT_EQ(DataOf(level2[0]).Stats, Stat(2, 1, 5));
  StatRecord sum = Stat(5, 1, 7);  // 3 and 4 reach the same position
  EXPECT_EQ(DataOf(level2[0]).SumStats, sum);

  sub_.ExpandNode(level2[0]);
  auto level3 = Children(level2[0]);
  // Both ring members 3 and 4 lead to the same three children, so they are listed once under the
  // expanded member.
  ASSERT_EQ(level3.size(), 3u);  // the ring's shared children 6, 7, 8
  EXPECT_EQ(IndexOf(level3[0]), 6u);
  EXPECT_EQ(ColouredMove(level3[1]), MakeMove(4, 5));  // (5, 4) turned
  EXPECT_EQ(level3[0]->Kind, skNetNode);
  EXPECT_EQ(level3[2]->Kind, skNetGameNode);
  EXPECT_EQ(level3[0]->Annotations[2], 2);
  EXPECT_EQ(level3[0]->Annotations[3], 1);
  // The path runs through node 1, whose turn (symmetry 1) carries down to its grandchildren.
  EXPECT_EQ(sub_.CombinedSymmetry(level3[0]), 1);

  sub_.ExpandNode(level3[0]);
  auto level4 = Children(level3[0]);
  ASSERT_EQ(level4.size(), 1u);
  // The repeat flag marks the child found below node 6, not node 6 itself.
  EXPECT_TRUE(level4[0]->Flags & sfRepeat);
  EXPECT_FALSE(level3[0]->Flags & sfRepeat);
  EXPECT_EQ(sub_.TakeErrors(), 0u);

  // Only the children of level3[0] go; level3[0] and its two siblings stay under level2[0].
  sub_.CollapseSiblings(level3[0]);
  EXPECT_EQ(level3[0]->FirstChild, nullptr);
  EXPECT_EQ(Children(level2[0]).size(), 3u);
}

TEST_F(SubNetyTest, SelectionHidesSiblingsAndAddressesStatsAndGameEndsByRank) {
  test::TSubNetSpec shape;
  shape.UseSelection = true;
  shape.Selected = {1, 2, 3, 4, 6, 8, 10};  // ranks 1-7; 7 is left out
  shape.GameEndRanks = {5};                 // node 6
  // With a selection, statistic records are keyed by rank, not by record index. Rank 5 is node 6,
  // which gets Stat(4), and rank 6 is node 8, which gets Stat(6).
  Build(test::RingNet(), shape, {{0, Stat(9)}, {5, Stat(4)}, {6, Stat(6)}, {7, Stat(8)}});
  EXPECT_EQ(sub_.SelectedCount(), 7u);
  sub_.ExpandRoot(root_);
  TSequence* n1 = root_->FirstChild;
  sub_.ExpandNode(n1);
  sub_.ExpandNode(n1->FirstChild);
  auto shared = Children(n1->FirstChild);
  // Node 7 is not selected, so only 6 and 8 remain of the three shared children.
  ASSERT_EQ(shared.size(), 2u);
  EXPECT_EQ(IndexOf(shared[0]), 6u);
  EXPECT_EQ(IndexOf(shared[1]), 8u);
  EXPECT_EQ(shared[0]->Kind, skNetGameNode);
  EXPECT_EQ(DataOf(shared[0]).Stats, Stat(4));
  EXPECT_EQ(DataOf(shared[1]).Stats, Stat(6));
  EXPECT_EQ(sub_.TakeErrors(), 0u);
}

TEST_F(SubNetyTest, PathToRecordFollowsParentsAndRingsIntoTheSelection) {
  Build(test::RingNet(), {}, {});
  APoint moves;
  // Starts at 99 so the test shows PathToRecord writes the code.
  TSymmetry code = 99;
  ASSERT_TRUE(sub_.PathToRecord(6, moves, code));
  // The path goes through node 2, which is not turned, so the moves are as stored and the code is
  // 0.
  EXPECT_EQ(moves, (APoint{MakeMove(3, 2), MakeMove(2, 2, true), MakeMove(4, 4)}));
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(sub_.PathToRecord(5, moves, code));  // a junction is no node of a path
  // A failed lookup leaves the move list empty, not partly filled.
  EXPECT_TRUE(moves.empty());
}

TEST_F(SubNetyTest, PathToRecordSwitchesToARingMemberWithASelectedParent) {
  test::TSubNetSpec shape;
  shape.UseSelection = true;
  shape.Selected = {1, 3, 4, 6, 7, 8, 10};  // not 2: node 4 is reached through 3
  Build(test::RingNet(), shape, {});
  APoint moves;
  TSymmetry code = 0;
  ASSERT_TRUE(sub_.PathToRecord(6, moves, code));
  // With 2 unselected the walk switches to ring member 3 under node 1. The moves after node 1 are
  // therefore turned, and code 1 reports the swap.
  EXPECT_EQ(moves, (APoint{MakeMove(2, 2), MakeMove(3, 2, true), MakeMove(4, 4)}));
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(sub_.PathToRecord(2, moves, code));
}

TEST_F(SubNetyTest, TranspositionFamilyListsRingMovesOnce) {
  Build(test::RingNet(), {}, {});
  sub_.ExpandRoot(root_);
  sub_.ExpandNode(root_->FirstChild);
  ANetyMoves family;
  sub_.TranspositionFamily(root_->FirstChild->FirstChild, family);
  ASSERT_EQ(family.size(), 2u);
  // Ring members 3 and 4 each appear once, in index order.
  EXPECT_EQ(family[0].Index, 3u);
  EXPECT_EQ(family[1].Index, 4u);
}

TEST_F(SubNetyTest, HostileLinksEndEveryWalk) {
  test::TNetSpec shape;
  shape.Items = {
      Node(1, 0, 2, 3, MakeMove(1, 1)),
      Node(2, 0, 1, 0, MakeMove(2, 1)),                // sibling list cycles back to 1
      Node(3, 4, 0, 4, MakeMove(1, 2, true), nfLink),  // a ring without a junction
      Node(4, 3, 0, 3, MakeMove(2, 2, true), nfLink),  // parents 3 and 4 cycle
  };
  Build(shape, {}, {});
  sub_.ExpandRoot(root_);
  // The cycling sibling list must end the walk; the bound only checks that expansion stops.
  EXPECT_LE(Children(root_).size(), 5u);
  sub_.ExpandNode(root_->FirstChild);
  // A ring without a junction yields no children and sets ErrBrokenLink; the bit is tested alone
  // since other error bits may be set too.
  EXPECT_EQ(root_->FirstChild->FirstChild, nullptr);
  EXPECT_TRUE(sub_.TakeErrors() & ErrBrokenLink);
  APoint moves;
  TSymmetry code;
  // The parent cycle between 3 and 4 makes the path search fail rather than loop.
  EXPECT_FALSE(sub_.PathToRecord(4, moves, code));
}

TEST_F(SubNetyTest, RewindDropsStaleErrorsAndReloadsTheSelection) {
  test::TSubNetSpec shape;
  shape.UseSelection = true;
  shape.Selected = {1, 2, 3, 4, 6, 8, 10};
  Build(test::RingNet(), shape, {});
  sub_.ExpandRoot(root_);
  const auto before = Children(root_).size();
  NetRecord stale;
  // Reading record 0 sets an error bit in the net; Rewind drops it, so the sub-net reports none
  // afterwards.
  net_.ReadNode(0, stale);  // record 0 is no node: a stale error bit
  ASSERT_TRUE(sub_.Rewind());
  EXPECT_NE(sub_.Selection(), nullptr);
  EXPECT_EQ(sub_.TakeErrors(), 0u);
  // Kind is set again before the second expansion, as Build does. The child count must match the
  // count before Rewind, which shows the selection was reloaded.
  ClearRoot(root_);
  root_->Kind = skNetRoot;
  sub_.ExpandRoot(root_);
  EXPECT_EQ(Children(root_).size(), before);
  // Rewind needs an open sub-net.
  EXPECT_FALSE(TSubNety().Rewind()) << "not open";
}

TEST(SubNety, AttachChecksEveryIdentity) {
  const std::string netPath = test::TempPath("a.net");
  test::WriteNet(netPath, test::RingNet());
  test::TNetSpec otherSpec = test::RingNet();
  // A different description gives the second net a different identity, which Attach must reject.
  otherSpec.Description = "other";
  const std::string otherPath = test::TempPath("b.net");
  test::WriteNet(otherPath, otherSpec);
  TNetyFile net, other;
  ASSERT_TRUE(net.Open(netPath));
  ASSERT_TRUE(other.Open(otherPath));
  TSubBase subBase, otherBase;
  subBase.Bind(nullptr, nullptr, nullptr);
  test::TFakeVarsSource vars(3, 4);
  // Binding a vars source changes the sub base's identity, so this base must not match the sub-net
  // either.
  otherBase.Bind(nullptr, nullptr, &vars);
  const std::string subPath = test::TempPath("a.sns");
  test::TSubNetSpec shape;
  shape.UseSelection = true;
  shape.Selected = {1, 2};
  const std::uint32_t identity = test::WriteSubNet(subPath, net, subBase, shape);
  const std::string statPath = test::TempPath("a.stc");
  test::WriteStats(statPath, identity + 1, {});
  TStatistic wrongOwner;
  wrongOwner.Open(statPath);

  TSubNety sub;
  ASSERT_TRUE(sub.Open(subPath));
  EXPECT_FALSE(sub.Attach(&subBase, &other, nullptr));
  EXPECT_FALSE(sub.Attach(&otherBase, &net, nullptr));
  EXPECT_FALSE(sub.Attach(&subBase, &net, &wrongOwner));
  // No statistic at all is accepted; only a statistic with the wrong owner fails.
  EXPECT_TRUE(sub.Attach(&subBase, &net, nullptr));
  EXPECT_TRUE(sub.LoadBitFields());
  EXPECT_EQ(sub.SelectionOffset(), 1610u);
  EXPECT_EQ(sub.MenuPath(), "Joseki\\Corner");
  EXPECT_EQ(sub.TotalMoves(), 55);
  sub.ReleaseBitFields();
  // ReleaseBitFields drops the loaded selection.
  EXPECT_EQ(sub.Selection(), nullptr);

  // A damaged selection field closes the sub-net when it is loaded.
  test::FlipByte(subPath, 4 + 1610, 0x02);
  // The flipped byte lies inside the selection field, so Open and Attach still pass and only
  // LoadBitFields notices the damage and closes the sub-net.
  TSubNety damaged;
  ASSERT_TRUE(damaged.Open(subPath));
  ASSERT_TRUE(damaged.Attach(&subBase, &net, nullptr));
  EXPECT_FALSE(damaged.LoadBitFields());
  EXPECT_FALSE(damaged.Active());
  EXPECT_TRUE(damaged.TakeErrors() & ErrCorrupt);
}

}  // namespace
}  // namespace kessaro

namespace kessaro {
namespace {

// Game tails: a corner net over a variations base whose variation 1 continues the games.
class GameTailTest : public ::testing::Test {
 protected:
  // The writer sits in its own scope, so it is closed before vars_ opens the same base for
  // reading; an open writer shuts out other users of a file.
  void Build(const test::TNetSpec& shape, const TVarMoves& moves, test::TSubNetSpec subSpec = {}) {
    const std::string base = test::TempPath("TailVars");
    for (const char* ext : {".vpb", ".vim", ".vdm"}) test::TempPath(std::string("TailVars") + ext);
    {
      TVarsBase writer;
      writer.SetReadOnly(false);
      ASSERT_TRUE(writer.Open(base));
      // The first appended variation gets number 1, the variation that the game references name.
      ASSERT_EQ(writer.AppendVariation(TMatrix(361, 0), MakeRegion(rkWholeBoard, 19, 19), moves),
                1u);
    }
    ASSERT_TRUE(vars_.Open(base));
    const std::string netPath = test::TempPath("tail.net");
    test::WriteNet(netPath, shape);
    ASSERT_TRUE(net_.Open(netPath));
    subBase_.Bind(nullptr, nullptr, &vars_);
    const std::string subPath = test::TempPath("tail.sns");
    ASSERT_NE(test::WriteSubNet(subPath, net_, subBase_, subSpec), 0u);
    ASSERT_TRUE(sub_.Open(subPath));
    ASSERT_TRUE(sub_.Attach(&subBase_, &net_, nullptr));
    // Without a vars base the sub-net has no moves to show below game nodes.
    sub_.SetVarsBase(&vars_);
    root_ = NewNodeUnder(nullptr);
    root_->Kind = skNetRoot;
    sub_.ExpandRoot(root_);
  }
  void TearDown() override {
    if (root_ != nullptr) ReleaseTree(root_);
  }
  // Walks only FirstChild links, expecting each step to be a single game move without siblings,
  // and collects the coloured moves.
  static std::vector<TMoveWord> Tail(TSequence* node) {
    std::vector<TMoveWord> out;
    for (TSequence* n = node->FirstChild; n != nullptr; n = n->FirstChild) {
      EXPECT_EQ(n->Kind, skGameMove);
      EXPECT_EQ(n->NextSibling, nullptr);
      out.push_back(ColouredMove(n));
    }
    return out;
  }

  TVarsBase vars_;
  TNetyFile net_;
  TSubBase subBase_;
  TSubNety sub_;
  TSequence* root_ = nullptr;
};

TEST_F(GameTailTest, TailSkipsMovesOutsideTheRegionAndOnMaskedCells) {
  test::TNetSpec shape = test::RingNet();
  shape.Start = TMatrix(49, 0);
  shape.Start[6 + 6 * 7] = kCellOutside;
  shape.Items[8] = test::GameRef(9, {.GameId = kVarGameIdFirst + 1, .ContIndex = 2});
  Build(shape, {{MakeMove(3, 2), 0},
                {MakeMove(2, 2, true), 0},
                {MakeMove(4, 3), 4},
                {MakeMove(15, 15, true), 0},  // outside the region
                {MakeMove(6, 6), 0},          // a masked cell
                {MakeMove(5, 4, true), 0}});
  // Through 2 and 4 the path is not turned; through 1 and 3 it swaps x and y.
  TSequence* n2 = root_->FirstChild->NextSibling;
  sub_.ExpandNode(n2);
  sub_.ExpandNode(n2->FirstChild);
  TSequence* games = n2->FirstChild->FirstChild->NextSibling->NextSibling;
  ASSERT_EQ(games->Kind, skNetGameNode);
  sub_.ExpandNode(games);
  // ContIndex 2 starts the tail at (4, 3). (15, 15) lies outside the 7 by 7 board and (6, 6) is
  // masked, so both are dropped. Annotation 3 carries the 4 stored with (4, 3).
  EXPECT_EQ(Tail(games), (std::vector<TMoveWord>{MakeMove(4, 3), MakeMove(5, 4, true)}));
  EXPECT_EQ(games->FirstChild->Annotations[2], 0);
  EXPECT_EQ(games->FirstChild->Annotations[3], 4);
  // Expanding a game node records that game's number in the root data.
  EXPECT_EQ(static_cast<TNetRootData*>(root_->Data)->GameRecord.GameNo,
            static_cast<std::int32_t>(kVarGameIdFirst + 1));

  TSequence* n1 = root_->FirstChild;
  sub_.ExpandNode(n1);
  sub_.ExpandNode(n1->FirstChild);
  TSequence* turned = n1->FirstChild->FirstChild->NextSibling->NextSibling;
  sub_.ExpandNode(turned);
  // Reached through node 1, the same tail comes out with x and y swapped.
  EXPECT_EQ(Tail(turned), (std::vector<TMoveWord>{MakeMove(3, 4), MakeMove(4, 5, true)}));
  EXPECT_EQ(sub_.TakeErrors(), 0u);
}

TEST_F(GameTailTest, GameEndAboveASingleLineStepsBackOverTheLine) {
  test::TNetSpec shape;
  shape.Items = {Node(1, 0, 0, 2, MakeMove(1, 1)), Node(2, 1, 0, 3, MakeMove(2, 2, true)),
                 Node(3, 2, 0, 4, MakeMove(3, 3), nfHasGames),
                 test::GameRef(4, {.GameId = kVarGameIdFirst + 1, .ContIndex = 3})};
  test::TSubNetSpec sub;
  sub.UseSelection = true;
  sub.Selected = {1, 2, 3, 4};
  sub.GameEndRanks = {1};
  Build(shape,
        {{MakeMove(1, 1), 0},
         {MakeMove(2, 2, true), 0},
         {MakeMove(3, 3), 0},
         {MakeMove(4, 4, true), 0},
         {MakeMove(5, 5), 0}},
        sub);
  TSequence* n1 = root_->FirstChild;
  ASSERT_EQ(n1->Kind, skNetGameNode);
  sub_.ExpandNode(n1);
  // Node 1 is a game end two single-child steps above node 3, so the tail starts two moves before
  // ContIndex 3, at index 1, and runs to the end.
  EXPECT_EQ(Tail(n1), (std::vector<TMoveWord>{MakeMove(2, 2, true), MakeMove(3, 3),
                                              MakeMove(4, 4, true), MakeMove(5, 5)}));
}

TEST_F(GameTailTest, SearchFindsWhereTheGameReachesTheStartPosition) {
  test::TNetSpec shape;
  shape.Start = TMatrix(49, 0);
  shape.Start[1 + 1 * 7] = kCellBlack;
  shape.Items = {Node(1, 0, 0, 2, MakeMove(2, 2, true), nfHasGames),
                 test::GameRef(2, {.GameId = kVarGameIdFirst + 1, .ContIndex = -2, .ContLast = 3})};
  Build(shape, {{MakeMove(1, 1), 0},
                {MakeMove(2, 2, true), 0},
                {MakeMove(3, 2), 0},
                {MakeMove(3, 3, true), 0},
                {MakeMove(4, 4), 0}});  // beyond ContLast
  sub_.ExpandNode(root_->FirstChild);
  // A negative ContIndex makes the reader search for the position equal to Start, with black on
  // (1, 1) after move 0. The tail starts at index 1 and ends at ContLast 3, so (4, 4) is left out.
  EXPECT_EQ(Tail(root_->FirstChild),
            (std::vector<TMoveWord>{MakeMove(2, 2, true), MakeMove(3, 2), MakeMove(3, 3, true)}));
}

TEST_F(GameTailTest, GamesOfARingMemberAreFoundThroughAnAlternateJunction) {
  test::TNetSpec shape;
  shape.Items = {Node(1, 0, 0, 2, MakeMove(3, 2), nfLink | nfViaJunction | nfHasGames),
                 test::Junction(2, 1, 0, 3), test::Junction(3, 4, 0),
                 test::GameRef(4, {.GameId = kVarGameIdFirst + 1, .ContIndex = 1})};
  Build(shape, {{MakeMove(3, 2), 0}, {MakeMove(4, 4, true), 0}});
  TSequence* n1 = root_->FirstChild;
  ASSERT_EQ(n1->Kind, skNetGameNode);
  sub_.ExpandNode(n1);
  // The game reference is found along junctions 2 and 3; ContIndex 1 starts the tail at (4, 4).
  EXPECT_EQ(Tail(n1), (std::vector<TMoveWord>{MakeMove(4, 4, true)}));
  EXPECT_EQ(sub_.TakeErrors(), 0u);
}

TEST_F(GameTailTest, MissingOrForkedContinuationsYieldNothing) {
  test::TNetSpec shape;
  shape.Items = {Node(1, 0, 2, 0, MakeMove(1, 1), nfHasGames),  // names no game reference
                 Node(2, 0, 0, 3, MakeMove(2, 1), 0), Node(3, 2, 4, 0, MakeMove(3, 1, true)),
                 Node(4, 2, 0, 0, MakeMove(4, 1, true))};
  test::TSubNetSpec sub;
  sub.UseSelection = true;
  sub.Selected = {1, 2, 3, 4};
  sub.GameEndRanks = {2};  // node 2 forks below
  Build(shape, {{MakeMove(1, 1), 0}}, sub);
  // Both cases give no tail: node 1 has nfHasGames but no game reference below, and game end node
  // 2 forks into 3 and 4.
  for (TSequence* n = root_->FirstChild; n != nullptr; n = n->NextSibling) {
    ASSERT_EQ(n->Kind, skNetGameNode);
    sub_.ExpandNode(n);
    EXPECT_EQ(n->FirstChild, nullptr);
  }
}

}  // namespace
}  // namespace kessaro
