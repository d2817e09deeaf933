// The print preview window over real pages, opened by the workspace's action: a 300-move game
// and the joseki net's variations tree of the sample database, at 100 % and "Whole Page", and
// after a page setup change. Screenshots go to screenshots/preview-*.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <filesystem>

#include "printing/PrintPreview.h"
#include "printing/qt/PrintPreviewView.h"
#include "printing/qt/QtPrintTarget.h"
#include "support/qt/Screenshot.h"
#include "workspace/WorkspaceFixture.h"

namespace kessaro::test {
namespace {

constexpr const char* kLongGame = "/usr/share/goban/Hon-69-2.mgt";  // 301 moves

// Shows the preview the action asks for (not modal, so that the test goes on) with pages of
// A4 at 600 pixels per inch, and lets the test look at it.
class ShowingUi : public TNullCommandUi {
 public:
  void RunPrintPreview(TPrintPreviewJob& job) override {
    TPrintPreviewView view(
        [&job](TPrintOptions& options) {
          TPictureTarget target(4960, 7016, 600, 600);
          job.MakePages(options, target);
          return target.TakePages();
        },
        PageSetup, job.Print);
    view.setWindowState(Qt::WindowNoState);
    view.resize(1100, 800);
    view.show();
    QApplication::processEvents();
    view.SetOptions(*job.Options);
    QApplication::processEvents();
    Look(view);
  }
  TPrintPreview::TPageSetupRunner PageSetup;
  std::function<void(TPrintPreviewView&)> Look;
};

void Shot(TPrintPreviewView& view, const char* name) {
  QApplication::processEvents();
  SaveScreenshot(view, name);
}

QString Status(TPrintPreviewView& view) {
  return view.findChild<QStatusBar*>()->findChild<QLabel*>()->text();
}

TEST(PrintPreviewWindow, AGameAtFullSizeWholePageAndAfterPageSetup) {
  if (!std::filesystem::exists(kLongGame)) GTEST_SKIP() << kLongGame << " is not installed";
  TWorkspaceFixture f;
  auto made = f.Host.CreateGameWindow();
  auto& game = dynamic_cast<TGameForm&>(*made->Form());
  ASSERT_TRUE(game.LoadFile(kLongGame));
  game.Initialize();
  TWorkspaceWindow& window = *made;
  f.Workspace->AddWindow(std::move(made));
  f.Workspace->ActivateWindow(window);
  TPrintOptions& options = f.Workspace->PrintOptions();
  options.Settings[dtGame].MaxDiagrams = 12;
  options.Settings[dtGame].MovesPerDiagram = {50};
  ShowingUi ui;
  ui.PageSetup = [](TPrintOptions& copy) {
    copy.Current().MaxDiagrams = 2;
    copy.Current().MovesPerDiagram = {100, 201};
    return true;
  };
  int pagesBefore = 0;
  ui.Look = [&](TPrintPreviewView& view) {
    TPrintPreview& p = view.Logic();
    pagesBefore = p.PageCount();
    EXPECT_GE(pagesBefore, 2);
    Shot(view, "preview-game-100.png");
    p.ZoomItemChosen(kZoomWholePageItem, "Whole Page");
    Shot(view, "preview-game-whole-page.png");
    p.LastPage();
    QTest::mouseClick(view.findChild<QPushButton*>("btnPageSetup"), Qt::LeftButton);
    EXPECT_EQ(p.CurrentPage(), 1);
    EXPECT_LT(p.PageCount(), pagesBefore);
    EXPECT_EQ(Status(view), QString(" Page 1 (%1)").arg(p.PageCount()));
    Shot(view, "preview-game-after-page-setup.png");
  };
  ASSERT_TRUE(f.Workspace->Execute(TAction::actPrintPreview, ui));
  EXPECT_GE(pagesBefore, 2);
}

TEST(PrintPreviewWindow, TheJosekiNetsVariationsTree) {
  const std::string home = SampleHome("preview-tree");
  ASSERT_FALSE(home.empty());
  TWorkspaceFixture f(SampleSettings(home));
  f.Host.RealNetForms = true;
  f.Workspace->LoadSettings();
  ASSERT_NE(f.Workspace->OpenJoseki(), nullptr);
  f.Workspace->PrintOptions().DiagramType = dtVariationsTree;
  ShowingUi ui;
  bool looked = false;
  ui.Look = [&](TPrintPreviewView& view) {
    looked = true;
    EXPECT_GE(view.Logic().PageCount(), 1);
    Shot(view, "preview-tree-100.png");
    view.Logic().ZoomItemChosen(kZoomWholePageItem, "Whole Page");
    Shot(view, "preview-tree-whole-page.png");
  };
  f.Workspace->Execute(TAction::actPrintPreview, ui);
  EXPECT_TRUE(looked);
}

}  // namespace
}  // namespace kessaro::test
