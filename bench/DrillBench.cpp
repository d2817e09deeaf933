// The drill's choice of the next question, on the joseki net built from the professional
// collection (every file of /usr/share/goban) with a review log of 10,000 cards: the net's
// positions reviewed, one in three due today, and cards of other nets filling the log.
//   BM_NextQuestion  picking the card (due first, then new) and setting up its question
//   BM_LoadLog       opening the log and reading its cards, as a drill does once at its start
// Run: build/default/bench/DrillBench --benchmark_repetitions=5
//        --benchmark_report_aggregates_only=true
// KESSARO_BENCH_CARDS sets the number of cards in the log (default 10000).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "bases/BaseHolder.h"
#include "bases/DatabaseBuilder.h"
#include "workspace/Drill.h"

using namespace kessaro;

namespace {

constexpr std::int64_t kToday = 20000;
constexpr std::int64_t kNow = kToday * 86400 + 3600;

struct TWorld {
  std::string Home = BenchFolder() + "/home";
  std::string LogFile = BenchFolder() + "/home/" + kReviewLogName;
  TBaseHolder Holder;
  TReviewLog Log;
  std::unique_ptr<TDrill> Drill;
  std::size_t Positions = 0, Cards = 0;
  bool Ok = false;

  TWorld() {
    std::vector<std::string> missing;
    const std::vector<std::string> files = CollectInputFiles({"/usr/share/goban"}, missing);
    TBuildSummary summary;
    if (files.empty() || !BuildDatabase(files, Home, {}, summary)) return;
    Holder.SetReadOnly(true);
    Holder.ApplyStartDirs(DefaultHolderDirs(Home));
    TSubNety* net = Holder.JosekiNet();
    if (net == nullptr || !net->Rewind()) return;
    TDrillOptions options;
    options.Rules.Band = *ParseBand("all");
    options.CollectDepth = 12;
    options.MaxPositions = 3000;
    const char* env = std::getenv("KESSARO_BENCH_CARDS");
    const int cards = env != nullptr ? std::atoi(env) : 10000;
    {
      // The positions of the net, to make cards of.
      TDrill collector(*net, nullptr, nullptr, options, 1);
      if (!collector.Collect()) return;
      Positions = collector.Positions().size();
      if (!Log.Open(LogFile)) return;
      Log.Close();
      sqlite3* db = nullptr;
      if (sqlite3_open(LogFile.c_str(), &db) != SQLITE_OK) return;
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      sqlite3_stmt* card = nullptr;
      sqlite3_stmt* review = nullptr;
      sqlite3_prepare_v2(db, "INSERT INTO cards VALUES(?, ?, 5.0, 5.0, ?, ?, ?, 3, 2, 0)", -1,
                         &card, nullptr);
      sqlite3_prepare_v2(db,
                         "INSERT INTO reviews(card, time, rating, orientation, move)"
                         " VALUES(?, ?, 3, 0, 'dc')",
                         -1, &review, nullptr);
      for (int i = 0; i < cards; ++i) {
        const std::size_t p = static_cast<std::size_t>(i);
        const std::string id =
            p < Positions ? collector.Positions()[p].Card : "other-" + std::to_string(i);
        const std::string moves = p < Positions ? PathText(collector.Positions()[p].Path) : "";
        // Days from 30 ago to 60 ahead: about one card in three is due.
        const std::int64_t due = kToday - 30 + (i * 7919) % 90;
        sqlite3_bind_text(card, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(card, 2, moves.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(card, 3, due - 40);
        sqlite3_bind_int64(card, 4, due - 5);
        sqlite3_bind_int64(card, 5, due);
        sqlite3_step(card);
        sqlite3_reset(card);
        sqlite3_bind_text(review, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(review, 2, (due - 5) * 86400);
        sqlite3_step(review);
        sqlite3_reset(review);
      }
      sqlite3_finalize(card);
      sqlite3_finalize(review);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    if (!Log.Open(LogFile)) return;
    Drill = std::make_unique<TDrill>(*net, nullptr, &Log, options, 7);
    Cards = Drill->Cards().size();
    Ok = Drill->Collect() && Drill->NextQuestion(kNow).has_value();
  }
};

TWorld& World() {
  static TWorld world;
  return world;
}

void BM_NextQuestion(benchmark::State& state) {
  TWorld& w = World();
  if (!w.Ok) return state.SkipWithError("no database or log");
  std::size_t asked = 0;
  for (auto _ : state) asked += w.Drill->NextQuestion(kNow).has_value();
  benchmark::DoNotOptimize(asked);
  state.counters["positions"] = static_cast<double>(w.Positions);
  state.counters["cards"] = static_cast<double>(w.Cards);
}
BENCHMARK(BM_NextQuestion)->Unit(benchmark::kMillisecond);

void BM_LoadLog(benchmark::State& state) {
  TWorld& w = World();
  if (!w.Ok) return state.SkipWithError("no database or log");
  std::size_t cards = 0;
  for (auto _ : state) {
    TReviewLog log;
    if (!log.Open(w.LogFile)) return state.SkipWithError("the log does not open");
    cards += log.LoadCards().size();
  }
  benchmark::DoNotOptimize(cards);
}
BENCHMARK(BM_LoadLog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
