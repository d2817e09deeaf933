// Print preview costs, targets: opening under 500 ms, a zoom change under 50 ms.
//   OpenPreview: the preview of a 300-move game (a hidden game window over it), from making the
//     window to the first page painted: page layout, every diagram drawn into the page pictures
//     (A4 at 600 pixels per inch), the window built and shown, page 1 painted at 100 %
//   DragStep: the page at 150 % scrolled by 10 pixels and painted again
//   MakePagesOfA300MoveGame: the part of the opening that makes the pages
//   ZoomChange: the open preview zoomed between 75 % and 150 % (typed), the paper placed again
//     and the page painted at the new size
// Run: build/default/bench/PrintPreviewBench --benchmark_repetitions=5
//        --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <string>

#include "display/BoardProperties.h"
#include "display/NullGraphics.h"
#include "printing/PrintDiagrams.h"
#include "printing/qt/PrintPreviewView.h"
#include "printing/qt/QtPrintTarget.h"
#include "workspace/GameForm.h"

using namespace kessaro;

namespace {

// A professional game of 301 moves from the collection of historical games when installed,
// else a game of 300 moves without captures.
constexpr const char* kGameFile = "/usr/share/goban/Hon-69-2.mgt";

std::string QuietGame(int moves) {
  std::string s = "(;GM[1]SZ[19]PB[Black]PW[White]";
  for (int i = 0; i < moves; ++i) {
    const int k = i / 2, column = (k / 19) * 4 + (i % 2) * 2, row = k % 19;
    s += std::string(i % 2 ? ";W[" : ";B[") + char('a' + column) + char('a' + row) + "]";
  }
  return s + ")";
}

struct Game {
  Game() {
    if (!std::filesystem::exists(kGameFile) || !form.LoadFile(kGameFile))
      form.LoadText(QuietGame(300));
    form.Initialize();
    properties.Background.SetColor(MakeColor(255, 255, 255));
    properties.Background.SetUseBitmap(false);
    properties.BlackStone.SetColor(0);
    properties.BlackStone.SetUseBitmap(false);
    properties.WhiteStone.SetColor(MakeColor(255, 255, 255));
    properties.WhiteStone.SetUseBitmap(false);
    properties.Update();
  }
  TNullBoardFormHost host;
  TNullGraphics graphics;
  TGameForm form{host, graphics};
  TBoardProperties properties{graphics};
};

std::unique_ptr<TPrintPreviewView> OpenPreview(Game& game, TPrintOptions& options) {
  auto view = std::make_unique<TPrintPreviewView>(
      [&game](TPrintOptions& o) {
        TPictureTarget target(4960, 7016, 600, 600);
        ComputePageLayout(o, game.form, target);
        int pageY = 0;
        PrintDiagrams(o, game.form, game.properties, pageY, jpSingle, target);
        return target.TakePages();
      },
      TPrintPreview::TPageSetupRunner(), TPrintPreview::TPrintRunner());
  view->setWindowState(Qt::WindowNoState);
  view->resize(1200, 900);
  view->SetOptions(options);
  view->show();
  // The window as it is on screen, the page painted where the scroll box shows it.
  view->grab();
  return view;
}

void OpenPreviewOfA300MoveGame(benchmark::State& state) {
  Game game;
  int pages = 0;
  for (auto _ : state) {
    TPrintOptions options = DefaultPrintOptions();
    auto view = OpenPreview(game, options);
    pages = view->Logic().PageCount();
    state.PauseTiming();
    view.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(OpenPreviewOfA300MoveGame)->Unit(benchmark::kMillisecond);

void ZoomChange(benchmark::State& state) {
  Game game;
  TPrintOptions options = DefaultPrintOptions();
  auto view = OpenPreview(game, options);
  bool large = false;
  for (auto _ : state) {
    large = !large;
    view->Logic().ZoomEntered(large ? "150" : "75");
    view->grab();
  }
}
BENCHMARK(ZoomChange)->Unit(benchmark::kMillisecond);

// Dragging at 150 %: a step of 10 pixels down and back, the window painted again.
void DragStep(benchmark::State& state) {
  Game game;
  TPrintOptions options = DefaultPrintOptions();
  options.Zoom = 150;
  auto view = OpenPreview(game, options);
  int step = 10;
  for (auto _ : state) {
    step = -step;
    view->ScrollBy(0, step);
    view->grab();
  }
}
BENCHMARK(DragStep)->Unit(benchmark::kMillisecond);

// The share of the opening that makes the pages (layout and diagrams into pictures).
void MakePagesOfA300MoveGame(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    TPrintOptions options = DefaultPrintOptions();
    TPictureTarget target(4960, 7016, 600, 600);
    ComputePageLayout(options, game.form, target);
    int pageY = 0;
    PrintDiagrams(options, game.form, game.properties, pageY, jpSingle, target);
    benchmark::DoNotOptimize(target.TakePages());
  }
}
BENCHMARK(MakePagesOfA300MoveGame)->Unit(benchmark::kMillisecond);

}  // namespace
