/*
 * Tests the move tree helpers. Nodes are made, linked under parents as first child and next
 * sibling, released singly, as a child or as a whole tree, and copied whole or along one path.
 * `Tree` owns a root that is released when it leaves scope, and `ChildPoints` reads a node's
 * children in order while checking that each one points back to its parent. Further tests cover
 * the packing of a move word and an annotation byte into a node, the replay of moves and setup
 * into a position, and the loading of a game's move list with its fixed moves. The last tests run
 * a million-node chain and build and release trees across threads.
 */
#include "records/BoardFormFunc.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "board/Diagram.h"
#include "records/GameFunc.h"

namespace kessaro {
namespace {

// Children of a node as a list of their points, for comparing shapes.
std::vector<TMoveWord> ChildPoints(const TSequence* n) {
  // The walk follows `FirstChild` then `NextSibling`, and every child must name `n` as its
  // `ParentNode`.
  std::vector<TMoveWord> out;
  for (const TSequence* c = n->FirstChild; c; c = c->NextSibling) {
    EXPECT_EQ(c->ParentNode, n);
    out.push_back(c->Point);
  }
  return out;
}

// Tests that release nodes themselves release only nodes below the root, which the destructor then
// frees with whatever remains beneath it.
struct Tree {
  TSequence* root = NewNodeUnder(nullptr);
  ~Tree() { ReleaseTree(root); }
};

TEST(MoveTree, NewNodeUnderAParentWithChildrenGoesBetween) {
  Tree t;
  AddMove(t.root, MakeMove(3, 3), 0, skPlain, nullptr);
  AddMoveAfter(t.root->FirstChild, MakeMove(4, 4, true), 0, skPlain, nullptr);
  // The new node becomes the root's only child and takes over both earlier children. `ChildPoints`
  // compares points only, so the colour flag given to (4,4) is not part of `Point`.
  TSequence* middle = NewNodeUnder(t.root);
  EXPECT_EQ(ChildPoints(t.root), std::vector<TMoveWord>{kNoMove});
  EXPECT_EQ(ChildPoints(middle), (std::vector<TMoveWord>{MakeMove(3, 3), MakeMove(4, 4)}));
  EXPECT_EQ(middle->MoveNumber, kNoMoveNumber);
  EXPECT_EQ(middle->SymmetryDirty, 1);
}

TEST(MoveTree, AddMoveSplitsTheMoveWord) {
  Tree t;
  // The third argument packs two annotations as move * 13 + position. Here 2 * 13 + 7 = 33 gives
  // `Annotations[2]` = 2 and `Annotations[3]` = 7, and the two flags in the word become
  // `Annotations[0]` and `Annotations[1]`.
  const TMoveWord word = static_cast<TMoveWord>(MakeMove(2, 5) | kLadderFlag | kTenukiFlag);
  TSequence* black = AddMove(t.root, word, 2 * 13 + 7, skPlain, nullptr);
  EXPECT_EQ(black->Point, MakeMove(2, 5));
  EXPECT_EQ(black->Annotations, (std::array<std::uint8_t, 4>{1, 1, 2, 7}));
  EXPECT_TRUE(black->Flags & sfBlack);
  // A move made with the third argument true is white. `AddMoveAfter` links it as the next sibling
  // under the same parent.
  TSequence* white = AddMoveAfter(black, MakeMove(6, 6, true), 0, skPlain, nullptr);
  EXPECT_FALSE(white->Flags & sfBlack);
  EXPECT_EQ(white->ParentNode, t.root);
  EXPECT_EQ(black->NextSibling, white);
}

TEST(MoveTree, ReleaseNodeLetsItsChildrenTakeItsPlace) {
  for (bool first : {true, false}) {
    Tree t;
    TSequence* a = AddMove(t.root, MakeMove(1, 1), 0, skPlain, nullptr);
    // In the first pass the released node is the only child, so its two children replace it
    // outright. In the second pass it follows (1,1), and its children are spliced in at its place,
    // giving (1,1), (5,5), (6,6).
    TSequence* target = first ? a : AddMoveAfter(a, MakeMove(2, 2), 0, skPlain, nullptr);
    AddMove(target, MakeMove(5, 5), 0, skPlain, nullptr);
    AddMoveAfter(target->FirstChild, MakeMove(6, 6), 0, skPlain, nullptr);
    ReleaseNode(target);
    const std::vector<TMoveWord> expected =
        first ? std::vector<TMoveWord>{MakeMove(5, 5), MakeMove(6, 6)}
              : std::vector<TMoveWord>{MakeMove(1, 1), MakeMove(5, 5), MakeMove(6, 6)};
    EXPECT_EQ(ChildPoints(t.root), expected) << first;
  }
}

TEST(MoveTree, ReleaseChildDropsOneChildAndKeepsItsSiblings) {
  // First, middle and last child; each drop leaves the others linked in order.
  for (int drop = 0; drop < 3; ++drop) {
    Tree t;
    TSequence* kids[3];
    kids[0] = AddMove(t.root, MakeMove(1, 1), 0, skPlain, nullptr);
    kids[1] = AddMoveAfter(kids[0], MakeMove(2, 2), 0, skPlain, nullptr);
    kids[2] = AddMoveAfter(kids[1], MakeMove(3, 3), 0, skPlain, nullptr);
    // Each dropped child carries a two-node subtree, (7,7) then (8,8). `ReleaseChild` must free
    // that subtree along with the child while leaving the siblings linked in order.
    AddMove(AddMove(kids[drop], MakeMove(7, 7), 0, skPlain, nullptr), MakeMove(8, 8), 0, skPlain,
            nullptr);
    ReleaseChild(kids[drop]);
    std::vector<TMoveWord> expected;
    for (int i = 0; i < 3; ++i)
      if (i != drop) expected.push_back(MakeMove(i + 1, i + 1));
    EXPECT_EQ(ChildPoints(t.root), expected) << drop;
  }
  Tree t;
  ReleaseChild(AddMove(t.root, MakeMove(1, 1), 0, skPlain, nullptr));
  EXPECT_EQ(t.root->FirstChild, nullptr) << "an only child";
  // A null child is accepted and does nothing.
  ReleaseChild(nullptr);
}

TEST(MoveTree, AnnotationByteRoundTripsThroughTheNode) {
  TSequence node;
  for (int move = 0; move < kMoveAnnotations; ++move)
    for (int position = 0; position < kPositionAnnotations; ++position) {
      // For example, move 2 and position 7 give byte 33, the same packing `AddMove` used above.
      const auto byte = static_cast<std::uint8_t>(move * 13 + position);
      SetNodeAnnotationByte(node, byte);
      EXPECT_EQ(node.Annotations[2], move);
      EXPECT_EQ(node.Annotations[3], position);
      EXPECT_EQ(NodeAnnotationByte(node), byte);
    }
  // A damaged byte past 16 * 13 + 12 is no annotation rather than a move annotation past 16.
  for (int byte : {221, 255}) {
    SetNodeAnnotationByte(node, static_cast<std::uint8_t>(byte));
    EXPECT_EQ(NodeAnnotationByte(node), 0) << byte;
  }
  // With the move annotation at 17, the pair is out of range, and the byte read back is 0.
  node.Annotations[2] = 17;
  EXPECT_EQ(NodeAnnotationByte(node), 0) << "an impossible pair is not stored";
}

TEST(MoveTree, RemoveDuplicateModifiersKeepsTheLastOfEachPoint) {
  // Point 0x0101 appears twice. The first entry is removed and the later one is kept at its later
  // place in the list.
  APositionModifier list = {{0x0101, 1}, {0x0202, 2}, {0x0101, 0}};
  RemoveDuplicateModifiers(list);
  EXPECT_EQ(list, (APositionModifier{{0x0202, 2}, {0x0101, 0}}));
}

TEST(MoveTree, PositionAtPlaysMovesThenSetup) {
  const TRegionWord region = MakeRegion(rkWholeBoard, 4, 4);
  Tree t;
  // White at b1 is captured by Black's third move; then a setup at c3 overrides the stone
  // just played there, and value 3 and marks change nothing.
  TSequence* n = AddMove(t.root, MakeMove(1, 0, true), 0, skPlain, nullptr);
  n = AddMove(n, MakeMove(0, 0), 0, skPlain, nullptr);
  n = AddMove(n, MakeMove(2, 0), 0, skPlain, nullptr);
  n = AddMove(n, MakeMove(3, 3, true), 0, skPlain, nullptr);
  n = AddMove(n, MakeMove(1, 1), 0, skPlain, nullptr);
  EXPECT_EQ(FormatDiagram(PositionAt(n, region), 4, 4), "X.X.\n.X..\n....\n...O\n");
  n = AddMove(n, MakeMove(2, 2), 0, skPlain, nullptr);
  // The value 2 at 0x0202 turns the stone just played at (2,2) into white. The entry at 0x0107 has
  // a coordinate of 7, which lies outside the 4 x 4 region, so it shows nowhere in the diagram.
  n->Setup = {{0x0202, 2}, {0x0000, 3}, {0x0303, kModifierMarkBit | 1}, {0x0107, 1}};
  EXPECT_EQ(FormatDiagram(PositionAt(n, region), 4, 4), "X.X.\n.X..\n..O.\n...O\n");
  EXPECT_EQ(SymmetryAt(nullptr, region), 1);
  EXPECT_EQ(SymmetryAt(t.root, region), 0xFF);
}

TGame GameWithMoves(std::vector<std::uint16_t> points, int fixed) {
  TGame g;
  InitGame(g);
  g.Info.BlackPlayer->SetText(0, "Honinbo");
  g.Flags |= kGameHasMoves;
  // `Moves[0]` stays unused; the points fill indices 1 to `points.size()`.
  g.Moves.resize(points.size() + 1);
  for (std::size_t i = 0; i < points.size(); ++i) g.Moves[i + 1].Point = points[i];
  g.NumberOfMoves = static_cast<std::uint16_t>(points.size());
  g.NumberOfFixedMoves = static_cast<std::uint8_t>(fixed);
  return g;
}

TEST(MoveTree, LoadGameTreeMakesFixedMovesSetupStones) {
  // With two fixed moves, 0x0303 and 0x0F0F become root setup stones with values 1 and 2. The
  // other three points chain as moves alternating from black, and the pass (`kNoMove`) still gets
  // its own node.
  TGame g = GameWithMoves({0x0303, 0x0F0F, 0x0310, 0x1003, kNoMove}, 2);
  Tree t;
  ASSERT_TRUE(LoadGameTree(g, t.root));
  EXPECT_EQ(t.root->Kind, skGameRoot);
  EXPECT_EQ(t.root->Setup, (APositionModifier{{0x0303, 1}, {0x0F0F, 2}}));
  std::vector<std::pair<std::uint16_t, bool>> chain;
  for (const TSequence* n = t.root->FirstChild; n; n = n->FirstChild) {
    EXPECT_EQ(n->Kind, skGameMove);
    EXPECT_EQ(n->Data, t.root->Data);
    chain.emplace_back(n->Point, (n->Flags & sfBlack) != 0);
  }
  EXPECT_EQ(chain, (std::vector<std::pair<std::uint16_t, bool>>{
                       {0x0310, true}, {0x1003, false}, {kNoMove, true}}));
  FreeGame(g);

  TGame none;
  InitGame(none);
  // Loading the game without `kGameHasMoves` fails. It must also leave the root, which still held
  // the earlier chain, with no children.
  EXPECT_FALSE(LoadGameTree(none, t.root));
  EXPECT_EQ(t.root->FirstChild, nullptr);
  FreeGame(none);
}

TEST(MoveTree, CopiedTreeSurvivesItsSource) {
  TGame g = GameWithMoves({0x0303, 0x0F0F, 0x0310}, 0);
  auto* source = NewNodeUnder(nullptr);
  ASSERT_TRUE(LoadGameTree(g, source));
  FreeGame(g);
  AddMoveAfter(source->FirstChild, MakeMove(9, 9, true), 0, skGameMove, source->Data);
  source->FirstChild->Comment = "first";
  Tree copy;
  // `CopyTree` is called after `FreeGame`, and the source is released right after. The copy's
  // `Data` must still give the player name, and every copied node, including the added sibling
  // (9,9), must share the copy root's `Data`.
  CopyTree(source, copy.root, nullptr);
  ReleaseTree(source);
  ASSERT_NE(copy.root->Data, nullptr);
  EXPECT_EQ(copy.root->Data->Game()->Info.BlackPlayer->GetText(0), "Honinbo");
  EXPECT_EQ(ChildPoints(copy.root), (std::vector<TMoveWord>{0x0303, MakeMove(9, 9)}));
  EXPECT_EQ(copy.root->FirstChild->Comment, "first");
  int nodes = 0;
  for (const TSequence* n = copy.root->FirstChild; n; n = n->FirstChild, ++nodes)
    EXPECT_EQ(n->Data, copy.root->Data);
  EXPECT_EQ(nodes, 3);
  EXPECT_EQ(copy.root->FirstChild->NextSibling->Data, copy.root->Data);
}

TEST(MoveTree, CopyPathMakesASingleLineOfPathNodes) {
  TGame g = GameWithMoves({0x0303, 0x0F0F, 0x0310}, 0);
  Tree source;
  ASSERT_TRUE(LoadGameTree(g, source.root));
  FreeGame(g);
  TSequence* second = source.root->FirstChild->FirstChild;
  AddMoveAfter(source.root->FirstChild, MakeMove(9, 9, true), 0, skGameMove, source.root->Data);
  second->Flags |= sfInverted | sfTestMove;
  second->Setup = {{0x0000, 1}};
  Tree path;
  // Only the nodes from the first move down to `second` are copied, one per level. The sibling
  // (9,9) and the third move are left out, the node is marked `skPathNode`, and its inverted and
  // test flags and its setup are not carried over.
  CopyPath(second, path.root);
  EXPECT_EQ(path.root->Kind, skGameRoot);
  EXPECT_NE(path.root->Data, source.root->Data);
  const TSequence* first = path.root->FirstChild;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->NextSibling, nullptr);
  EXPECT_EQ(first->Point, 0x0303);
  ASSERT_NE(first->FirstChild, nullptr);
  const TSequence* copied = first->FirstChild;
  EXPECT_EQ(copied->Point, 0x0F0F);
  EXPECT_EQ(copied->Kind, skPathNode);
  EXPECT_EQ(copied->Data, path.root->Data);
  EXPECT_EQ(copied->Flags & (sfInverted | sfTestMove), 0);
  EXPECT_TRUE(copied->Setup.empty());
  EXPECT_EQ(copied->FirstChild, nullptr);
}

TEST(MoveTree, MillionNodeChainIsCopiedAndReleasedWithoutRecursion) {
  Tree t;
  TSequence* n = t.root;
  // Each node hangs under the previous one, so the chain is a million levels deep. It is copied
  // here, and both chains are released by the `Tree` destructors.
  for (int i = 0; i < 1000000; ++i)
    n = AddMove(n, MakeMove(i % 19, i / 19 % 19), 0, skPlain, nullptr);
  Tree copy;
  CopyTree(t.root, copy.root, nullptr);
  int depth = 0;
  for (const TSequence* c = copy.root->FirstChild; c; c = c->FirstChild) ++depth;
  EXPECT_EQ(depth, 1000000);
}

// Nodes come from pools kept per thread: trees built on some threads and released on others,
// some of them at once and by threads that end right after, must stay whole until released.
TEST(MoveTree, TreesBuiltAndReleasedOnDifferentThreadsStayWhole) {
  constexpr int kNodes = 100000;  // more free nodes than one thread keeps for itself
  // The mask strips the flags from the move word, so the value compares equal to the `Point`
  // stored in each node.
  const auto point = [](int i) { return MakeMove(i % 19, i / 19 % 19) & kPointMask; };
  const auto build = [&] {
    TSequence* root = NewNodeUnder(nullptr);
    TSequence* n = root;
    for (int i = 0; i < kNodes; ++i) n = AddMove(n, point(i), 0, skPlain, nullptr);
    return root;
  };
  const auto whole = [&](const TSequence* root) {
    int i = 0;
    for (const TSequence* c = root->FirstChild; c; c = c->FirstChild, ++i)
      if (c->Point != point(i)) return false;
    return i == kNodes;
  };
  // In each round, two trees built on two threads are released on the main thread. Meanwhile a
  // tree built on the main thread is released by thread `c`, which ends right after.
  for (int round = 0; round < 3; ++round) {
    TSequence* trees[2] = {};
    std::thread a([&] { trees[0] = build(); });
    std::thread b([&] { trees[1] = build(); });
    a.join();
    b.join();
    TSequence* mine = build();
    std::thread c([&] {
      EXPECT_TRUE(whole(mine));
      ReleaseTree(mine);
    });
    for (TSequence* t : trees) {
      EXPECT_TRUE(whole(t));
      ReleaseTree(t);
    }
    c.join();
  }
}
}  // namespace
}  // namespace kessaro
