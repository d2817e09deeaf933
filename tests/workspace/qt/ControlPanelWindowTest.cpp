// The control panel on screen: menus and toolbars from the action table, every shortcut, the
// keys the board windows answer, editors that keep their keys, the small dialogs, the board
// copied to the clipboard, and the layout. Screenshots go to build/<preset>/screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/BoardProperties.h"
#include "display/qt/BoardPicture.h"
#include "display/qt/QtCanvas.h"
#include "platform/Registry.h"
#include "platform/qt/Clipboard.h"
#include "strings/qt/EditCommentDialog.h"
#include "strings/qt/QtLanguage.h"
#include "workspace/GameForm.h"
#include "workspace/qt/BoardWindow.h"
#include "workspace/qt/ControlPanelWindow.h"
#include "workspace/qt/SmallDialogs.h"

namespace kessaro {
namespace {

using A = TAction;

// The build folder is found from the running executable's own path: an executable at B/tests/T
// gives B/screenshots. read_symlink on /proc/self/exe is the throwing overload, so on a system
// without /proc the test stops with an exception.
std::filesystem::path ShotDir() {
  const auto dir =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "screenshots";
  // create_directories does nothing when the folder already exists, so every screenshot can call
  // this again.
  std::filesystem::create_directories(dir);
  return dir;
}

// Pending events are handled first so that the latest layout and painting are in the picture;
// QPixmap::save picks the image format from the name's suffix.
void Shot(QWidget& widget, const std::string& name) {
  QApplication::processEvents();
  widget.grab().save(QString::fromStdString((ShotDir() / name).string()));
}

// Each call of the returned factory builds a new TGameForm from the same record. The load is
// checked with EXPECT, so a record that fails to load marks the test failed but the form is still
// initialised and returned.
TBoardWindow::TFormFactory GameOn(const std::string& sgf) {
  // The record is captured by value, so the factory stays valid after the caller's string is gone.
  return [sgf](TBoardFormHost& host, TGraphics& graphics) {
    auto form = std::make_unique<TGameForm>(host, graphics);
    EXPECT_TRUE(form->LoadText(sgf));
    form->Initialize();
    form->TestBoard = false;
    return form;
  };
}

// The workspace as far as the panel needs it: board windows in activation order, the
// workspace's commands recorded.
struct Target : TControlPanelTarget {
  // States are asked through StateOf when the panel asks, so they follow the windows list as it is
  // at that moment.
  void AnswerStates(TActionAnswers& answers) const override {
    AnswerEach(answers, [this](TAction a) { return StateOf(a); });
  }
  // The joseki, save and import commands are always enabled, while duplicating and the test board
  // need at least one window. Close and copy need one too and carry whyNoWindow as their reason.
  // Switching needs two windows. Any other action gets no state from here.
  std::optional<TActionState> StateOf(TAction a) const {
    switch (a) {
      case TAction::actJoseki:
      case TAction::actSaveBase:
      case TAction::actImportJoseki:
        return EnabledIf(true);
      case TAction::actDuplicateBoard:
      case TAction::actCreateTestBoard:
        return EnabledIf(!windows.empty());
      case TAction::actClose:
      case TAction::actCopy:
        // EnabledOr keeps the reason with the grey state; AGreyCommandSaysWhyInItsHints reads that
        // reason back from the tips.
        return EnabledOr(!windows.empty(), whyNoWindow);
      case TAction::actSwitchWindow:
        return EnabledIf(windows.size() > 1);
      default:
        return std::nullopt;
    }
  }
  // Workspace commands are only recorded by name, so tests compare calls instead of watching
  // windows open or close. Copy is the exception: it really copies the active board. It returns
  // true even with no board, because it was handled.
  bool Execute(TAction a, TCommandUi& ui) override {
    switch (a) {
      case TAction::actJoseki:
        calls.push_back("OpenJoseki");
        return true;
      case TAction::actDuplicateBoard:
        calls.push_back("DuplicateBoard");
        return true;
      case TAction::actSwitchWindow:
        calls.push_back("SwitchWindow");
        return true;
      case TAction::actClose:
        calls.push_back("CloseActiveWindow");
        return true;
      case TAction::actCopy:
        // This dereferences clipboard, which the fixture's SetUp sets before any command can run.
        if (TBoardForm* form = ActiveBoard()) ui.CopyBoardPicture(*form, *clipboard);
        return true;
      default:
        return false;
    }
  }
  TCommandTarget* ActiveCommands() override { return ActiveBoard(); }
  // The active board is always the first window that was added, whatever has the focus. Keys and
  // commands from the panel therefore reach the first board of a test.
  TBoardForm* ActiveBoard() const override {
    return windows.empty() ? nullptr : &windows.front()->Form();
  }
  std::vector<TBoardForm*> BoardWindows() const override {
    std::vector<TBoardForm*> forms;
    for (TBoardWindow* w : windows) forms.push_back(&w->Form());
    return forms;
  }
  // Each item pairs the window's title with the window's own address, and ChooseWindowItem stores
  // that address, so a test can compare the choice with a window pointer.
  std::vector<TWindowItem> WindowItems() const override {
    std::vector<TWindowItem> items;
    for (TBoardWindow* w : windows) items.push_back({w->windowTitle().toStdString(), w});
    return items;
  }
  void ChooseWindowItem(const void* window) override { activated = window; }

