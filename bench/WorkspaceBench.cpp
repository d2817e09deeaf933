// The program's exit: the workspace writes its settings, closes and frees the position base,
// which saves the user's changes. ExitWith1000Changes exits after 1,000 own moves with their
// comments were stored into a base of 1,000 saved positions; ExitUnchanged is the same exit
// with nothing to write, side by side in one run.
// Run: build/default/bench/WorkspaceBench --benchmark_repetitions=5
//        --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>

#include "BenchFolder.h"
#include "bases/PositionBase.h"
#include "display/NullGraphics.h"
#include "platform/Registry.h"
#include "workspace/wspMain.h"

using namespace kessaro;

namespace {

// Every move Store writes goes under this one corner region.
const TRegionWord kCorner = MakeRegion(rkCorner, 10, 10);

// Both window factories return nullptr, every question to the user answers false and Random always
// returns 0.
class TBenchHost : public TWorkspaceHost {
 public:
  std::unique_ptr<TWorkspaceWindow> CreateNetWindow(TSubNety*, TPositionBase*) override {
    return nullptr;
  }
  std::unique_ptr<TWorkspaceWindow> CreateGameWindow() override { return nullptr; }
  void DisposeWindow(std::unique_ptr<TWorkspaceWindow>) override {}
  TScreenRect DesktopRect() const override { return {0, 0, 1920, 1080}; }
  TScreenRect WorkArea() const override { return {0, 0, 1920, 1040}; }
  TPanelPlace PanelPlace() const override { return {0, 0, 300, 500}; }
  void SetPanelPlace(const TPanelPlace&) override {}
  void ShowMessage(const std::string&) override {}
  bool AskOkCancel(const std::string&) override { return false; }
  bool AskYesNo(const std::string&) override { return false; }
  int Random(int) override { return 0; }
};

// The fixed seed gives the same 1,000 positions in each run: seed 1 fills the pristine base and
// seed 2 makes the added ones. Each has 30 placements that alternate between the values 1 and 2,
// and a cell hit twice keeps only its last value.
std::vector<TMatrix> Positions(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<TMatrix> list;
  for (int i = 0; i < 1000; ++i) {
    TMatrix m(100, 0);
    for (int s = 0; s < 30; ++s) m[rng() % m.size()] = static_cast<std::uint8_t>(1 + s % 2);
    list.push_back(m);
  }
  return list;
}

// Ids run from first to first + size - 1, and each position's move and comment share its id. With
// first = 1001 the ids are 1001..2000, so they never meet the pristine base's 1..1000.
void Store(TPositionBase& base, const std::vector<TMatrix>& positions, std::uint32_t first) {
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const auto id = static_cast<std::uint32_t>(first + i);
    base.StoreMoves(positions[i], kCorner, {{MakeMove(2, 3), 0, 0, id}});
    TStringSet comment;
    comment.SetText(kEnglish,
                    "A comment of the user on this position, number " + std::to_string(id));
    base.CommentBase().Write(id, &comment);
  }
}

// The registry lives in memory and points only the user game base at folder. Every other base
// folder is written as an empty string.
std::unique_ptr<TMainWorkSpace> Open(TBenchHost& host, TNullGraphics& graphics,
                                     const std::string& folder) {
  auto key = std::make_unique<TMemoryRegistry>();
  WriteString(*key, "User Game Base Dir", folder);
  for (const char* name : {"Game Base Dir", "Vars Base Dir", "Index Path", "Net Path", "Sub Path"})
    WriteString(*key, name, "");
  auto workspace = std::make_unique<TMainWorkSpace>(host, graphics, nullptr, std::move(key),
                                                    TWorkspacePanes{}, nullptr, 1000);
  // Pristine and Exit reach Holder().PositionBase() only after this call.
  workspace->LoadSettings();
  return workspace;
}

// A base of 1,000 saved positions, copied afresh before each exit.
const std::string& Pristine() {
  // Built once, on the first call. The workspace is destroyed when this lambda ends, and that exit
  // saves the 1,000 stored positions into pattern/base.
  static const std::string folder = [] {
    const std::string pattern = BenchFolder() + "/workspace";
    TBenchHost host;
    TNullGraphics graphics;
    std::filesystem::create_directories(pattern + "/base");
    auto workspace = Open(host, graphics, pattern + "/base");
    Store(*workspace->Holder().PositionBase(), Positions(1), 1);
    return pattern;
  }();
  return folder;
}

// The setup runs with timing paused, so only SaveSettings and the destruction that follows it are
// measured.
void Exit(benchmark::State& state, bool changed) {
  const std::string base = Pristine() + "/base";
  const std::string run = Pristine() + "/run";
  const auto added = Positions(2);
  TBenchHost host;
  TNullGraphics graphics;
  for (auto _ : state) {
    state.PauseTiming();
    // The old run folder is removed so each exit starts from the pristine copy rather than from
    // the previous iteration's saved changes.
    std::filesystem::remove_all(run);
    std::filesystem::copy(base, run);
    auto workspace = Open(host, graphics, run);
    if (changed) Store(*workspace->Holder().PositionBase(), added, 1001);
    state.ResumeTiming();
    workspace->SaveSettings();
    workspace.reset();
  }
}

void ExitWith1000Changes(benchmark::State& state) {
  Exit(state, true);
}
void ExitUnchanged(benchmark::State& state) {
  Exit(state, false);
}

// A fixed count of 5 bounds the number of untimed folder copies made per repetition.
BENCHMARK(ExitWith1000Changes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ExitUnchanged)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
