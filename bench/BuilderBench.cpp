// Database build speed and peak memory on a synthetic collection: games that recombine the
// corner sequences of the real professional games (goban-original-games, installed by
// scripts/setup) under random turns, one per corner, their moves interleaved. Counters: games
// per second of the whole build (reading included) and the process's peak resident memory;
// the second argument is the number of reading threads, the third whether the game base and
// the game lists are written (compare the rows with 1 and 0 side by side). The baseline reads
// the same files with the SGF reader alone. The peak is the process's: run one case per
// process (--benchmark_filter) to see its own. BM_GamesAtMostPlayed answers games --at on the
// most played first move of such a build: the games of the position, ranked by the date index,
// the first 100 loaded from the game base.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bases/BaseHolder.h"
#include "bases/BaseSorting.h"
#include "bases/DatabaseBuilder.h"
#include "bases/PositionGames.h"
#include "board/SymmetryFunctions.h"
#include "records/BoardFormFunc.h"
#include "records/GameFunc.h"
#include "records/LoadSequence.h"

using namespace kessaro;

namespace {

namespace fs = std::filesystem;

using TCornerMoves = std::vector<std::pair<int, int>>;  // upper-left frame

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
  if (out.empty())  // a few fixed corners when the package is missing
    out = {{{3, 3}, {5, 2}, {2, 5}}, {{3, 2}, {2, 4}, {4, 2}}, {{2, 2}, {3, 2}, {2, 3}}};
  return out;
}

// Writes `games` games into files of 1000 under dir; returns the file names.
std::vector<std::string> Synthetic(const std::string& dir, int games) {
  const std::vector<TCornerMoves> corners = SampleCorners();
  std::mt19937 random(20261210);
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
      const auto code = static_cast<TSymmetry>(random() % 2);  // turn inside the corner
      for (auto [x, y] : source) {
        TransformXY(x, y, code, 10, 10);
        if (c & 1) x = 18 - x;
        if (c & 2) y = 18 - y;
        moves[static_cast<std::size_t>(c)].emplace_back(x, y);
      }
    }
    out << "(;GM[1]SZ[19]BR[" << ranks[random() % 8] << "]WR[" << ranks[random() % 8] << "]RE["
        << results[random() % 5] << "]";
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

void BM_BuildDatabase(benchmark::State& state) {
  const int games = static_cast<int>(state.range(0));
  TBuildOptions options;
  options.Jobs = static_cast<unsigned>(state.range(1));
  options.GameBase = state.range(2) != 0;
  const std::string dir = (fs::temp_directory_path() / "kessaro-builder-bench").string();
  fs::remove_all(dir);
  const std::vector<std::string> files = Synthetic(dir + "/input", games);
  TBuildSummary summary;
  for (auto _ : state) {
    fs::remove_all(dir + "/home");
    if (!BuildDatabase(files, dir + "/home", options, summary))
      state.SkipWithError(summary.Error.c_str());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["games/s"] = benchmark::Counter(static_cast<double>(games) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  state.counters["peakMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["netRecords"] = static_cast<double>(summary.NetRecords);
  fs::remove_all(dir);
}
void BM_ReadOnlyBaseline(benchmark::State& state) {
  const int games = static_cast<int>(state.range(0));
  const std::string dir = (fs::temp_directory_path() / "kessaro-builder-read").string();
  fs::remove_all(dir);
  const std::vector<std::string> files = Synthetic(dir + "/input", games);
  for (auto _ : state)
    for (const std::string& file : files) {
      TSequence first;
      LoadGamesFromFile(&first, file, 0, nullptr);
      ClearRoot(&first);
    }
  state.counters["games/s"] = benchmark::Counter(static_cast<double>(games) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  fs::remove_all(dir);
}
BENCHMARK(BM_ReadOnlyBaseline)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK(BM_BuildDatabase)
    ->Args({10000, 1, 1})
    ->Args({100000, 1, 1})
    ->Args({100000, 1, 0})
    ->Args({100000, 2, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_GamesAtMostPlayed(benchmark::State& state) {
  const int games = static_cast<int>(state.range(0));
  const std::string dir = (fs::temp_directory_path() / "kessaro-games-at-bench").string();
  fs::remove_all(dir);
  const std::vector<std::string> files = Synthetic(dir + "/input", games);
  TBuildSummary summary;
  if (!BuildDatabase(files, dir + "/home", {}, summary)) {
    state.SkipWithError(summary.Error.c_str());
    return;
  }
  TBaseHolder holder;
  holder.SetReadOnly(true);
  holder.ApplyStartDirs(DefaultHolderDirs(dir + "/home"));
  TGameLists lists;
  TBaseSorting* byDate = nullptr;
  for (std::size_t i = 0; i < holder.SubBaseCount(); ++i)
    if (holder.SubBaseAt(i) == holder.GameBaseSubBase())
      for (TBaseSorting* s : holder.SortingsOf(i))
        if (s->KeyElement(0) == GI_Date) byDate = s;
  if (holder.JosekiNet() == nullptr || holder.GameBase() == nullptr || byDate == nullptr ||
      !lists.Open(dir + "/home/Net/Joseki.ngl")) {
    state.SkipWithError("no game base");
    return;
  }
  NetRecord first;  // the most played first move is record 1
  holder.JosekiNet()->Net()->ReadNode(1, first);
  const TMoveWord move = first.Move() & (kPointMask | kWhiteBit);
  TGameBase& base = *holder.GameBase();
  std::size_t found = 0;
  for (auto _ : state) {
    const TPositionGames at = GamesAtPosition(lists, {move});
    std::vector<std::uint32_t> rank(std::size_t{base.GameCount()} + 1, 0xFFFFFFFF);
    for (std::uint32_t p = 1; p <= byDate->EntryCount(); ++p) {
      const std::uint32_t id = byDate->EntryAt(p);
      if (id < rank.size()) rank[id] = p;
    }
    TGameList list = at.Games;
    const std::size_t shown = std::min<std::size_t>(100, list.size());
    std::partial_sort(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(shown), list.end(),
                      [&](const TGameListEntry& a, const TGameListEntry& b) {
                        return rank[a.Game] < rank[b.Game];
                      });
    for (std::size_t i = 0; i < shown; ++i) {
      TGame game;
      InitGame(game);
      base.LoadGame(list[i].Game, game);
      benchmark::DoNotOptimize(game.Info.BlackPlayer);
    }
    found = list.size();
  }
  state.counters["games"] = static_cast<double>(found);
  fs::remove_all(dir);
}
BENCHMARK(BM_GamesAtMostPlayed)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
