#include "bases/BuildNetGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kessaro {
namespace {

TCornerSeq Sequence(std::uint32_t game, const std::vector<TMoveWord>& moves) {
  TCornerSeq seq;
  seq.Game = game;
  seq.Moves = moves;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    seq.VarIndex.push_back(static_cast<std::uint16_t>(i));
    seq.MoveNumber.push_back(static_cast<std::uint16_t>(i + 1));
  }
  return seq;
}

// The edge from `p` with `count` passes (the positions here have one edge per count).
std::uint32_t EdgeWithCount(const TNetGraph& graph, std::uint32_t p, std::uint32_t count) {
  std::uint32_t found = TNetGraph::kNone;
  graph.ForEachOut(p, [&](std::uint32_t e) {
    if (graph.Count(e) == count) found = e;
  });
  return found;
}

// A move's statistic past 255 games of one result: the byte counters must give way to full
// ones without losing a game, the strongest ranks kept.
TEST(BuildNetGraph, StatisticsCountEveryGamePastAByte) {
  std::vector<TKeptGame> games(2000);
  StatRecord expected;
  for (std::uint32_t g = 0; g < games.size(); ++g) {
    TKeptGame& game = games[g];
    game.Category = static_cast<std::uint8_t>(g % 2 == 0 ? 0u : g % kStatCategories);
    game.Winner = static_cast<std::uint8_t>(g % 3);
    game.BlackRank = static_cast<std::uint8_t>(g % 40);
    game.WhiteRank = static_cast<std::uint8_t>(g % 23);
    StatTriple& t = expected.Triples[static_cast<std::size_t>(game.Category)];
    ++(game.Winner == 0 ? t.Unknown : game.Winner == 1 ? t.MoverWins : t.OpponentWins);
    expected.Strongest[0] = std::max(expected.Strongest[0], game.BlackRank);
    expected.Strongest[1] = std::max(expected.Strongest[1], game.WhiteRank);
  }
  ASSERT_GT(expected.Triples[scPro].Unknown, 255u);
  TNetGraph graph(10, 10, 2, games);
  std::vector<TCornerSeq> seqs;
  for (std::uint32_t g = 0; g < games.size(); ++g)
    seqs.push_back(Sequence(g, {MakeMove(3, 3), MakeMove(5, 2, true)}));
  graph.AddSequences(seqs);
  const std::uint32_t first = EdgeWithCount(graph, graph.Root(), 2000);
  ASSERT_NE(first, TNetGraph::kNone);
  EXPECT_EQ(graph.Stats(first), expected);
  EXPECT_EQ(graph.RootStats().Triples, expected.Triples);
}

// A sequence that stops at a position too few games reach goes on when a later file's
// sequence expands it, exactly as if both had come at once; the first sequence (in file
// order) stays the one a leaf refers to.
TEST(BuildNetGraph, AWaitingSequenceGoesOnWhenALaterOneExpandsItsPosition) {
  const std::vector<TKeptGame> games(2);
  const std::vector<TMoveWord> a = {MakeMove(3, 3), MakeMove(2, 5, true), MakeMove(5, 2)};
  const std::vector<TMoveWord> b = {MakeMove(3, 3), MakeMove(2, 5, true), MakeMove(6, 3)};
  for (bool together : {false, true}) {
    SCOPED_TRACE(together ? "in one call" : "in two calls");
    TNetGraph graph(10, 10, 2, games);
    std::vector<TCornerSeq> seqs{Sequence(0, a)};
    if (together) {
      seqs.push_back(Sequence(1, b));
    } else {
      graph.AddSequences(seqs);
      EXPECT_EQ(graph.EdgeCount(), 1u) << "the walk waits after the first move";
      seqs = {Sequence(1, b)};
    }
    graph.AddSequences(seqs);
    ASSERT_EQ(graph.EdgeCount(), 4u);
    const std::uint32_t first = EdgeWithCount(graph, graph.Root(), 2);
    ASSERT_NE(first, TNetGraph::kNone);
    const std::uint32_t second = EdgeWithCount(graph, graph.To(first), 2);
    ASSERT_NE(second, TNetGraph::kNone);
    EXPECT_TRUE(graph.Expanded(graph.To(second)));
    std::vector<std::uint32_t> firstSeqs;
    graph.ForEachOut(graph.To(second), [&](std::uint32_t e) {
      EXPECT_EQ(graph.Count(e), 1u);
      EXPECT_FALSE(graph.Expanded(graph.To(e)));
      EXPECT_EQ(graph.FirstVarIndex(e), 2u);
      firstSeqs.push_back(graph.FirstSeq(e));
    });
    std::sort(firstSeqs.begin(), firstSeqs.end());
    EXPECT_EQ(firstSeqs, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(graph.SequenceCount(), 2u);
    EXPECT_EQ(graph.TotalSteps(), 6u);
  }
}

}  // namespace
}  // namespace kessaro
