// The net window's step on a net of about a million records, built once under /tmp: a 10 x 10
// corner tree six levels deep with ten moves per node (1,111,110 records), statistics for
// every record and a position base holding user moves at the positions walked.
//   BM_Step            a click on a letter three levels down (expand from the net, merge,
//                      letters, transposition marks, the user's moves, repaint on the null
//                      canvas) and the step back, alternating between two siblings so that
//                      every click reads its children from the net again
//   BM_ExpandNode      the window's ExpandNode alone on the same two siblings
//   BM_AssignLetters   ranking and lettering 100 candidates with the default sort order
// KESSARO_BENCH_LEVELS (default 6) makes the net smaller on a slow machine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bases/PositionBase.h"
#include "bases/SubNety.h"
#include "display/NullGraphics.h"
#include "records/BoardFormFunc.h"
#include "workspace/NetyForm.h"

namespace kessaro {
namespace {

namespace fs = std::filesystem;

class TVars : public TVarsSource {
 public:
  std::uint32_t VariationCount() const override { return 1; }
  std::uint32_t Identity() const override { return 0x5151; }
  std::uint32_t RecordedCount() const override { return 0; }
};

constexpr int kBranch = 10;

int Levels() {
  const char* env = std::getenv("KESSARO_BENCH_LEVELS");
  const int levels = env != nullptr ? std::atoi(env) : 6;
  return levels >= 2 && levels <= 6 ? levels : 6;
}

// Level d (1-based) holds the moves on row d - 1, column = the child's number, colours
// alternating from Black: no two moves of a line share a point and nothing is captured.
// Records are numbered breadth first, so the children of a node are consecutive.
struct TBigNet {
  std::string Folder = "/tmp/kessaro-bench-nety";
  TNetyFile Net;
  TVars Vars;
  TSubBase SubBase;
  TStatistic Stats;
  TSubNety Sub;
  TPositionBase Base;
  std::uint32_t Records = 0;
  bool Ok = false;

