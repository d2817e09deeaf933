// The workspace over real windows: a board window closed by the user leaves the list and is
// freed, a locked one stays; the panes follow the active window; the control panel's actions,
// menus and close reach the program, and board windows made later answer the panel's keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bases/DatabaseBuilder.h"
#include "bases/HolderHome.h"
#include "bases/NetNodeData.h"
#include "display/NullGraphics.h"
#include "display/qt/QtCanvas.h"
#include "lists/qt/LangListBox.h"
#include "lists/qt/LangListView.h"
#include "lists/qt/PositionGamesView.h"
#include "platform/Registry.h"
#include "platform/UserHome.h"
#include "strings/qt/EditCommentDialog.h"
#include "support/qt/Modal.h"
#include "support/qt/Screenshot.h"
#include "workspace/NetyForm.h"
#include "workspace/PaneLogics.h"
#include "workspace/SampleHome.h"
#include "workspace/WorkspaceFixture.h"
#include "workspace/qt/BoardWindow.h"
#include "workspace/qt/ControlPanelWindow.h"
#include "workspace/qt/ImportVarsView.h"
#include "workspace/qt/JosekiCommentView.h"
#include "workspace/qt/ListWindow.h"
#include "workspace/qt/PaneViews.h"
#include "workspace/qt/StatsCommentView.h"
#include "workspace/qt/WorkspaceHost.h"

namespace kessaro::test {
namespace {

struct TQtWorkspace {
  explicit TQtWorkspace(
      std::unique_ptr<TRegistryKey> settings = std::make_unique<TMemoryRegistry>())
      : host(graphics, &panel) {
    PlacePaneViews(panes, panel.PanesArea());
    workspace = std::make_unique<TMainWorkSpace>(host, graphics, nullptr, std::move(settings),
                                                 panes.Panes(), nullptr, 1000);
    host.SetProperties(&workspace->WindowProperties());
    host.OnWindowMade = [this](QWidget* view) { panel.AttachBoardWindow(view); };
    panel.Panel().SetTarget(workspace.get());
    workspace->OnUpdateActions = [this] { panel.Panel().UpdateActions(); };
  }
  ~TQtWorkspace() { panel.Panel().SetTarget(nullptr); }