  // These pointers do not own the windows: the unique_ptrs returned by Board do, and they live as
  // locals in each test.
  std::vector<TBoardWindow*> windows;
  TBoardProperties* clipboard = nullptr;
  std::vector<std::string> calls;
  const void* activated = nullptr;
};

// There are two appearances: window for the board windows and clipboard for copied pictures.
// graphics is declared first because both appearances are built with a reference to it.
struct Panel : ::testing::Test {
  TQtGraphics graphics;
  TBoardProperties window{graphics};
  TBoardProperties clipboard{graphics};
  Target target;
  std::unique_ptr<TControlPanelWindow> panel;

  void SetUp() override {
    TMemoryRegistry registry;  // the default appearances, with their pictures
    window.LoadFromRegistry(registry, "Window Board Properties");
    window.Update();
    clipboard.LoadFromRegistry(registry, "Clipboard Board Properties");
    clipboard.Update();
    target.clipboard = &clipboard;
    // The panel is made after both appearances are loaded, and it is created fresh for every test.
    panel = std::make_unique<TControlPanelWindow>();
  }
  // The ASSERT here ends only this helper, not the test, so a window that never becomes active
  // shows up as a failure while the test goes on.
  void Activate(QWidget& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }
  // The window is attached to the panel and recorded in target before it is returned. The caller
  // must keep the returned pointer alive for as long as the window is used.
  std::unique_ptr<TBoardWindow> Board(const std::string& sgf) {
    auto w = std::make_unique<TBoardWindow>(graphics, GameOn(sgf), &window);
    // Titles count the windows recorded so far, so the third call gives "Board 3". The Window menu
    // test expects exactly these titles.
    w->setWindowTitle(QString::fromStdString("Board " + std::to_string(target.windows.size() + 1)));
    panel->AttachBoardWindow(w.get());
    target.windows.push_back(w.get());
    return w;
  }
  // UpdateActions after SetTarget makes the enabled states follow the target. Tests that add a
  // window later call it again.
  void Connect() {
    panel->Panel().SetTarget(&target);
    panel->Panel().UpdateActions();
  }
};

TEST_F(Panel, MenusAndToolbarsAreBuiltFromTheTable) {
  for (const TActionRow& row : ActionTable()) {
    auto* action = panel->findChild<QAction*>(ActionName(row.Action));
    ASSERT_EQ(action, panel->Action(row.Action)) << ActionName(row.Action);
    EXPECT_EQ(action->text().toStdString(), row.Caption);
    if (row.Image != kNoImage) {
      const QIcon icon = ActionIcon(row.Image);
      ASSERT_FALSE(icon.isNull()) << "image " << row.Image;
      // A 16 by 16 icon asked for at a device pixel ratio of 2 must give 32 by 32 pixels, which
      // shows that the image has a drawing at double density.
      EXPECT_EQ(icon.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32)) << "drawn at 2x";
    }
  }
  // Each menu shows the table's items: the Edit menu, and Stones inside it.
  const QList<QAction*> edit = panel->Menu(A::actEdit)->actions();
  // The Edit menu has seven entries: index 2 is a separator and index 3 opens the five-entry
  // Stones submenu.
  ASSERT_EQ(edit.size(), 7);
  EXPECT_EQ(edit[0], panel->Action(A::actReadOnly));
  EXPECT_TRUE(edit[2]->isSeparator());
  EXPECT_EQ(edit[3], panel->Action(A::actStones));
  EXPECT_EQ(edit[3]->menu(), panel->Menu(A::actStones));
  EXPECT_EQ(panel->Menu(A::actStones)->actions().size(), 5);
  // Language is shown disabled and empty; printing and options stay disabled.
  EXPECT_FALSE(panel->Action(A::actLanguage)->isEnabled());
  EXPECT_TRUE(panel->Menu(A::actLanguage)->actions().isEmpty());
  for (TAction a : {A::actPageSetup, A::actPrintPreview, A::actPrint, A::actPrintSilent,
                    A::actOptions, A::actContents})
    EXPECT_FALSE(panel->Action(a)->isEnabled()) << ActionName(a);