  TBigNet() {
    const int levels = Levels();
    // The first record of each level (levels 1..levels; level d holds 10^d records).
    std::vector<std::uint32_t> first(static_cast<std::size_t>(levels) + 2, 1);
    std::uint32_t size = kBranch;
    for (int d = 1; d <= levels; ++d, size *= kBranch)
      first[static_cast<std::size_t>(d) + 1] = first[static_cast<std::size_t>(d)] + size;
    const std::uint32_t count = first[static_cast<std::size_t>(levels) + 1] - 1;
    Records = count;
    const std::string net = Folder + "/big" + std::to_string(levels) + ".net";
    const std::string sub = Folder + "/big" + std::to_string(levels) + ".sns";
    const std::string stc = Folder + "/big" + std::to_string(levels) + ".stc";
    SubBase.Bind(nullptr, nullptr, &Vars);
    if (!fs::exists(stc)) {
      fs::create_directories(Folder);
      {
        TNetyFile w;
        w.SetReadOnly(false);
        if (!w.CreateNew(net)) return;
        w.Header().SetRegion(rkCorner, 10, 10);
        w.Header().SetStartPosition(TMatrix(100, 0));
        w.Header().SetNetFlags(netOffered | netColourInversion);
        w.Header().SetDescription("benchmark net");
        for (int d = 1; d <= levels; ++d) {
          const auto at = static_cast<std::size_t>(d);
          for (std::uint32_t k = 0; k < first[at + 1] - first[at]; ++k) {
            NetRecord r;
            r.Index = first[at] + k;
            r.SetParent(d == 1 ? 0 : first[at - 1] + k / kBranch);
            r.SetNext(k % kBranch == kBranch - 1 ? 0 : r.Index + 1);
            r.SetChild(d == levels ? 0 : first[at + 1] + k * kBranch);
            r.SetMove(MakeMove(static_cast<int>(k % kBranch), d - 1, d % 2 == 0));
            w.WriteRecord(r, nkNode);
          }
        }
        w.Close();
      }
      if (!Net.Open(net)) return;
      {
        TSubNety w;
        w.SetReadOnly(false);
        if (!w.CreateNew(sub)) return;
        w.Attach(&SubBase, &Net, nullptr);
        w.DropSelection();
        w.SetNetName("benchmark net");
        w.Close();
      }
      TSubNety reader;
      if (!reader.Open(sub)) return;
      TStatistic s;
      s.SetReadOnly(false);
      s.Open(stc);
      s.SetOwnerIdentity(reader.Identity());
      s.SetCounterCount(6);
      std::minstd_rand random(18);
      for (std::uint32_t i = 0; i <= count; ++i) {
        StatRecord r;
        r.Strongest = {static_cast<std::uint8_t>(random() % 140), 0};
        for (StatTriple& t : r.Triples)
          t = {static_cast<std::uint32_t>(random() % 50), static_cast<std::uint32_t>(random() % 50),
               static_cast<std::uint32_t>(random() % 3)};
        s.WriteRecord(i, r);
      }
      s.Close();
    } else if (!Net.Open(net)) {
      return;
    }
    Stats.Open(stc);
    if (!Stats.Active() || !Sub.Open(sub) || !Sub.Attach(&SubBase, &Net, &Stats)) return;
    Base.SetReadOnly(false);
    std::error_code ec;
    fs::remove(Folder + "/Data.pos", ec);
    if (!Base.Open(Folder + "/Data")) return;
    Ok = true;
  }
};

TBigNet& BigNet() {
  static TBigNet net;
  return net;
}

// A window three moves down the net, with a user move stored at the two positions the steps
// reach, and the two sibling letters it alternates between.
struct TWalk {
  TNullBoardFormHost host;
  TNullGraphics graphics;
  TNetyForm form{host, graphics, &BigNet().Sub, &BigNet().Base};
  TBoardPoint first = MakeBoardPoint(3, 3), second = MakeBoardPoint(4, 3);
  TWalk() {
    form.Initialize();
    for (const TBoardPoint p : {MakeBoardPoint(2, 0), MakeBoardPoint(5, 1), MakeBoardPoint(7, 2)})
      form.PlayMove(p);
    const TRegionWord region = form.Board().Region();
    for (const TBoardPoint p : {first, second}) {
      TMatrix m = PositionAt(form.Current(), region);
      m[static_cast<std::size_t>(PointRow(p) * 10 + PointColumn(p))] = kCellWhite;
      BigNet().Base.StoreMoves(m, region, {{MakeMove(9, 9), 0, kPosMoveFromVars, 0}});
    }
  }
};

void BM_Step(benchmark::State& state) {
  if (!BigNet().Ok) {
    state.SkipWithError("the benchmark net could not be built");
    return;
  }
  TWalk walk;
  bool odd = false;
  for (auto _ : state) {
    walk.form.BoardClick((odd = !odd) ? walk.first : walk.second);
    walk.form.Back(1);
  }
  state.counters["records"] = BigNet().Records;
  state.SetLabel("click + back");
}
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond);

void BM_ExpandNode(benchmark::State& state) {
  if (!BigNet().Ok) {
    state.SkipWithError("the benchmark net could not be built");
    return;
  }
  TWalk walk;
  std::vector<TSequence*> children;
  for (TSequence* c = walk.form.Current()->FirstChild; c != nullptr; c = c->NextSibling)
    children.push_back(c);
  if (children.size() < 2) {
    state.SkipWithError("no children");
    return;
  }
  // Expanding one sibling releases the other's children, so each call reads from the net.
  bool odd = false;
  for (auto _ : state) walk.form.ExpandNode(children[(odd = !odd) ? 0 : 1]);
  state.counters["records"] = BigNet().Records;
}
BENCHMARK(BM_ExpandNode)->Unit(benchmark::kMicrosecond);

void BM_AssignLetters(benchmark::State& state) {
  TNullBoardFormHost host;
  TNullGraphics graphics;
  TNetyForm form(host, graphics);
  TSequence node;
  node.Kind = skNetNode;
  std::minstd_rand random(100);
  TSequence* last = nullptr;
  for (int i = 0; i < 100; ++i) {
    auto data = std::make_unique<TNetNodeData>();
    data->Stats.Strongest = {static_cast<std::uint8_t>(random() % 4 + 124), 0};
    for (StatTriple& t : data->Stats.Triples)
      t = {static_cast<std::uint32_t>(random() % 30), static_cast<std::uint32_t>(random() % 30),
           static_cast<std::uint32_t>(random() % 2)};
    const auto move = MakeMove(i % 19, i / 19);
    last = last == nullptr ? AddMove(&node, move, 0, skNetNode, data.release())
                           : AddMoveAfter(last, move, 0, skNetNode, data.release());
  }
  for (auto _ : state) {
    form.AssignLetters(&node);
    benchmark::DoNotOptimize(node.Setup.data());
  }
  ReleaseTree(node.FirstChild);
}
BENCHMARK(BM_AssignLetters)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kessaro

BENCHMARK_MAIN();
