// The candidates table on a database built from 100,000 synthetic games (the corner sequences
// of the professional collection recombined under random turns, with dates from 1950 to 2025,
// one game in twenty without a date), each beside its baseline in one run:
//   BM_Step             a net window's step to the most played first move and back
//   BM_StepWithTable    the same step with the table made at both nodes, the years included
//   BM_TableAtRoot      the table of the empty corner alone
//   BM_ReadYears        reading every game's year from the game base (once per database)
//   BM_GamesAtFirstPage the games at the most played first move, as the games-at-a-position
//                       window reads them: the first page of 100 rows, sorted by date
//   BM_GamesAtAllRows   the same with every row read, as the window read them before paging
// Run: build/default/bench/CandidatesBench --benchmark_repetitions=5
//        --benchmark_report_aggregates_only=true
// KESSARO_BENCH_GAMES sets the number of games (default 100000).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "bases/BaseHolder.h"
#include "bases/DatabaseBuilder.h"
#include "board/SymmetryFunctions.h"
#include "display/NullGraphics.h"
#include "lists/GamesQuery.h"
#include "records/BoardFormFunc.h"
#include "records/LoadSequence.h"
#include "workspace/CandidatesTable.h"
#include "workspace/NetyForm.h"

using namespace kessaro;

namespace {

namespace fs = std::filesystem;

using TCornerMoves = std::vector<std::pair<int, int>>;

std::vector<TCornerMoves> SampleCorners() {
  std::vector<TCornerMoves> out;
  const std::array<TSymmetry, 4> corners = {0, kSymMirrorX, kSymMirrorY, kSymMirrorX | kSymMirrorY};
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/usr/share/goban", ec)) {
    TSequence first;
    LoadGamesFromFile(&first, e.path().string(), 0, nullptr);
    for (const TSequence* r = &first; first.Data != nullptr && r != nullptr; r = r->NextSibling)
      for (TSymmetry c : corners) {
        TCornerMoves m;
        for (const TSequence* n = r->FirstChild; n != nullptr; n = n->FirstChild) {
          int x = n->Point & 0x1F, y = (n->Point >> 8) & 0x1F;
          if (x >= 19 || y >= 19) continue;
          TransformXY(x, y, c, 19, 19);
          if (x < 10 && y < 10) m.emplace_back(x, y);
        }
        if (!m.empty()) out.push_back(std::move(m));
      }
    ClearRoot(&first);
  }
  if (out.empty())
    out = {{{3, 3}, {5, 2}, {2, 5}}, {{3, 2}, {2, 4}, {4, 2}}, {{2, 2}, {3, 2}, {2, 3}}};
  return out;
}

std::vector<std::string> Synthetic(const std::string& dir, int games) {
  const std::vector<TCornerMoves> corners = SampleCorners();
  std::mt19937 random(20261213);
  const char* ranks[] = {"9p", "7p", "1p", "6d", "3d", "1k", "5k", ""};
  const char* results[] = {"B+R", "W+R", "B+2.5", "W+0.5", ""};
  std::vector<std::string> files;
  fs::create_directories(dir);
  std::ofstream out;
  for (int g = 0; g < games; ++g) {
    if (g % 1000 == 0) {
      files.push_back(dir + "/games" + std::to_string(g / 1000) + ".sgf");
      out = std::ofstream(files.back(), std::ios::binary);
    }
    std::array<std::vector<std::pair<int, int>>, 4> moves;
    for (int c = 0; c < 4; ++c) {
      const TCornerMoves& source = corners[random() % corners.size()];
      const auto code = static_cast<TSymmetry>(random() % 2);
      for (auto [x, y] : source) {
        TransformXY(x, y, code, 10, 10);
        if (c & 1) x = 18 - x;
        if (c & 2) y = 18 - y;
        moves[static_cast<std::size_t>(c)].emplace_back(x, y);
      }
    }
    out << "(;GM[1]SZ[19]BR[" << ranks[random() % 8] << "]WR[" << ranks[random() % 8] << "]RE["
        << results[random() % 5] << "]";
    if (random() % 20 != 0)
      out << "DT[" << 1950 + random() % 76 << "-0" << 1 + random() % 9 << "-1" << random() % 10
          << "]";
    bool white = false;
    for (std::size_t i = 0;; ++i) {
      bool any = false;
      for (const auto& m : moves) {
        if (i >= m.size()) continue;
        any = true;
        out << ';' << (white ? 'W' : 'B') << '[' << static_cast<char>('a' + m[i].first)
            << static_cast<char>('a' + m[i].second) << ']';
        white = !white;
      }
      if (!any) break;
    }
    out << ")\n";
  }
  return files;
}

