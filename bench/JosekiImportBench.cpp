// The joseki import of a file of 1,000 variations of 20 moves each, played in the lower-right
// corner, into the database built from the sample games (built once under /tmp), beside the
// SGF reading of the same bytes alone.
//   BM_ReadSgf   LoadGamesFromBytes with the import's options, and the tree released
//   BM_Import    the whole import into a fresh position base (opening and saving it untimed)
// The counter "maxRssMB" is the process's peak resident size after the runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bases/BaseHolder.h"
#include "bases/DatabaseBuilder.h"
#include "bases/PositionBase.h"
#include "records/BoardFormFunc.h"
#include "records/LoadSequence.h"
#include "workspace/JosekiImport.h"

namespace kessaro {
namespace {

namespace fs = std::filesystem;

std::string SampleGames() {
  const char* dir = std::getenv("KESSARO_SOURCE_DIR");
  const fs::path root = dir != nullptr ? fs::path(dir) : fs::path(__FILE__).parent_path() / "..";
  return (root / "data/sample/games").string();
}

// 1,000 variations under one first move, each 20 distinct points of the lower-right 9 x 9.
std::string Variations() {
  std::mt19937 random(7);
  std::string sgf = "(;GM[1]SZ[19];B[pp]";
  for (int v = 0; v < 1000; ++v) {
    sgf += "(";
    std::vector<bool> used(81, false);
    used[(15 - 10) * 9 + (15 - 10)] = true;
    for (int m = 0; m < 20; ++m) {
      int cell = 0;
      do cell = static_cast<int>(random() % 81);
      while (used[static_cast<std::size_t>(cell)]);
      used[static_cast<std::size_t>(cell)] = true;
      sgf += m % 2 ? ";B[" : ";W[";
      sgf += static_cast<char>('k' + cell % 9);
      sgf += static_cast<char>('k' + cell / 9);
      sgf += "]";
    }
    sgf += ")";
  }
  return sgf + ")";
}

const std::string& Home() {
  static const std::string home = [] {
    const std::string h = "/tmp/kessaro-bench-import";
    fs::remove_all(h);
    std::vector<std::string> missing;
    TBuildOptions options;
    options.MinGames = 1;
    TBuildSummary summary;
    if (!BuildDatabase(CollectInputFiles({SampleGames()}, missing), h, options, summary))
      std::abort();
    return h;
  }();
  return home;
}

void BM_ReadSgf(benchmark::State& state) {
  const std::string sgf = Variations();
  for (auto _ : state) {
    TSequence* first = NewNodeUnder(nullptr);
    LoadGamesFromBytes(first, reinterpret_cast<const std::uint8_t*>(sgf.data()), sgf.size(),
                       IgnoreGameInfo | EmptyNodeAsPass, [](const std::string&, bool) {});
    ReleaseTree(first);
  }
}

void BM_Import(benchmark::State& state) {
  const std::string sgf = Variations();
  TBaseHolder holder;
  holder.SetReadOnly(true);
  holder.ApplyStartDirs(DefaultHolderDirs(Home()));
  if (holder.JosekiNet() == nullptr) std::abort();
  TImportCounters counters;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(Home() + "/Imported");
    fs::create_directories(Home() + "/Imported");
    auto positions = std::make_unique<TPositionBase>();
    positions->SetReadOnly(false);
    if (!positions->Open(Home() + "/Imported/Data")) std::abort();
    state.ResumeTiming();
    TJosekiImport import(holder.JosekiNet(), positions.get());
    counters =
        import.ImportBytes(reinterpret_cast<const std::uint8_t*>(sgf.data()), sgf.size()).Counters;
    state.PauseTiming();
    positions.reset();
    state.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["varsLoaded"] = static_cast<double>(counters.VarsLoaded);
  state.counters["movesAdded"] = static_cast<double>(counters.MovesAdded);
  state.counters["maxRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_ReadSgf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kessaro

BENCHMARK_MAIN();
