// The control panel: the action states recomputed for a board window (the window's own answers
// beside the whole update that asks the window, the workspace and the panel), and the board
// copied to the clipboard as SVG and PNG: a full 19 x 19 game at 24-pixel cells with the
// default pictures, beside the plain raster drawing of the same board as the baseline.
#include <benchmark/benchmark.h>

#include <memory>

#include "display/Board.h"
#include "display/BoardProperties.h"
#include "display/NullGraphics.h"
#include "display/qt/BoardPicture.h"
#include "display/qt/QtCanvas.h"
#include "platform/Registry.h"
#include "workspace/GameForm.h"
#include "workspace/Main.h"

namespace kessaro {
namespace {

// A 19 x 19 game of 200 moves on a board of 24-pixel cells.
std::string LongGame() {
  std::string sgf = "(;SZ[19]";
  int n = 0;
  for (int y = 0; y < 19 && n < 200; ++y)
    for (int x = 0; x < 19 && n < 200; ++x)
      if ((x * 7 + y * 3) % 5 != 0) {
        sgf += n % 2 ? ";W[" : ";B[";
        sgf += static_cast<char>('a' + x);
        sgf += static_cast<char>('a' + y);
        sgf += ']';
        ++n;
      }
  return sgf + ")";
}

struct Workspace : TControlPanelTarget, TNullControlPanelHost {
  TNullBoardFormHost host;
  TQtGraphics graphics;
  TBoardProperties clipboard{graphics};
  std::vector<std::unique_ptr<TGameForm>> forms;

  Workspace() {
    TMemoryRegistry registry;
    clipboard.LoadFromRegistry(registry, "Clipboard Board Properties");
    clipboard.Update();
    for (int i = 0; i < 3; ++i) {
      forms.push_back(std::make_unique<TGameForm>(host, graphics));
      forms.back()->LoadText(LongGame());
      forms.back()->Initialize();
      forms.back()->Board().Properties = &clipboard;
      forms.back()->Board().SetSize(24 * 19 + 2, 24 * 19 + 2);
      forms.back()->Forward(0);
    }
  }
  // The workspace's answers as the program gives them for three board windows.
  void AnswerStates(TActionAnswers& answers) const override {
    for (const TAction a :
         {TAction::actImportJoseki, TAction::actSaveBase, TAction::actJoseki, TAction::actSound,
          TAction::actDuplicateBoard, TAction::actCreateTestBoard, TAction::actCreateGameBoard,
          TAction::actSwitchWindow, TAction::actClose, TAction::actCloseAll, TAction::actCopy})
      Answer(answers, a) = EnabledIf(true);
  }
  bool Execute(TAction, TCommandUi&) override { return false; }
  TCommandTarget* ActiveCommands() override { return forms.front().get(); }
  TBoardForm* ActiveBoard() const override { return forms.front().get(); }
  std::vector<TBoardForm*> BoardWindows() const override {
    return {forms[0].get(), forms[1].get(), forms[2].get()};
  }
  std::vector<TWindowItem> WindowItems() const override { return {}; }
  void ChooseWindowItem(const void*) override {}

  void ShowActionStates(const TActionStates& states) override {
    benchmark::DoNotOptimize(states.data());
  }
};

void BM_BoardWindowStates(benchmark::State& state) {
  Workspace ws;
  const TBoardForm& form = *ws.forms.front();
  for (auto _ : state) {
    TActionAnswers answers{};
    form.AnswerStates(answers);
    benchmark::DoNotOptimize(answers.data());
  }
}
BENCHMARK(BM_BoardWindowStates)->Unit(benchmark::kMicrosecond);

void BM_UpdateActions(benchmark::State& state) {
  Workspace ws;
  TControlPanel panel(ws);
  panel.SetTarget(&ws);
  for (auto _ : state) panel.UpdateActions();
}
BENCHMARK(BM_UpdateActions)->Unit(benchmark::kMicrosecond);

void BM_DrawBoardRaster(benchmark::State& state) {
  Workspace ws;
  TBoard& board = ws.forms.front()->Board();
  if (!ws.clipboard.BlackStone.UseBitmap())
    state.SkipWithError("default pictures not found beside the program");
  auto image = ws.graphics.CreateImage(board.Width(), board.Height());
  board.ShowNumbers = true;
  for (auto _ : state) board.DrawTo(*image, {0, 0, board.Width(), board.Height()});
}
BENCHMARK(BM_DrawBoardRaster)->Unit(benchmark::kMillisecond);

void BM_CopyBoard19(benchmark::State& state) {
  Workspace ws;
  TBoard& board = ws.forms.front()->Board();
  if (!ws.clipboard.BlackStone.UseBitmap())
    state.SkipWithError("default pictures not found beside the program");
  for (auto _ : state) CopyBoardToClipboard(board, ws.clipboard);
}
BENCHMARK(BM_CopyBoard19)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kessaro