  panel->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
  // The menu bar sits inside the tbMenu toolbar. The comparisons of tops below check three rows
  // under it: standard with edit, navigation with board options, and window with symmetry.
  QToolBar* menu = panel->Toolbar(tbMenu);
  EXPECT_FALSE(menu->isMovable());
  EXPECT_NE(menu->findChild<QMenuBar*>("MainMenu"), nullptr);
  EXPECT_EQ(menu->width(), panel->width()) << "the menu fills its row";
  auto top = [&](TControlID bar) { return panel->Toolbar(bar)->geometry().top(); };
  EXPECT_LT(top(tbMenu), top(tbStandard));
  EXPECT_EQ(top(tbStandard), top(tbEdit));
  EXPECT_LT(top(tbEdit), top(tbNavigation));
  EXPECT_EQ(top(tbNavigation), top(tbBoardOptions));
  EXPECT_LT(top(tbBoardOptions), top(tbWindow));
  EXPECT_EQ(top(tbWindow), top(tbSymmetry));
  // QToolBar::actions also lists separators, so this count includes them.
  EXPECT_EQ(panel->Toolbar(tbNavigation)->actions().size(), 11);
  Shot(*panel, "control-panel.png");
}

TEST_F(Panel, EveryCommandShortcutTriggersItsAction) {
  qputenv("KESSARO_HOME", QDir::tempPath().toUtf8() + "/kessaro-panel-test");
  Activate(*panel);
  for (const TActionRow& row : ActionTable()) {
    // Rows without a shortcut and board keys are skipped here; board keys are tried on board
    // windows in the next test.
    if (*row.Shortcut == '\0' || row.BoardKey) continue;
    QAction* action = panel->Action(row.Action);
    // A disabled QAction's shortcut does not fire. Without a target every action would be grey, so
    // each one is enabled by hand.
    action->setEnabled(true);  // no workspace: triggering runs nothing
    QSignalSpy spy(action, &QAction::triggered);
    QTest::keySequence(panel.get(), action->shortcut());
    // Two actions sharing a sequence make Qt report an ambiguous shortcut and trigger neither of
    // them, so a duplicate shortcut gives a count of 0 here.
    EXPECT_EQ(spy.count(), 1) << ActionName(row.Action) << " " << row.Shortcut;
    if (!panel->isVisible()) Activate(*panel);  // Exit closed the panel
  }
}

TEST_F(Panel, BoardWindowsAnswerArrowsSpaceTabAndEscAndTakeCommandKeys) {
  auto one = Board("(;SZ[9];B[cc];W[gg];B[ee];W[ff])");
  auto two = Board("(;SZ[9];B[aa])");
  Connect();
  panel->show();
  Activate(*one);
  // The first record has four moves, so Down gives 1, End gives 4 and Home gives 0. Tab and Esc
  // then go to the workspace as commands rather than stepping the board.
  QTest::keyClick(one.get(), Qt::Key_Down);
  EXPECT_EQ(one->Form().MoveNumber(), 1);
  QTest::keyClick(one.get(), Qt::Key_End);
  EXPECT_EQ(one->Form().MoveNumber(), 4);
  QTest::keyClick(one.get(), Qt::Key_Home);
  EXPECT_EQ(one->Form().MoveNumber(), 0);
  QTest::keyClick(one.get(), Qt::Key_Tab);
  QTest::keyClick(one.get(), Qt::Key_Escape);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"SwitchWindow", "CloseActiveWindow"}));
  EXPECT_TRUE(one->isVisible()) << "closing is the workspace's";
  // A command key pressed in the board window runs the panel's action on it.
  QTest::keyClick(one.get(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(one->Form().Board().Symmetry(), 3);
  QTest::keyClick(one.get(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(target.calls.back(), "DuplicateBoard");

  // Every navigation key of the table, from move 12 of a line of 25 moves.
  std::string line = "(;SZ[19]";
  // Even moves are Black and odd moves are White. The column is i mod 19, and the row is a or b by
  // parity for the first 19 moves and c or d after. For example, i=1 gives W[bb] and i=19 gives
  // W[ad], so no two moves share a point.
  for (int i = 0; i < 25; ++i)
    line += std::string(i % 2 ? ";W[" : ";B[") + char('a' + i % 19) +
            char('a' + i / 19 * 2 + i % 2) + "]";
  auto three = Board(line + ")");
  Activate(*three);
  // In this single line with no branches, the expectations show the previous and next node
  // reaching the start and the end. Ten moves forward from 12 gives 22, and ten back gives 2.
  const std::map<TAction, int> expected = {
      {A::actBegin, 0}, {A::actBack10Moves, 2}, {A::actPriorNode, 0},    {A::actBack, 11},
      {A::actNext, 13}, {A::actNextNode, 25},   {A::actNext10Moves, 22}, {A::actEnd, 25}};
  for (const auto& [action, number] : expected) {
    // The form is put back at move 12 before every key, so each case starts from the same place
    // whatever order the map is walked in.
    three->Form().Back(0);
    three->Form().Forward(12);
    QTest::keySequence(three.get(), panel->Action(action)->shortcut());
    EXPECT_EQ(three->Form().MoveNumber(), number) << ActionName(action);
  }
  // Space passes where the pass panel allows it.
  auto four = Board("(;SZ[9];B[aa](;W[bb])(;B[cc]))");
  Activate(*four);
  four->Form().Forward(1);
  QTest::keySequence(four.get(), panel->Action(A::actTenuki)->shortcut());
  EXPECT_EQ(four->Form().MoveNumber(), 2);

  // In the panel itself, the plain keys step nothing.
  Activate(*panel);
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Right, Qt::Key_Space})
    QTest::keyClick(panel.get(), key);
  // The first window was left at move 0, and it is the target's active board, so any of these keys
  // reaching it from the panel would show here.
  EXPECT_EQ(one->Form().MoveNumber(), 0);

  // The Window menu lists the windows when it opens.
  QMenu* windows = panel->Menu(A::actWindow);
  // Emitting aboutToShow fills the menu without opening it.
  emit windows->aboutToShow();
  QStringList titles;
  for (QAction* a : windows->actions())
    if (a->text().startsWith("Board")) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"Board 1", "Board 2", "Board 3", "Board 4"}));
  emit windows->aboutToShow();  // filled again, not twice
  int count = 0;
  for (QAction* a : windows->actions())
    if (a->text().startsWith("Board")) {
      if (++count == 2) a->trigger();
    }
  // Four entries after the second fill shows that the old entries were replaced, not added to.
  // Triggering the second entry passes the second window's address.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(target.activated, two.get());
}

