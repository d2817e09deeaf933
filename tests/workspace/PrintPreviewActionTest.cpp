// The "Print Preview..." action: which window is previewed (a private copy of a board window,
// the focused game of a games list as game diagrams, nothing for a net window shaded for a
// search), pages made from the copy, and the preview's zoom kept over a restart.
#include <gtest/gtest.h>

#include <functional>

#include "printing/PrintPreview.h"
#include "printing/RecordingTarget.h"
#include "records/GameFunc.h"
#include "workspace/WorkspaceFixture.h"

namespace kessaro::test {
namespace {

// What the preview was given, with the pages it made into a recording target.
class PreviewUi : public TNullCommandUi {
 public:
  void RunPrintPreview(TPrintPreviewJob& job) override {
    ++Runs;
    TypeShown = job.Options->DiagramType;
    TRecordingPrintTarget target;
    Made = job.MakePages(*job.Options, target);
    Pages = target.PageCount();
    if (OnRun) OnRun(job);
  }
  int Runs = 0, Pages = 0;
  bool Made = false;
  TDiagramType TypeShown = dtPosition;
  std::function<void(TPrintPreviewJob&)> OnRun;
};

// A 19 x 19 game of `moves` moves along the lines from the corners, none captured.
struct TestGame {
  explicit TestGame(int moves) {
    InitGame(game);
    game.GameNo = 3;
    game.BoardSize = 19;
    game.Flags |= kGameHasMoves;
    game.NumberOfMoves = static_cast<std::uint16_t>(moves);
    game.Moves.resize(static_cast<std::size_t>(moves) + 1);
    for (int j = 1; j <= moves; ++j) {
      const int x = 1 + (j - 1) % 19, y = j % 2 == 1 ? 3 + (j - 1) / 38 : 17 - (j - 1) / 38;
      game.Moves[static_cast<std::size_t>(j)].Point = static_cast<std::uint16_t>(x | (y << 8));
    }
  }
  ~TestGame() { FreeGame(game); }
  TGame game;
};

TEST(PrintPreviewAction, PreviewsAPrivateCopyOfTheGameWindow) {
  TWorkspaceFixture f;
  const TestGame g(40);
  TWorkspaceWindow* window = f.Workspace->OpenGameWindow(g.game, 12, 0);
  ASSERT_NE(window, nullptr);
  const TSequence* node = window->Form()->Current();
  ASSERT_TRUE(f.Workspace->State(TAction::actPrintPreview)->Enabled);
  PreviewUi ui;
  // The copy is what the preview shows: the user's window never moves while pages are made.
  ui.OnRun = [&](TPrintPreviewJob&) { EXPECT_EQ(window->Form()->Current(), node); };
  EXPECT_TRUE(f.Workspace->Execute(TAction::actPrintPreview, ui));
  EXPECT_EQ(ui.Runs, 1);
  EXPECT_TRUE(ui.Made);
  EXPECT_GE(ui.Pages, 1);
  EXPECT_EQ(window->Form()->Current(), node);
  EXPECT_EQ(window->Form()->MoveNumber(), 12);
}

TEST(PrintPreviewAction, NothingForAShadedNetWindowOrAListWithoutAFocusedGame) {
  TWorkspaceFixture f;
  auto net = f.Host.CreateNetWindow(nullptr, nullptr);
  auto& shaded = static_cast<TFakeWindow&>(*net);
  shaded.Form()->Initialize();
  shaded.Setting = true;
  f.Workspace->AddWindow(std::move(net));
  f.Workspace->ActivateWindow(shaded);
  PreviewUi ui;
  EXPECT_FALSE(f.Workspace->State(TAction::actPrintPreview)->Enabled);
  f.Workspace->Execute(TAction::actPrintPreview, ui);
  EXPECT_EQ(ui.Runs, 0);

  auto made = std::make_unique<TFakeWindow>(TWindowKind::wkSubBaseList, nullptr);
  TFakeWindow& list = *made;
  f.Workspace->AddWindow(std::move(made));
  f.Workspace->ActivateWindow(list);
  f.Workspace->PrintOptions().DiagramType = dtVariationsTree;
  f.Workspace->Execute(TAction::actPrintPreview, ui);
  EXPECT_EQ(ui.Runs, 0) << "no game is focused";

  // A focused game is previewed as game diagrams; the user's type comes back after.
  const TestGame g(30);
  list.FocusedGame = &g.game;
  f.Workspace->Execute(TAction::actPrintPreview, ui);
  EXPECT_EQ(ui.Runs, 1);
  EXPECT_EQ(ui.TypeShown, dtGame);
  EXPECT_TRUE(ui.Made);
  EXPECT_EQ(f.Workspace->PrintOptions().DiagramType, dtVariationsTree);
  // A type chosen in the preview's page setup stays.
  ui.OnRun = [](TPrintPreviewJob& job) { job.Options->DiagramType = dtPosition; };
  f.Workspace->Execute(TAction::actPrintPreview, ui);
  EXPECT_EQ(f.Workspace->PrintOptions().DiagramType, dtPosition);
}

// A settings key that forwards to one that outlives the workspace, for a restart.
class SharedKey : public TRegistryKey {
 public:
  explicit SharedKey(TRegistryKey& key) : key_(key) {}
  std::optional<TRegValue> QueryValue(const std::string& name) const override {
    return key_.QueryValue(name);
  }
  bool SetValue(const std::string& name, const TRegValue& value) override {
    return key_.SetValue(name, value);
  }
  bool DeleteValue(const std::string& name) override { return key_.DeleteValue(name); }
  std::unique_ptr<TRegistryKey> OpenSubKey(const std::string& path, bool create) override {
    return key_.OpenSubKey(path, create);
  }

 private:
  TRegistryKey& key_;
};

class NoScreen : public TPrintPreviewHost {
 public:
  TPreviewSize ClientSize() const override { return {800, 600}; }
  int ScreenDpiX() const override { return 96; }
  int ScreenDpiY() const override { return 96; }
  void PlacePaper(const TRect&) override {}
  TPreviewSize ScrollBy(int, int) override { return {}; }
  void ShowZoom(const std::string&) override {}
  void EnablePaging(bool, bool) override {}
  void ShowStatus(const std::string&) override {}
  void RepaintPage() override {}
};

TEST(PrintPreviewAction, TheZoomComesBackAfterARestart) {
  TMemoryRegistry settings;
  const TestGame g(20);
  {
    TWorkspaceFixture f(std::make_unique<SharedKey>(settings));
    f.Workspace->LoadSettings();
    ASSERT_NE(f.Workspace->OpenGameWindow(g.game, 0, 0), nullptr);
    PreviewUi ui;
    ui.OnRun = [](TPrintPreviewJob& job) {
      NoScreen screen;
      TPrintPreview preview(
          screen,
          [&job](TPrintOptions& o) {
            TRecordingPrintTarget target;
            job.MakePages(o, target);
            return target.PageCount();
          },
          {}, {}, " Page %d (%d)");
      preview.SetOptions(*job.Options);
      preview.ZoomEntered("37,5%");
    };
    f.Workspace->Execute(TAction::actPrintPreview, ui);
    ASSERT_EQ(ui.Runs, 1);
    f.Workspace->SaveSettings();
  }
  TWorkspaceFixture again(std::make_unique<SharedKey>(settings));
  again.Workspace->LoadSettings();
  EXPECT_EQ(again.Workspace->Options().PrintOptions.Zoom, 37.5);
}

}  // namespace
}  // namespace kessaro::test
