#include "bases/BuildRecords.h"

#include <algorithm>
#include <deque>
#include <span>

#include "bases/SubNety.h"

namespace kessaro {

namespace {

// What the layout learns of each position while numbering the records.
struct TPositionMarks {
  std::vector<std::uint32_t> ParentRecord;      // the record that first reaches it
  std::vector<std::uint32_t> FirstChildRecord;  // of an expanded position with moves
  std::vector<bool> Queued;                     // reached from the empty corner
};

// The record number of each edge, breadth first from the empty corner; each expanded
// position gets its first child record and the record that first reaches it.
void NumberMoves(TNetGraph& graph, TNetLayout& layout, TPositionMarks& marks) {
  std::deque<std::uint32_t> queue{graph.Root()};
  marks.Queued[graph.Root()] = true;
  std::vector<std::uint32_t> out;
  while (!queue.empty()) {
    const std::uint32_t p = queue.front();
    queue.pop_front();
    out.clear();
    graph.ForEachOut(p, [&](std::uint32_t e) {
      if (graph.Count(e) > 0) out.push_back(e);
    });
    std::sort(out.begin(), out.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (graph.Count(a) != graph.Count(b)) return graph.Count(a) > graph.Count(b);
      return graph.Move(a) < graph.Move(b);
    });
    if (!out.empty())
      marks.FirstChildRecord[p] = static_cast<std::uint32_t>(layout.RecordEdge.size() + 1);
    for (std::uint32_t e : out) {
      layout.RecordEdge.push_back(e);
      const auto record = static_cast<std::uint32_t>(layout.RecordEdge.size());
      graph.SetRecord(e, record);
      const std::uint32_t to = graph.To(e);
      if (graph.Expanded(to) && !marks.Queued[to]) {
        marks.Queued[to] = true;
        marks.ParentRecord[to] = record;
        queue.push_back(to);
      }
    }
  }
}

// The move records with their parents, moves and next siblings.
void MakeMoveRecords(const TNetGraph& graph, TNetLayout& layout, const TPositionMarks& marks) {
  const auto moveNodes = static_cast<std::uint32_t>(layout.RecordEdge.size());
  layout.Nodes.resize(moveNodes);
  for (std::uint32_t r = 1; r <= moveNodes; ++r) {
    const std::uint32_t e = layout.RecordEdge[r - 1];
    const std::uint32_t from = graph.From(e);
    NetRecord& n = layout.Nodes[r - 1];
    n.Index = r;
    n.SetParent(from == graph.Root() ? 0 : marks.ParentRecord[from]);
    n.SetMove(graph.Move(e));
    std::uint32_t nextSibling = 0;
    if (r < moveNodes && graph.From(layout.RecordEdge[r]) == from) nextSibling = r + 1;
    n.SetNext(nextSibling);
  }
}

std::uint32_t NextExtraRecord(const TNetLayout& layout) {
  return static_cast<std::uint32_t>(layout.Nodes.size() + layout.Extra.size() + 1);
}

// The moves into each expanded position lead to its first child; where several moves reach
// it, they form a ring: each links to the next, the last through a junction to the children.
void JoinRings(const TNetGraph& graph, TNetLayout& layout, const TPositionMarks& marks) {
  const std::uint32_t positions = graph.PositionCount();
  // The records into each position in ascending order: a list through nextIn from firstIn.
  constexpr std::uint32_t kNone = TNetGraph::kNone;
  std::vector<std::uint32_t> firstIn(positions, kNone), nextIn(layout.MoveNodes() + 1, kNone);
  for (std::uint32_t r = layout.MoveNodes(); r >= 1; --r) {
    const std::uint32_t to = graph.To(layout.RecordEdge[r - 1]);
    nextIn[r] = firstIn[to];
    firstIn[to] = r;
  }
  std::vector<std::uint32_t> in;
  for (std::uint32_t p = 0; p < positions; ++p) {
    const bool expanded = graph.Expanded(p);
    if (expanded && marks.Queued[p]) ++layout.Expanded;
    if (firstIn[p] == kNone) continue;
    if (!expanded) continue;  // leaves: game references
    in.clear();
    for (std::uint32_t r = firstIn[p]; r != kNone; r = nextIn[r]) in.push_back(r);
    if (in.size() == 1) {
      NetRecord& n = layout.Nodes[in[0] - 1];
      n.SetChild(marks.FirstChildRecord[p]);
      n.SetNodeFlags(graph.ChildCode(layout.RecordEdge[in[0] - 1]) & nfSymmetryMask);
      continue;
    }
    ++layout.Rings;
    NetRecord junction;
    junction.Index = NextExtraRecord(layout);
    junction.SetEntry(in[0]);
    junction.SetSharedChild(marks.FirstChildRecord[p]);
    for (std::size_t i = 0; i < in.size(); ++i) {
      NetRecord& n = layout.Nodes[in[i] - 1];
      std::uint8_t flags =
          nfLink | (graph.ChildCode(layout.RecordEdge[in[i] - 1]) & nfSymmetryMask);
      if (i + 1 < in.size()) {
        n.SetChild(in[i + 1]);
      } else {
        flags |= nfViaJunction;
        n.SetChild(junction.Index);
      }
      n.SetNodeFlags(flags);
    }
    layout.Extra.emplace_back(junction, nkJunction);
  }
}

// Leaves: a reference to the first game that played the move.
void AddGameReferences(const TNetGraph& graph, TNetLayout& layout, std::vector<TKeptGame>& games) {
  for (std::uint32_t r = 1; r <= layout.MoveNodes(); ++r) {
    const std::uint32_t e = layout.RecordEdge[r - 1];
    if (graph.Expanded(graph.To(e))) continue;
    const TNetGraph::TSeqState& seq = graph.Sequence(graph.FirstSeq(e));
    if (games[seq.Game].VarNumber == 0) {
      layout.Referenced.push_back(seq.Game);
      games[seq.Game].VarNumber = static_cast<std::uint32_t>(layout.Referenced.size());
    }
    NetRecord ref;
    ref.Index = NextExtraRecord(layout);
    ref.SetGameId(kVarGameIdFirst + games[seq.Game].VarNumber);
    ref.SetContMove(kNoMove);
    ref.SetContIndex(static_cast<std::int16_t>(graph.FirstVarIndex(e) + 1));
    // A sequence ended by set-up stones continues only up to its last move.
    ref.SetContLast(seq.EndedBySetup ? static_cast<std::int16_t>(seq.LastVarIndex) : -1);
    ref.SetOrigin(0, 0);
    ref.SetGameBoardSize(19);
    ref.SetGameSymmetry(
        static_cast<std::uint8_t>((seq.Corner & 7) | (graph.FirstCode(e) & 0x0F) << 4));
    NetRecord& n = layout.Nodes[r - 1];
    n.SetChild(ref.Index);
    n.SetNodeFlags(nfHasGames);
    layout.Extra.emplace_back(ref, nkGameRef);
    ++layout.GameRefs;
  }
}

}  // namespace

TNetLayout LayOutNet(TNetGraph& graph, std::vector<TKeptGame>& games) {
  TNetLayout layout;
  TPositionMarks marks;
  marks.ParentRecord.assign(graph.PositionCount(), 0);
  marks.FirstChildRecord.assign(graph.PositionCount(), 0);
  marks.Queued.assign(graph.PositionCount(), false);
  NumberMoves(graph, layout, marks);
  MakeMoveRecords(graph, layout, marks);
  JoinRings(graph, layout, marks);
  AddGameReferences(graph, layout, games);
  return layout;
}

}  // namespace kessaro