// The unsaved mark reaches the panel and every board window, those opened while it is shown too,
// and the captions show it as an asterisk.
TEST_F(Panel, TheUnsavedMarkShowsOnEveryCaption) {
  auto one = Board("(;SZ[9];B[cc])");
  one->Form().SetCaption("Joseki");
  panel->MarkUnsaved(true);
  auto two = Board("(;SZ[9];B[aa])");
  for (QWidget* w : std::initializer_list<QWidget*>{panel.get(), one.get(), two.get()})
    EXPECT_TRUE(w->isWindowModified()) << w->windowTitle().toStdString();
  // Qt shows the "[*]" placeholder as an asterisk only while the window is marked modified.
  EXPECT_EQ(one->windowTitle(), "Joseki[*]");
  panel->MarkUnsaved(false);
  for (QWidget* w : std::initializer_list<QWidget*>{panel.get(), one.get(), two.get()})
    EXPECT_FALSE(w->isWindowModified());
  two.reset();
  // two has been destroyed but is still in target.windows; only the panel's own handling is under
  // test here.
  panel->MarkUnsaved(true);  // a closed window is skipped
  EXPECT_TRUE(one->isWindowModified());
}

// A grey command says why in its status and tool tips; enabled again, it shows its own hint.
TEST_F(Panel, AGreyCommandSaysWhyInItsHints) {
  Connect();
  QAction* close = panel->Action(TAction::actClose);
  ASSERT_FALSE(close->isEnabled());
  // The grey tip is the caption without its mnemonic ampersand, then ": ", then the reason.
  EXPECT_EQ(close->statusTip(), close->text().remove('&') + ": " + OutputText(whyNoWindow));
  EXPECT_EQ(close->toolTip(), close->statusTip());
  auto board = Board("(;SZ[9];B[cc])");
  panel->Panel().UpdateActions();
  EXPECT_TRUE(close->isEnabled());
  EXPECT_FALSE(close->statusTip().contains(OutputText(whyNoWindow)))
      << close->statusTip().toStdString();
}

