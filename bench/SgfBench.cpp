// SGF reading speed on a large multi-game collection: the real professional games of the
// goban-original-games package (installed by scripts/setup), concatenated until the file
// reaches the size asked for. The baseline is one memchr pass counting '[' over the same
// bytes, the least any reader must do. Reading must be linear: compare the 32 MiB and 64 MiB
// rows. The headline, BM_ReadCollection, is the first read of each size in the process (for
// the first size, the process's first read: no freed node to reuse yet), what a user opening
// one collection meets; its bytes_per_second is that one read's rate in CPU time, also shown
// as "cold_MBps" and "cold_ms". BM_ReadCollectionWarm gives the rate of re-reads.
// scripts/sgf-read-compare runs it beside the same benchmark of another branch.
// Run: build/default/bench/SgfBench --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "records/BoardFormFunc.h"
#include "records/LoadSequence.h"

using namespace kessaro;

namespace {

const std::string& Collection() {
  static const std::string games = [] {
    std::string all;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/goban", ec)) {
      std::ifstream in(e.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      all += "\n";
    }
    if (all.empty()) {  // a synthetic game when the package is missing
      all = "(;GM[1]SZ[19]PB[Black]PW[White]KM[6.5]";
      for (int i = 0; i < 250; ++i)
        all += std::string(";") + (i % 2 ? "W[" : "B[") + static_cast<char>('a' + i % 19) +
               static_cast<char>('a' + i / 19 % 19) + "]";
      all += ")\n";
    }
    return all;
  }();
  return games;
}

std::string FileOf(std::size_t bytes) {
  std::string file;
  file.reserve(bytes + Collection().size());
  while (file.size() < bytes) file += Collection();
  return file;
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Reads the whole collection into memory, every game chained, and releases it.
std::size_t ReadAll(const std::string& file) {
  TSequence first;
  LoadGamesFromBytes(&first, reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), 0,
                     {});
  std::size_t games = 0;
  for (const TSequence* r = &first; r && r->Data; r = r->NextSibling) ++games;
  ClearRoot(&first);
  return games;
}

// The first read of a size: one iteration, before any re-read of it.
void BM_ReadCollection(benchmark::State& state) {
  const std::string file = FileOf(static_cast<std::size_t>(state.range(0)) << 20);
  std::size_t games = 0;
  const double start = CpuMs();
  for (auto _ : state) games = ReadAll(file);
  const double coldMs = CpuMs() - start;
  state.SetBytesProcessed(static_cast<std::int64_t>(file.size()));
  state.counters["games"] = static_cast<double>(games);
  state.counters["cold_ms"] = coldMs;
  state.counters["cold_MBps"] = coldMs > 0 ? static_cast<double>(file.size()) / 1e3 / coldMs : 0;
  state.counters["peakMiB"] = PeakMiB();
}
BENCHMARK(BM_ReadCollection)->Arg(32)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

// Re-reads of the same bytes, after one read outside the timed loop.
void BM_ReadCollectionWarm(benchmark::State& state) {
  const std::string file = FileOf(static_cast<std::size_t>(state.range(0)) << 20);
  std::size_t games = ReadAll(file);
  for (auto _ : state) games = ReadAll(file);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["games"] = static_cast<double>(games);
  state.counters["peakMiB"] = PeakMiB();
}
BENCHMARK(BM_ReadCollectionWarm)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// The same bytes read game by game, each tree released once it has been looked at, as the
// database builder reads: the peak no longer holds every game's tree. The peak is the
// process's: run one case per process (--benchmark_filter) to see its own.
void BM_StreamCollection(benchmark::State& state) {
  const std::string file = FileOf(static_cast<std::size_t>(state.range(0)) << 20);
  std::size_t games = 0;
  for (auto _ : state) {
    games = 0;
    ReadGamesFromBytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), 0, {},
                       [&](TSequence& root, std::size_t, std::size_t) {
                         benchmark::DoNotOptimize(root.FirstChild);
                         ++games;
                       });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["games"] = static_cast<double>(games);
  state.counters["peakMiB"] = PeakMiB();
}
BENCHMARK(BM_StreamCollection)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_BaselineBracketScan(benchmark::State& state) {
  const std::string file = FileOf(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) {
    std::size_t n = 0;
    const char* p = file.data();
    const char* end = p + file.size();
    while ((p = static_cast<const char*>(std::memchr(p, '[', static_cast<std::size_t>(end - p))))) {
      ++n;
      ++p;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_BaselineBracketScan)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