  TQtGraphics graphics;
  TPaneLogics panes;  // outlives its views in the panel
  TControlPanelWindow panel;
  TQtWorkspaceHost host;
  std::unique_ptr<TMainWorkSpace> workspace;
};

TGame Players(const char* white = "Go Seigen") {
  TGame game;
  game.BoardSize = 19;
  game.Flags = kGameHasMoves;
  game.Moves.resize(1);
  game.Info.WhitePlayer = std::make_unique<TStringSet>();
  game.Info.WhitePlayer->SetText(kEnglish, white);
  return game;
}

TEST(WorkspaceHost, ClosedWindowsLeaveTheListAndLockedOnesStay) {
  TQtWorkspace w;
  auto* window = static_cast<TQtWorkspaceWindow*>(w.workspace->OpenGameWindow(Players(), 0, 0));
  ASSERT_NE(window, nullptr);
  QPointer<QWidget> view = &window->View();
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(w.panes.GameComment.Visible());
  EXPECT_TRUE(view->windowTitle().startsWith("Go Seigen")) << view->windowTitle().toStdString();

  window->Form()->SetLocked(true);
  view->close();
  EXPECT_EQ(w.workspace->WindowCount(), 1u);
  EXPECT_TRUE(view->isVisible());

  window->Form()->SetLocked(false);
  view->close();
  EXPECT_EQ(w.workspace->WindowCount(), 0u);
  EXPECT_FALSE(w.panes.GameComment.Visible()) << "no window, no pane";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.isNull()) << "the closed window is freed";
}

// A language file finds a pane's controls by the view's name: no container may share it, and
// the named view is the one that shows and hides with its pane.
TEST(WorkspaceHost, PaneViewsAloneCarryTheirNames) {
  TQtWorkspace w;
  const std::pair<const char*, TPane*> views[] = {{"NetyComment", &w.panes.NetyComment},
                                                  {"GameComment", &w.panes.GameComment},
                                                  {"SubNetyInformation", &w.panes.SubNetyInfo},
                                                  {"JosekiComment", &w.panes.JosekiComment}};
  for (const auto& [name, pane] : views) {
    const QList<QWidget*> found = w.panel.findChildren<QWidget*>(name);
    ASSERT_EQ(found.size(), 1) << name;
    EXPECT_FALSE(found[0]->isVisibleTo(&w.panel)) << name;
    pane->SetVisible(true);
    EXPECT_TRUE(found[0]->isVisibleTo(&w.panel)) << name << " shows with its pane";
    pane->SetVisible(false);
    EXPECT_FALSE(found[0]->isVisibleTo(&w.panel)) << name;
  }
}

// The joseki pane in the control panel: a comment added in it on a joseki window's node goes
// into the position base as the window steps back, and is shown when the window comes back.
TEST(WorkspaceHost, JosekiPaneEditIsSavedByTheWindow) {
  const THolderHome home = BuildHolderHome("workspace-host-joseki");
  // The home's broken net would stop the start with the damage message.
  std::filesystem::remove(home.Home + "/Net/broken.net");
  TQtWorkspace w(HolderHomeSettings(home.Home));
  w.workspace->LoadSettings();
  ASSERT_NE(w.workspace->OpenJoseki(), nullptr);
  w.panel.Action(TAction::actReadOnly)->trigger();
  w.panel.Action(TAction::actNext)->trigger();
  ASSERT_TRUE(w.panes.JosekiComment.Visible());
  auto* view = w.panel.findChild<TJosekiCommentView*>("JosekiComment");
  ASSERT_NE(view, nullptr);

  OnNextModal<TEditCommentDialog>([](TEditCommentDialog* dialog) {
    dialog->findChild<QPlainTextEdit*>("mmComment")->setPlainText("Kept by the window");
    dialog->findChild<QPushButton*>("btnOK")->click();
  });
  emit view->List()->customContextMenuRequested(QPoint(4, 4));
  if (auto* menu = view->findChild<QMenu*>("pmnComment")) menu->close();
  view->findChild<QAction*>("pmniAddComment")->trigger();
  ASSERT_EQ(view->List()->Count(), 1);

  w.panel.Action(TAction::actBack)->trigger();
  EXPECT_FALSE(w.panes.JosekiComment.Visible()) << "the root shows the sub-net information";
  w.workspace->CloseAllWindows();
  ASSERT_TRUE(w.workspace->Holder().PositionBase()->Reopen());
  ASSERT_NE(w.workspace->OpenJoseki(), nullptr);
  w.panel.Action(TAction::actReadOnly)->trigger();
  w.panel.Action(TAction::actNext)->trigger();
  ASSERT_EQ(view->List()->Count(), 1);
  EXPECT_TRUE(view->List()->item(0)->text().startsWith("Kept by the window\r\n"));
  w.panel.resize(360, 560);
  w.panel.show();
  QApplication::processEvents();
  SaveScreenshot(w.panel, "workspace-joseki-pane.png");
}

// The joseki window's statistics in the control panel beside its comments: at the empty corner
// (every game of the database) and after two moves, each table's total equal to the node's
// record. Screenshots of the panel beside the window go to the screenshots folder; with
// KESSARO_SHOT_DIR set, the database is the professional games' collection.
TEST(WorkspaceHost, JosekiStatisticsBesideTheComments) {
  namespace fs = std::filesystem;
  std::string home;
  if (std::getenv("KESSARO_SHOT_DIR") != nullptr && fs::is_directory("/usr/share/goban")) {
    home = TempPath("workspace-host-goban");
    fs::remove_all(home);
    std::vector<std::string> missing;
    TBuildSummary summary;
    ASSERT_TRUE(BuildDatabase(CollectInputFiles({"/usr/share/goban"}, missing), home, {}, summary));
    fs::create_directories(home + "/User Game Base");
  } else {
    home = SampleHome("workspace-host-stats");
  }
  ASSERT_FALSE(home.empty());
  TQtWorkspace w(SampleSettings(home));
  w.workspace->LoadSettings();
  TWorkspaceWindow* window = w.workspace->OpenJoseki();
  ASSERT_NE(window, nullptr);
  auto& form = static_cast<TNetyForm&>(*window->Form());
  auto* view = w.panel.findChild<TNetyCommentView*>("NetyComment");
  ASSERT_NE(view, nullptr);
  w.panel.resize(380, 720);
  w.panel.show();
  QWidget& board = static_cast<TQtWorkspaceWindow*>(window)->View();
  const auto shoot = [&](const char* name) {
    QApplication::processEvents();
    const QPixmap left = w.panel.grab(), right = board.grab();
    QImage both(left.width() + right.width(), std::max(left.height(), right.height()),
                QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, left);
    painter.drawPixmap(left.width(), 0, right);
    painter.end();
    const char* dir = std::getenv("KESSARO_SHOT_DIR");
    both.save(dir != nullptr ? QDir(dir).filePath(name)
                             : QString::fromStdString(ScreenshotPath(name)));
  };
  const auto total = [&](const StatRecord& r) {
    std::uint64_t games = 0;
    for (const StatTriple& t : r.Triples) games += t.Games();
    return QString::number(games);
  };
  const auto totalCell = [&] {
    auto* list = view->findChild<QWidget*>("MoveStats")->findChild<QTableWidget*>("ListView");
    return list->item(list->rowCount() - 1, list->columnCount() - 1)->text();
  };

  // The empty corner: the root's record, beside the sub-net information.
  ASSERT_EQ(form.Current()->Kind, skNetRoot);
  EXPECT_TRUE(w.panes.NetyComment.Visible());
  EXPECT_TRUE(w.panes.SubNetyInfo.Visible());
  EXPECT_EQ(totalCell(), total(static_cast<TNetRootData*>(form.Current()->Data)->Stats));
  shoot("joseki-stats-empty-corner.png");

  for (int n = 1; n <= 2; ++n) {
    TBoardPoint a = kPassPoint;
    for (const TNetyLetter& l : TNetyForm::Letters(form.Current()))
      if (l.Text == "a") a = l.Point;
    ASSERT_NE(a, kPassPoint);
    ASSERT_EQ(form.PlayMove(a), 1);
  }
  ASSERT_TRUE(HasNetStats(form.Current()));
  EXPECT_TRUE(w.panes.NetyComment.Visible());
  EXPECT_TRUE(w.panes.JosekiComment.Visible());
  EXPECT_FALSE(w.panes.SubNetyInfo.Visible());
  EXPECT_EQ(totalCell(), total(static_cast<TNetNodeData*>(form.Current()->Data)->Stats));
  shoot("joseki-stats-two-moves.png");
}

// "Games at This Position" over real windows: the list of the games reaching the net window's
// position, which follows the window as it walks, and a game opened from it at its move beside
// the net window, its corner shown as the net window shows it. Screenshots of both.
TEST(WorkspaceHost, GamesAtThisPositionBesideTheNetWindow) {
  namespace fs = std::filesystem;
  std::string home;
  if (fs::is_directory("/usr/share/goban")) {
    home = TempPath("workspace-host-position-games");
    fs::remove_all(home);
    std::vector<std::string> missing;
    std::vector<std::string> files = CollectInputFiles({"/usr/share/goban"}, missing);
    if (files.size() > 200) files.resize(200);
    TBuildSummary summary;
    ASSERT_TRUE(BuildDatabase(files, home, {}, summary)) << summary.Error;
    fs::create_directories(home + "/User Game Base");
  } else {
    home = SampleHome("workspace-host-position-games");
  }
  ASSERT_FALSE(home.empty());
  TQtWorkspace w(SampleSettings(home));
  w.workspace->LoadSettings();
  TWorkspaceWindow* netWindow = w.workspace->OpenJoseki();
  ASSERT_NE(netWindow, nullptr);
  auto& net = static_cast<TNetyForm&>(*netWindow->Form());
  const auto play = [&](const char* letter) {
    TBoardPoint p = kPassPoint;
    for (const TNetyLetter& l : TNetyForm::Letters(net.Current()))
      if (l.Text == letter) p = l.Point;
    ASSERT_NE(p, kPassPoint);
    ASSERT_EQ(net.PlayMove(p), 1);
  };
  // The most played first move, its colours swapped.
  net.InvertColours();
  play("a");

  // The board's context menu holds the action, enabled on a net window.
  QWidget& board = static_cast<TQtWorkspaceWindow*>(netWindow)->View();
  auto* item = board.findChild<QAction*>("actGamesAtPosition");
  ASSERT_NE(item, nullptr);
  QMenu& menu = static_cast<TBoardWindow&>(board).ContextMenu();
  menu.popup(board.mapToGlobal(QPoint(40, 40)));
  QApplication::processEvents();
  EXPECT_TRUE(item->isEnabled());
  SaveScreenshot(menu, "games-at-position-context-menu.png");
  menu.close();
  item->trigger();
  auto* listWindow = dynamic_cast<TQtPositionGamesWindow*>(w.workspace->ActiveWindow());
  ASSERT_NE(listWindow, nullptr);
  TPositionGamesView& list = listWindow->View();
  ASSERT_GT(list.Logic().RowCount(), 1u);
  EXPECT_EQ(list.ListView().RowCount(), static_cast<int>(list.Logic().RowCount()));
  EXPECT_EQ(list.ListView().headerItem()->text(1), "Move");
  EXPECT_EQ(list.ListView().headerItem()->text(2), "Corners");
  EXPECT_EQ(list.Logic().Position(), net.ShownStones());
  list.resize(720, 360);
  QApplication::processEvents();
  SaveScreenshot(list, "games-at-position-list.png");

  // It follows the net window one move on and back.
  w.workspace->ActivateWindow(*netWindow);
  play("a");
  EXPECT_EQ(list.Logic().Position(), net.ShownStones());
  net.Back(1);
  ASSERT_EQ(list.Logic().Position(), net.ShownStones());

  // "Open Game" on the first game that reached the position later than its first moves: a
  // game board at that move beside the net window.
  std::size_t row = 0;
  while (row + 1 < list.Logic().RowCount() && list.Logic().Row(row).Entry.MoveNumber < 4) ++row;
  list.ListView().setCurrentItem(list.ListView().topLevelItem(static_cast<int>(row)));
  list.findChild<QPushButton*>("btnOpenGame")->click();
  TWorkspaceWindow* opened = w.workspace->ActiveWindow();
  ASSERT_EQ(opened->Kind(), TWindowKind::wkGame);
  EXPECT_EQ(opened->Form()->MoveNumber(), list.Logic().Row(row).Entry.MoveNumber);
  const std::vector<TMoveWord> shown = net.ShownStones();
  const bool west = MoveX(shown[0]) < 9, north = MoveY(shown[0]) < 9;
  std::vector<TMoveWord> corner;
  for (TMoveWord m : opened->Form()->ShownStones())
    if ((west ? MoveX(m) < 9 : MoveX(m) > 9) && (north ? MoveY(m) < 9 : MoveY(m) > 9))
      corner.push_back(m);
  std::vector<TMoveWord> want = shown;
  std::sort(corner.begin(), corner.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(corner, want);

  w.panel.resize(380, 720);
  w.panel.show();
  QApplication::processEvents();
  QWidget& game = static_cast<TQtWorkspaceWindow*>(opened)->View();
  const QPixmap parts[] = {w.panel.grab(), board.grab(), game.grab()};
  int width = 0, height = 0;
  for (const QPixmap& p : parts) width += p.width(), height = std::max(height, p.height());
  QImage all(width, height, QImage::Format_RGB32);
  all.fill(Qt::white);
  QPainter painter(&all);
  int x = 0;
  for (const QPixmap& p : parts) painter.drawPixmap(x, 0, p), x += p.width();
  painter.end();
  all.save(QString::fromStdString(ScreenshotPath("games-at-position-opened.png")));
}

TEST(WorkspaceHost, PanelActionsMenusAndKeysReachTheWorkspace) {
  TQtWorkspace w;
  EXPECT_EQ(w.panel.windowTitle().toStdString(), "Kessaro Full Edition - Control Panel[*]");
  EXPECT_FALSE(w.panel.Action(TAction::actJoseki)->isEnabled()) << "no joseki net loaded";
  EXPECT_FALSE(w.panel.Action(TAction::actClose)->isEnabled()) << "no window";

  auto* first =
      static_cast<TQtWorkspaceWindow*>(w.workspace->OpenGameWindow(Players("Alpha"), 0, 0));
  auto* second =
      static_cast<TQtWorkspaceWindow*>(w.workspace->OpenGameWindow(Players("Bravo"), 0, 0));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(w.panel.Action(TAction::actClose)->isEnabled());
  EXPECT_TRUE(w.panel.Action(TAction::actSwitchWindow)->isEnabled());

  // The Window menu lists the windows, the active one first.
  QMenu* menu = w.panel.Menu(TAction::actWindow);
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  QStringList captions;
  for (QAction* item : menu->actions())
    if (item->text().startsWith("Alpha") || item->text().startsWith("Bravo"))
      captions << item->text().left(5);
  EXPECT_EQ(captions, QStringList({"Bravo", "Alpha"}));

  // A board window made after the panel answers the panel's keys: Tab switches, Esc closes.
  QTest::keyClick(&second->View(), Qt::Key_Tab);
  EXPECT_EQ(w.workspace->ActiveWindow(), first);
  QTest::keyClick(&first->View(), Qt::Key_Escape);
  EXPECT_EQ(w.workspace->WindowCount(), 1u);
  EXPECT_EQ(w.workspace->ActiveWindow(), second);

  w.panel.Action(TAction::actCloseAll)->trigger();
  EXPECT_EQ(w.workspace->WindowCount(), 0u);
  EXPECT_FALSE(w.panel.Action(TAction::actClose)->isEnabled());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  int closings = 0;
  w.panel.OnClosing = [&] { ++closings; };
  w.panel.show();
  w.panel.Action(TAction::actExit)->trigger();
  EXPECT_EQ(closings, 1);
  EXPECT_FALSE(w.panel.isVisible());

  w.host.SetPanelPlace({30, 60, 320, 480});
  EXPECT_EQ(w.panel.geometry(), QRect(30, 60, 320, 480));
}

// "Import Joseki" through the panel: the file dialog opens in the user home, the progress
// window shows the counters and waits for "OK", and the open joseki window shows the new move.
TEST(WorkspaceHost, ImportJosekiThroughTheFileDialogAndTheProgressWindow) {
  const std::string home = SampleHome("workspace-host-import");
  ASSERT_FALSE(home.empty());
  const std::string file = home + "/new.sgf";
  std::ofstream(file) << "(;GM[1];B[pp];W[nq];B[pn]C[new])(;GM[1];B[jj];W[pp])";
  TQtWorkspace w(SampleSettings(home));
  w.workspace->LoadSettings();
  ASSERT_TRUE(w.panel.Action(TAction::actImportJoseki)->isEnabled());
  w.panel.Action(TAction::actJoseki)->trigger();
  ASSERT_EQ(w.workspace->WindowCount(), 1u);
  auto* net = dynamic_cast<TNetyForm*>(w.workspace->ActiveBoard());
  ASSERT_NE(net, nullptr);
  ASSERT_EQ(net->PlayMove(MakeMove(3, 3)), 1);
  ASSERT_EQ(net->PlayMove(MakeMove(5, 2)), 1);

  QString openedIn;
  QStringList filters;
  OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
    openedIn = dialog->directory().absolutePath();
    filters = dialog->nameFilters();
    dialog->selectFile(QString::fromStdString(file));
    static_cast<QDialog*>(dialog)->accept();  // through the dialog, as its Open button does
  });
  TImportVarsView& progress = w.host.ImportVarsView();
  auto* ok = progress.findChild<QPushButton*>("btnOK");
  QStringList numbers;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!progress.isVisible() || !ok->isEnabled()) return;
    poll.stop();
    for (const char* name : {"lbVarsLoadedNum", "lbVarsAddedNum", "lbMovesAddedNum",
                             "lbCommentsAddedNum", "lbVarsSkippedNum"})
      numbers << progress.findChild<QLabel*>(name)->text();
    SaveScreenshot(progress, "import-joseki-progress.png");
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  poll.start(0);
  w.panel.Action(TAction::actImportJoseki)->trigger();

  EXPECT_EQ(openedIn, QDir(QString::fromStdString(UserHomeDir())).absolutePath());
  EXPECT_EQ(filters, QStringList({"Smart Go Format (*.sgf)", "Any file (*)"}));
  EXPECT_EQ(numbers, QStringList({"2", "1", "1", "1", "1"}));
  EXPECT_FALSE(progress.isVisible());
  std::vector<TBoardPoint> user;
  for (const TNetyLetter& l : TNetyForm::Letters(net->Current()))
    if (l.UserMove) user.push_back(l.Point);
  EXPECT_EQ(user, std::vector<TBoardPoint>{MakeMove(3, 5)});
  auto* view = static_cast<TQtWorkspaceWindow*>(w.workspace->ActiveWindow());
  QApplication::processEvents();
  SaveScreenshot(view->View(), "import-joseki-net-window.png");
}

// Import Joseki reads one file: two names typed in quotes, as the dialog's name field allows,
// are not taken for the first one alone; the dialog asks again.
TEST(WorkspaceHost, ImportFileDialogTakesOneFile) {
  const std::string folder = TempPath("workspace-host-import-one");
  std::filesystem::create_directories(folder);
  for (const char* name : {"a.sgf", "b.sgf"}) std::ofstream(folder + "/" + name) << "(;GM[1])";
  TQtWorkspace w;
  int asked = 0;
  QTimer answer;  // each pass of the dialog's event loop; stopped when the test ends
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    if (++asked > 1) {
      dialog->reject();  // a dialog that stays or comes back is cancelled
      return;
    }
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText("\"a.sgf\" \"b.sgf\"");
    SaveScreenshot(*dialog, "import-joseki-file-dialog.png");
    static_cast<QDialog*>(dialog)->accept();  // as its Open button does
  });
  answer.start(0);
  EXPECT_EQ(w.host.AskImportFile(folder), std::nullopt);
  EXPECT_EQ(asked, 2) << "asked again after two names";
}

}  // namespace
}  // namespace kessaro::test