TEST_F(Panel, TypingInACommentEditorNeverStepsTheBoard) {
  auto one = Board("(;SZ[9];B[cc];W[gg];B[ee];W[ff])");
  Connect();
  one->show();
  // The layout and the editor are created with the panes area as parent, so the panel owns and
  // deletes them.
  auto* layout = new QVBoxLayout(panel->PanesArea());
  auto* editor = new QPlainTextEdit(panel->PanesArea());
  layout->addWidget(editor);
  Activate(*panel);
  editor->setFocus();
  QTest::keyClicks(editor, "ab c");
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_End,
                      Qt::Key_Home, Qt::Key_PageDown, Qt::Key_Space})
    QTest::keyClick(editor, key);
  // In a board window this key would be a board command. Here a symmetry of 0 afterwards shows
  // that the editor kept it.
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);  // paste, not a mirror
  EXPECT_EQ(one->Form().MoveNumber(), 0);
  EXPECT_EQ(one->Form().Board().Symmetry(), 0);
  EXPECT_TRUE(editor->toPlainText().contains("ab c")) << editor->toPlainText().toStdString();

  // The comment editor dialog keeps its keys as well.
  TEditComment logic;
  logic.SetEditable(true);
  TEditCommentDialog dialog(logic, panel.get());
  Activate(dialog);
  auto* memo = dialog.findChild<QPlainTextEdit*>("mmComment");
  ASSERT_NE(memo, nullptr);
  memo->setFocus();
  QTest::keyClicks(memo, "de f");
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Space}) QTest::keyClick(memo, key);
  // Down and End only move the cursor to the end, and Space adds the trailing blank. The text is
  // therefore the typed letters plus one space, with no key taken by the board.
  EXPECT_EQ(memo->toPlainText(), "de f ");
  EXPECT_EQ(one->Form().MoveNumber(), 0);
}

TEST_F(Panel, CopyPutsAnSvgAndAPngOfTheBoardsSizeOnTheClipboard) {
  auto one = Board("(;SZ[19];B[pd];W[dp];B[pp];W[dd];B[qf];W[nc];B[rd];W[qc])");
  Connect();
  one->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(one.get()));
  one->Form().Forward(0);
  // The clipboard is cleared first, so whatever is found afterwards can only come from this copy.
  QApplication::clipboard()->clear();
  panel->Action(A::actCopy)->trigger();
  const TBoard& board = one->Form().Board();
  const QSize size(board.Width(), board.Height());
  ASSERT_GT(size.width(), 100);
  // Copying switches the board to the clipboard appearance and its numbers for a moment. These two
  // checks show that both are restored afterwards.
  EXPECT_FALSE(board.ShowNumbers) << "the numbers are switched back";
  EXPECT_EQ(board.Properties, &window) << "and the window appearance";

  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasImage());
  const QImage png = qvariant_cast<QImage>(data->imageData());
  EXPECT_EQ(png.size(), size);
  QSvgRenderer svg(data->data(kSvgMimeType));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.defaultSize(), size);
  // The vector picture shows what the raster one shows: the stones and their numbers.
  QImage rendered(size, QImage::Format_RGB32);
  rendered.fill(Qt::white);
  {
    QPainter p(&rendered);
    svg.render(&p);
  }
  // B[pd] is the first move at column 15, row 3, and W[dp] is the second at column 3, row 15. Each
  // stone carries a move number at its centre.
  const TPoint black = board.PointCentre(board.CallerToDisplay(MakeBoardPoint(15, 3)));
  const TPoint white = board.PointCentre(board.CallerToDisplay(MakeBoardPoint(3, 15)));
  const int cell = board.PointSize();
  // Beside the number, towards the light.
  auto near = [cell](const QImage& image, TPoint c) {
    return QColor(image.pixel(c.x - cell / 4, c.y - cell / 4)).lightness();
  };
  EXPECT_LT(near(png, black), 90);
  EXPECT_LT(near(rendered, black), 90);
  EXPECT_GT(near(png, white), 170);
  EXPECT_GT(near(rendered, white), 170);
  int differing = 0;
  // Every third pixel in both directions is compared, which gives about w·h/9 samples. The limit
  // is one fiftieth of that: a board of 400 by 400 pixels has 17777 samples and a limit of 355.
  for (int y = 0; y < size.height(); y += 3)
    for (int x = 0; x < size.width(); x += 3)
      if (std::abs(QColor(png.pixel(x, y)).lightness() - QColor(rendered.pixel(x, y)).lightness()) >
          60) {
        ++differing;
      }
  EXPECT_LT(differing, size.width() * size.height() / 9 / 50) << "under 2% of the samples";
  // These files are only for a person to look at; nothing checks them.
  png.save(QString::fromStdString((ShotDir() / "copy.png").string()));
  QFile file(QString::fromStdString((ShotDir() / "copy.svg").string()));
  if (file.open(QIODevice::WriteOnly)) file.write(data->data(kSvgMimeType));
  rendered.save(QString::fromStdString((ShotDir() / "copy-svg.png").string()));
}

