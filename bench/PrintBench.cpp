// Printing to PDF through the desktop's PDF target, as Export PDF and `kessaro --print-pdf`
// print:
//   BM_GameToPdf   a game of the sample collection with at least 300 moves, default game
//                  settings (50; 50; 100 moves per diagram), layout and diagrams into a PDF
//                  file that is closed each time
//   BM_TreeToPdf   the variations tree of a net built from the sample collection, below its
//                  most played first move, diagrams of up to ten moves each until about 200
//                  nodes are printed
// Both need the sample collection (/usr/share/goban, package goban-original-games) and skip
// without it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "bases/DatabaseBuilder.h"
#include "display/BoardProperties.h"
#include "display/NullGraphics.h"
#include "display/qt/QtCanvas.h"
#include "printing/PrintDiagrams.h"
#include "printing/PrintRequest.h"
#include "printing/qt/QtPrintTarget.h"
#include "workspace/GameForm.h"
#include "workspace/PrintSource.h"

namespace kessaro {
namespace {

namespace fs = std::filesystem;

const char* const kCollection = "/usr/share/goban";

// The first SGF file of the collection whose game has at least 300 moves.
std::string LongGame() {
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kCollection, ec))
    if (e.path().extension() == ".sgf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    int moves = 0;
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
      moves += text[i] == ';' && (text[i + 1] == 'B' || text[i + 1] == 'W') && text[i + 2] == '[';
    if (moves >= 300) return f.string();
  }
  return {};
}

struct TPrintRun {
  TQtGraphics Graphics{1};
  TBoardProperties Appearance{Graphics};
  TPrintRun() { SetPrintAppearance(Appearance); }
  // One printout into a fresh PDF file; the pages printed, 0 on failure.
  int Print(TBoardForm& window, TPrintOptions options, TPrintRecord* record = nullptr) {
    TPdfTarget target(QString::fromStdString(BenchFolder() + "/bench.pdf"));
    ComputePageLayout(options, window, target);
    int pageY = 0;
    const bool ok = PrintDiagrams(options, window, Appearance, pageY, jpSingle, target, record);
    return ok && target.Finish() ? target.PageCount() : 0;
  }
};

void BM_GameToPdf(benchmark::State& state) {
  const std::string file = LongGame();
  if (file.empty()) return state.SkipWithError("no game of 300 moves in the sample collection");
  TNullBoardFormHost host;
  TNullGraphics graphics;
  TGameForm window(host, graphics);
  if (!window.LoadFile(file)) return state.SkipWithError("unreadable game");
  window.Initialize();
  TPrintRun run;
  const TPrintOptions options = DefaultPrintOptions();
  int pages = 0;
  for (auto _ : state) pages = run.Print(window, options);
  if (pages == 0) state.SkipWithError("the printout failed");
  state.counters["pages"] = pages;
}
BENCHMARK(BM_GameToPdf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_TreeToPdf(benchmark::State& state) {
  static const std::string home = [] {
    std::vector<std::string> missing;
    const std::vector<std::string> files = CollectInputFiles({kCollection}, missing);
    const std::string folder = BenchFolder() + "/home";
    TBuildSummary summary;
    return !files.empty() && BuildDatabase(files, folder, TBuildOptions{}, summary) ? folder
                                                                                    : std::string();
  }();
  if (home.empty()) return state.SkipWithError("no net could be built from the collection");
  TPrintRequest request;
  request.Source = home;
  request.Line = {"dc"};
  request.Type = dtVariationsTree;
  TPrintSource source;
  std::string error;
  if (!source.Open(request, error)) return state.SkipWithError(error.c_str());
  TPrintOptions options = DefaultPrintOptions();
  source.Apply(options);
  options.Current().MovesPerDiagram = {10};
  options.Current().MaxDiagrams = 10000;
  // As many diagrams as print about 200 nodes.
  TPrintRun run;
  TPrintRecord record;
  run.Print(source.Window(), options, &record);
  int nodes = 0, diagrams = 0;
  for (const TPrintedDiagram& d : record.Diagrams) {
    nodes += d.LastMove - d.FirstMove + 1;
    ++diagrams;
    if (nodes >= 200) break;
  }
  options.Current().MaxDiagrams = diagrams;
  int pages = 0;
  for (auto _ : state) pages = run.Print(source.Window(), options);
  if (pages == 0) state.SkipWithError("the printout failed");
  state.counters["pages"] = pages;
  state.counters["diagrams"] = diagrams;
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_TreeToPdf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
}  // namespace kessaro
