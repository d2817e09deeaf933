// The workspace over real windows: a board window closed by the user leaves the list and is
// freed, a locked one stays; the panes follow the active window; the control panel shell's
// menu and close reach the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>

#include "display/NullGraphics.h"
#include "display/qt/QtCanvas.h"
#include "platform/Registry.h"
#include "workspace/qt/BoardWindow.h"
#include "workspace/qt/PanelShell.h"
#include "workspace/qt/WorkspaceHost.h"

namespace kessaro::test {
namespace {

struct TQtWorkspace {
  TQtWorkspace() : host(graphics, &panel) {
    joseki = new TQtJosekiCommentPane;
    game = new TQtGameCommentPane;
    info = new TQtSubNetyInfoPane;
    nety = new TNetyCommentPlaceholder;
    for (QWidget* pane : std::initializer_list<QWidget*>{nety, game, info, joseki})
      panel.AddPane(pane);
    workspace = std::make_unique<TMainWorkSpace>(
        host, graphics, nullptr, std::make_unique<TMemoryRegistry>(),
        TWorkspacePanes{nety, game, info, joseki}, nullptr, 1000);
    host.SetProperties(&workspace->WindowProperties());
  }

  TQtGraphics graphics;
  TPanelShell panel;
  TQtJosekiCommentPane* joseki;
  TQtGameCommentPane* game;
  TQtSubNetyInfoPane* info;
  TNetyCommentPlaceholder* nety;
  TQtWorkspaceHost host;
  std::unique_ptr<TMainWorkSpace> workspace;
};

TGame Players() {
  TGame game;
  game.BoardSize = 19;
  game.Flags = kGameHasMoves;
  game.Moves.resize(1);
  game.Info.WhitePlayer = std::make_unique<TStringSet>();
  game.Info.WhitePlayer->SetText(kEnglish, "Go Seigen");
  return game;
}

TEST(WorkspaceHost, ClosedWindowsLeaveTheListAndLockedOnesStay) {
  TQtWorkspace w;
  auto* window = static_cast<TQtWorkspaceWindow*>(w.workspace->OpenGameWindow(Players(), 0, 0));
  ASSERT_NE(window, nullptr);
  QPointer<QWidget> view = &window->View();
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(w.game->Visible());
  EXPECT_TRUE(view->windowTitle().startsWith("Go Seigen")) << view->windowTitle().toStdString();

  window->Form()->Locked = true;
  view->close();
  EXPECT_EQ(w.workspace->WindowCount(), 1u);
  EXPECT_TRUE(view->isVisible());

  window->Form()->Locked = false;
  view->close();
  EXPECT_EQ(w.workspace->WindowCount(), 0u);
  EXPECT_FALSE(w.game->Visible()) << "no window, no pane";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.isNull()) << "the closed window is freed";
}

TEST(WorkspaceHost, ShellMenuAndCloseReachTheProgram) {
  TQtWorkspace w;
  int josekis = 0, closings = 0;
  w.panel.OnJoseki = [&] { ++josekis; };
  w.panel.OnClosing = [&] { ++closings; };
  EXPECT_EQ(w.panel.windowTitle().toStdString(), "Kessaro Full Edition - Control Panel");
  EXPECT_FALSE(w.panel.JosekiAction()->isEnabled()) << "no joseki net loaded";
  w.panel.SetJosekiEnabled(true);
  w.panel.JosekiAction()->trigger();
  EXPECT_EQ(josekis, 1);
  w.panel.show();
  w.panel.ExitAction()->trigger();
  EXPECT_EQ(closings, 1);
  EXPECT_FALSE(w.panel.isVisible());

  w.host.SetPanelPlace({30, 60, 320, 480});
  EXPECT_EQ(w.panel.geometry(), QRect(30, 60, 320, 480));
}

}  // namespace
}  // namespace kessaro::test