TEST_F(Panel, HidingTheStatusBarKeepsThePaneHeight) {
  Activate(*panel);
  panel->resize(panel->width(), 520);
  QApplication::processEvents();
  const int panes = panel->PanesArea()->height();
  const int height = panel->height();
  // RestHeight is the panes' height that the panel keeps. Hiding the status bar shrinks the window
  // instead of growing the panes, and showing it again gives back the exact height.
  EXPECT_EQ(panel->Panel().RestHeight, panes);
  panel->Action(A::actStatusBarItem)->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(panel->statusBar()->isVisible());
  EXPECT_EQ(panel->PanesArea()->height(), panes);
  EXPECT_LT(panel->height(), height);
  EXPECT_FALSE(panel->Action(A::actStatusBarItem)->isChecked());
  panel->Action(A::actStatusBarItem)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(panel->PanesArea()->height(), panes);
  EXPECT_EQ(panel->height(), height);

  // The toolbars' places and the panel's values survive in the settings.
  panel->Action(A::actSymmetryItem)->trigger();
  EXPECT_TRUE(panel->Toolbar(tbSymmetry)->isHidden());
  panel->Action(A::actAlwaysOnTop)->trigger();
  TMemoryRegistry key;
  TWorkspaceOptions options;
  // SaveSettings writes the toolbars into key and returns the panel's values. The values then go
  // through TWorkspaceOptions' Save and Load before a new panel reads them, so both halves of the
  // round trip are checked.
  options.Panel = panel->SaveSettings(key);
  options.Save(key);
  options.Load(key);
  auto again = std::make_unique<TControlPanelWindow>();
  again->LoadSettings(options.Panel, key);
  EXPECT_TRUE(again->Toolbar(tbSymmetry)->isHidden());
  EXPECT_TRUE(again->Panel().AlwaysOnTop());
  EXPECT_TRUE(again->Action(A::actAlwaysOnTop)->isChecked());
  EXPECT_EQ(again->Panel().RestHeight, panes);
}

