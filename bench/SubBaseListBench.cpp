// Paging the games list window by a player index of a 100,000-game sub base (two entries a
// game), each beside its baseline in one run:
//   FirstPageByPlayer and NextPageByPlayer (a search and a page of 100 through the window's
//   logic)                                  vs LoadHundredGames (the sub base's own loads of the
//                                              same 100 games, the floor of any page)
// Run: build/default/bench/SubBaseListBench --benchmark_repetitions=5
//        --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "bases/BaseSorting.h"
#include "bases/SubBase.h"
#include "lists/SubBaseList.h"
#include "records/GameFunc.h"

using namespace kessaro;

namespace {

constexpr std::uint32_t kGames = 100000;
constexpr int kPage = 100;

std::string PlayerName(std::uint32_t n, bool white) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s %06u", white ? "w" : "b", static_cast<unsigned>(n));
  return buffer;
}

class TBenchGames : public TGameSource {
 public:
  std::uint32_t GameCount() const override { return kGames; }
  std::uint32_t Identity() const override { return 0xBE7C; }
  bool LoadGame(std::uint32_t number, TGame& game) override {
    game.BoardSize = 19;
    game.Info.BlackPlayer->SetText(kEnglish, PlayerName(number, false));
    game.Info.WhitePlayer->SetText(kEnglish, PlayerName(number, true));
    game.Date = 30000 + number % 20000;
    return true;
  }
};

struct TBenchSetup {
  TBenchGames games;
  TSubBase subBase;
  TBaseSorting index;
  TBenchSetup() {
    subBase.Bind(&games, nullptr, nullptr);
    const std::string path = BenchFolder() + "/players.sbx";
    {
      TBaseSorting writer;
      writer.SetReadOnly(false);
      writer.Open(path);
      writer.SetKeyElements({GI_Player});
      // Keys in order: every black name, then every white name.
      for (bool white : {false, true})
        for (std::uint32_t n = 1; n <= kGames; ++n)
          writer.AddEntry(n, TBaseSorting::FormatKey(GI_Player, PlayerName(n, white), kEnglish));
      writer.Close();
    }
    index.SetReadOnly(true);
    index.Open(path);
    index.SetName("players.sbx");
  }
};

TBenchSetup& Setup() {
  static TBenchSetup setup;
  return setup;
}

struct TQuietHost : TSubBaseListHost {
  void ListChanged() override {}
};

void FirstPageByPlayer(benchmark::State& state) {
  TBenchSetup& s = Setup();
  TQuietHost host;
  TSubBaseList list(host);
  list.SetSubBase(&s.subBase);
  list.SetIndexes({&s.index});
  list.SetPageSize(kPage);
  list.ChooseIndex(1);
  for (auto _ : state) {
    list.SetFromText("b 05");
    list.Search();
    benchmark::DoNotOptimize(list.RowCount());
  }
  if (list.RowCount() != kPage) state.SkipWithError("short page");
}
BENCHMARK(FirstPageByPlayer)->Unit(benchmark::kMillisecond);

void NextPageByPlayer(benchmark::State& state) {
  TBenchSetup& s = Setup();
  TQuietHost host;
  TSubBaseList list(host);
  list.SetSubBase(&s.subBase);
  list.SetIndexes({&s.index});
  list.SetPageSize(kPage);
  list.ChooseIndex(1);
  for (auto _ : state) {
    if (!list.NextEnabled()) list.Search();
    list.NextPage();
    benchmark::DoNotOptimize(list.RowCount());
  }
}
BENCHMARK(NextPageByPlayer)->Unit(benchmark::kMillisecond);

void LoadHundredGames(benchmark::State& state) {
  TBenchSetup& s = Setup();
  std::uint32_t first = 1;
  for (auto _ : state) {
    for (std::uint32_t id = first; id < first + kPage; ++id) {
      TGame game;
      InitGame(game);
      game.GameNo = static_cast<std::int32_t>(id);
      s.subBase.LoadGame(game);
      benchmark::DoNotOptimize(game.GameNo);
      FreeGame(game);
    }
    first = first + kPage > kGames - kPage ? 1 : first + kPage;
  }
}
BENCHMARK(LoadHundredGames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