// The database, built once per run, and a hidden net window over its joseki net.
struct TWorld {
  std::string Home = BenchFolder() + "/home";
  TBaseHolder Holder;
  TNullBoardFormHost Host;
  TNullGraphics Graphics;
  std::unique_ptr<TNetyForm> Form;
  TCandidateGames Games;
  TBoardPoint First = 0;  // the most played first move
  bool Ok = false;

  TWorld() {
    const char* env = std::getenv("KESSARO_BENCH_GAMES");
    const int games = env != nullptr ? std::atoi(env) : 100000;
    const std::vector<std::string> files = Synthetic(BenchFolder() + "/input", games);
    TBuildSummary summary;
    if (!BuildDatabase(files, Home, {}, summary)) return;
    Holder.SetReadOnly(true);
    Holder.ApplyStartDirs(DefaultHolderDirs(Home));
    TSubNety* net = Holder.JosekiNet();
    if (net == nullptr || Holder.GameBase() == nullptr || !net->Rewind()) return;
    Form = std::make_unique<TNetyForm>(Host, Graphics, net, nullptr);
    Form->Initialize();
    if (!Games.Open(net, Holder.GameBase())) return;
    const TCandidatesTable t = MakeCandidatesTable(*Form, &Games);
    std::uint64_t most = 0;
    for (const TCandidateRow& r : t.Rows)
      if (r.Games > most) {
        most = r.Games;
        First = r.Point;
      }
    Ok = most > 0;
  }
};

TWorld& World() {
  static TWorld world;
  return world;
}

void Step(TWorld& w, bool table, benchmark::State& state) {
  std::size_t rows = 0;
  for (auto _ : state) {
    if (w.Form->PlayMove(w.First) != 1) {
      state.SkipWithError("the first move is not in the net");
      return;
    }
    if (table) rows += MakeCandidatesTable(*w.Form, &w.Games).Rows.size();
    w.Form->Back(1);
    if (table) rows += MakeCandidatesTable(*w.Form, &w.Games).Rows.size();
  }
  benchmark::DoNotOptimize(rows);
}

void BM_Step(benchmark::State& state) {
  TWorld& w = World();
  if (!w.Ok) return state.SkipWithError("no database");
  Step(w, false, state);
}
BENCHMARK(BM_Step)->Unit(benchmark::kMillisecond);

void BM_StepWithTable(benchmark::State& state) {
  TWorld& w = World();
  if (!w.Ok) return state.SkipWithError("no database");
  Step(w, true, state);
}
BENCHMARK(BM_StepWithTable)->Unit(benchmark::kMillisecond);

void BM_TableAtRoot(benchmark::State& state) {
  TWorld& w = World();
  if (!w.Ok) return state.SkipWithError("no database");
  std::uint64_t games = 0;
  for (auto _ : state) {
    const TCandidatesTable t = MakeCandidatesTable(*w.Form, &w.Games);
    for (const TCandidateRow& r : t.Rows) games += r.Years.Games();
  }
  state.counters["rows"] = static_cast<double>(MakeCandidatesTable(*w.Form, &w.Games).Rows.size());
  benchmark::DoNotOptimize(games);
}
BENCHMARK(BM_TableAtRoot)->Unit(benchmark::kMillisecond);

void BM_ReadYears(benchmark::State& state) {
  TWorld& w = World();
  if (!w.Ok) return state.SkipWithError("no database");
  for (auto _ : state) {
    TCandidateGames games;
    if (!games.Open(w.Holder.JosekiNet(), w.Holder.GameBase()))
      return state.SkipWithError("the game lists do not open");
  }
  state.counters["games"] = static_cast<double>(w.Holder.GameBase()->GameCount());
}
BENCHMARK(BM_ReadYears)->Unit(benchmark::kMillisecond);

void GamesAt(benchmark::State& state, std::size_t limit) {
  TWorld& w = World();
  if (!w.Ok) return state.SkipWithError("no database");
  if (w.Form->PlayMove(w.First) != 1) return state.SkipWithError("no first move");
  const std::vector<TMoveWord> shown = w.Form->ShownStones();
  w.Form->Back(1);
  std::size_t rows = 0, total = 0;
  for (auto _ : state) {
    const TPositionGamesList list = GamesReachingPosition(w.Holder, {shown, "", {}, limit});
    rows = list.Rows.size();
    total = list.Total;
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["games"] = static_cast<double>(total);
}
void BM_GamesAtFirstPage(benchmark::State& state) {
  GamesAt(state, 100);
}
BENCHMARK(BM_GamesAtFirstPage)->Unit(benchmark::kMillisecond);
void BM_GamesAtAllRows(benchmark::State& state) {
  GamesAt(state, 0);
}
BENCHMARK(BM_GamesAtAllRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