TEST(SmallDialogs, AutoShowGoToMoveNumberAndAbout) {
  TAutoShowDialog autoShow(0);
  autoShow.show();
  EXPECT_EQ(autoShow.SpinEdit()->text(), "0.00");
  // The slider counts hundredths of a second: 250 shows as 2.50, and 7.25 seconds gives 725 on the
  // slider and 7250 milliseconds.
  autoShow.Slider()->setValue(250);
  EXPECT_EQ(autoShow.SpinEdit()->text(), "2.50");
  autoShow.SpinEdit()->setValue(7.25);
  EXPECT_EQ(autoShow.Slider()->value(), 725);
  EXPECT_EQ(autoShow.Choice().IntervalMs(), 7250u);
  autoShow.Slider()->setValue(180);
  Shot(autoShow, "auto-show.png");

  TGoToMoveNumberDialog goTo(12, 3);
  goTo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&goTo));
  EXPECT_EQ(goTo.findChild<QLabel*>("ToNumberLabel")->text(), "12");
  auto* edit = goTo.SpinEdit()->findChild<QLineEdit*>();
  edit->selectAll();
  // The dialog is limited to 12 moves, so after "2" the "5" is refused: 25 would be over the
  // limit, and the value stays 2.
  QTest::keyClicks(edit, "25");
  EXPECT_EQ(edit->text(), "2");
  EXPECT_EQ(goTo.Slider()->value(), 2);
  EXPECT_EQ(goTo.Choice().Value(), 2);
  goTo.Slider()->setValue(9);
  EXPECT_EQ(edit->text(), "9");
  Shot(goTo, "go-to-move-number.png");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(goTo.result(), QDialog::Accepted) << "Enter closes with OK";

  TAboutDialog about;
  about.show();
  EXPECT_EQ(about.windowTitle(), "About Kessaro Full Edition");
  EXPECT_EQ(about.findChild<QLabel*>("VerLabel")->text(), "Version 0.1 (Build 233)");
  EXPECT_EQ(about.findChild<QLabel*>("ProgNameLabel")->text(), "Kessaro");
  EXPECT_EQ(about.findChild<QLabel*>("ProgSpecLabel")->text(), "Full Edition");
  Shot(about, "about.png");
}

TEST_F(Panel, ScreenshotsOfTheMenusAndTheImages) {
  auto one = Board("(;SZ[9];B[cc];W[gg])");
  Connect();
  Activate(*panel);
  // With a board window active, and the long hint of a toolbar button in the status bar.
  QStatusTipEvent tip(panel->Action(A::actNext)->statusTip());
  QApplication::sendEvent(panel.get(), &tip);
  Shot(*panel, "control-panel-board.png");
  for (TAction a : {A::actFile, A::actEdit, A::actView, A::actNavigate, A::actWindow, A::actHelp}) {
    QMenu* menu = panel->Menu(a);
    menu->popup(panel->mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    // The file name drops the first three characters of the action's name.
    Shot(*menu, std::string("menu-") + (ActionName(a) + 3) + ".png");
    menu->hide();
  }
  QMenu* view = panel->Menu(A::actView);
  view->popup(panel->mapToGlobal(QPoint(0, 0)));
  QMenu* toolbars = panel->Menu(A::actToolbars);
  // The View menu is opened first and the Toolbars submenu over it, like a person opening them in
  // turn.
  toolbars->popup(panel->mapToGlobal(QPoint(0, 0)));
  QApplication::processEvents();
  Shot(*toolbars, "menu-Toolbars.png");
  toolbars->hide();
  view->hide();

  // Every action image at the toolbar size and at 2x, side by side.
  std::vector<int> images;
  for (const TActionRow& row : ActionTable())
    if (row.Image != kNoImage && std::find(images.begin(), images.end(), row.Image) == images.end())
      images.push_back(row.Image);
  // Every image is listed once, in table order, with 36 and 38 added at the end.
  for (int extra : {36, 38}) images.push_back(extra);
  // Each image gets a 40-pixel column: the 16-pixel icon sits at 12, centred (12+16+12), and the
  // 32-pixel version at 4 (4+32+4). The extra 8 pixels are a margin, and 26+32 fits in the height
  // of 64.
  QImage sheet(static_cast<int>(images.size()) * 40 + 8, 64, QImage::Format_RGB32);
  sheet.fill(QColor(240, 240, 240));
  {
    QPainter p(&sheet);
    for (std::size_t i = 0; i < images.size(); ++i) {
      const QIcon icon = ActionIcon(images[i]);
      p.drawPixmap(static_cast<int>(i) * 40 + 12, 4, icon.pixmap(16, 16));
      QPixmap big = icon.pixmap(QSize(16, 16), 2.0);
      // With its ratio set back to 1, the 2x pixmap is painted at its full 32 pixels instead of
      // being scaled down to 16.
      big.setDevicePixelRatio(1);
      p.drawPixmap(static_cast<int>(i) * 40 + 4, 26, big);
    }
  }
  sheet.save(QString::fromStdString((ShotDir() / "action-images.png").string()));
}

}  // namespace
}  // namespace kessaro
