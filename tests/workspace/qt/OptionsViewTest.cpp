// The options dialog on screen: its named controls, the tree choosing the page and caption,
// the browse buttons, the background switches and the preview that follows them, and a
// screenshot of every page.
#include "workspace/qt/OptionsView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "display/qt/BoardWidget.h"
#include "platform/Registry.h"
#include "support/qt/Screenshot.h"
#include "workspace/qt/ControlPanelWindow.h"

namespace kessaro {
namespace {

// The platform's dialogs answered by the test.
class TAnsweringDialog : public TOptionsDialog {
 public:
  using TOptionsDialog::TOptionsDialog;
  // Records each request as "title @start", so a test can check which title and starting folder
  // the dialog passed, and answers with Folder, which stays empty unless a test sets it.
  std::optional<std::string> BrowseFolder(const std::string& title,
                                          const std::string& start) override {
    Asked.push_back(title + " @" + start);
    return Folder;
  }
  // Returns the test's Color whatever the current colour is; left empty it acts as a cancelled
  // choice.
  std::optional<TColor> ChooseColor(TColor) override { return Color; }
  // File and font choosers are always cancelled here.
  std::optional<std::string> ChooseFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<TLogFont> ChooseFont(const TLogFont&) override { return std::nullopt; }
  std::optional<std::string> Folder;
  std::optional<TColor> Color;
  std::vector<std::string> Asked;
};

// A dialog filled as the workspace fills it from a fresh settings key.
struct TFilledDialog {
  // Starts from the defaults read from an empty memory key, then replaces the six directories; the
  // fifth holds two folders joined by ';', which the browse test relies on.
  TFilledDialog() {
    TMemoryRegistry key;
    TWorkspaceOptions options;
    options.Load(key);
    options.Dirs = {"/home/u/Game Base", "/home/u/User Game Base",      "/home/u/Vars Base",
                    "/home/u/Index",     "/home/u/Net;/mnt/second/Net", "/home/u/Sub Base"};
    logic.Load(options, DefaultInfoOrder());
  }
  TOptions logic;
};

template <class W>
W* Find(QWidget& dialog, const char* name) {
  // A missing control is reported with its name as a failure, and the pointer is returned as
  // found.
  W* widget = dialog.findChild<W*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// Builds each item's full path by prefixing its ancestors' texts with " - ", so "Board -
// Clipboard" matches only the Clipboard node under Board, and a top-level name alone matches its
// top-level node.
QTreeWidgetItem* Item(QTreeWidget* tree, const QString& path) {
  const QStringList parts = path.split(" - ");
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
    QString p = (*it)->text(0);
    for (QTreeWidgetItem* a = (*it)->parent(); a != nullptr; a = a->parent())
      p = a->text(0) + " - " + p;
    if (p == path) return *it;
  }
  return nullptr;
}

TEST(OptionsDialog, ControlsCarryTheirNamesAndTexts) {
  TFilledDialog f;
  TAnsweringDialog dialog(f.logic);
  EXPECT_EQ(dialog.objectName(), "frmOptions");
  EXPECT_EQ(dialog.windowTitle(), "Options - Directories");
  QTreeWidget* tree = Find<QTreeWidget>(dialog, "OptionsTree");
  // Three top-level nodes: the checks below reach "Stones" at index 2 and "Clipboard" as the
  // second child of the node at index 1.
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  EXPECT_EQ(tree->topLevelItem(2)->text(0), "Stones");
  EXPECT_EQ(tree->topLevelItem(1)->child(1)->text(0), "Clipboard");
  EXPECT_EQ(Find<QLabel>(dialog, "lbPathToFusekiSubbase")->text(), "Path to F&useki Subbase:");
  EXPECT_EQ(Find<QLabel>(dialog, "lbVarsBaseDirectory")->text(), "&Vars base directory:");
  EXPECT_EQ(Find<QLineEdit>(dialog, "NetyEdit")->text(), "/home/u/Net;/mnt/second/Net");
  // Only the presence of these edits is checked.
  for (const char* name : {"GBEdit", "edUserBaseDir", "edVarsBaseDir", "FilterEdit", "IndexEdit"})
    Find<QLineEdit>(dialog, name);
  EXPECT_EQ(Find<QCheckBox>(dialog, "cbMouseHolder")->text(), "Use discrete mouse move ");
  EXPECT_EQ(Find<QCheckBox>(dialog, "cbAutoSaveBoardSize")->text(), "Auto save window preferences");
  EXPECT_EQ(Find<QPushButton>(dialog, "btnChangeSound")->text(), "Change Sound");
  EXPECT_EQ(Find<QRadioButton>(dialog, "rbtnBitmapFile2")->text(), "Bitmap");
  EXPECT_EQ(Find<QGroupBox>(dialog, "gbWhiteStone")->title(), "White Stone");
  EXPECT_EQ(Find<QComboBox>(dialog, "cbGamesListType")->count(), 3);
  EXPECT_EQ(Find<QComboBox>(dialog, "cbGamesListType")->itemText(2), "Nety/Search");
}

TEST(OptionsDialog, TreeChoosesThePageAndBrowseAppendsToTheList) {
  TFilledDialog f;
  TAnsweringDialog dialog(f.logic);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTreeWidget* tree = dialog.Tree();
  // Choosing a node switches the stacked page and sets the caption to "Options - " plus the node's
  // text; the preview is shown on the board page and hidden on Directories.
  tree->setCurrentItem(Item(tree, "Board"));
  EXPECT_EQ(dialog.Pages()->currentIndex(), opBoardWindow);
  EXPECT_EQ(dialog.Pages()->currentWidget()->objectName(), "tsBoardWindow");
  EXPECT_EQ(dialog.windowTitle(), "Options - Board");
  EXPECT_TRUE(dialog.Preview()->isVisible());

  tree->setCurrentItem(Item(tree, "Directories"));
  EXPECT_FALSE(dialog.Preview()->isVisible());
  dialog.Folder = "/mnt/third/Net";
  // Browsing starts from the last folder in the ';' list, /mnt/second/Net, and the chosen folder
  // is appended with a ';' rather than replacing the list.
  QTest::mouseClick(Find<QPushButton>(dialog, "NetyEditBrowse"), Qt::LeftButton);
  EXPECT_EQ(dialog.Asked, std::vector<std::string>{"Path to Fuseki Database: @/mnt/second/Net"});
  EXPECT_EQ(Find<QLineEdit>(dialog, "NetyEdit")->text(),
            "/home/u/Net;/mnt/second/Net;/mnt/third/Net");
  QLineEdit* games = Find<QLineEdit>(dialog, "GBEdit");
  games->clear();
  QTest::keyClicks(games, "/srv/games");
  // Typed text goes into the logic's directories at once, without OK.
  EXPECT_EQ(f.logic.Dirs[dbGameBase], "/srv/games");
}

TEST(OptionsDialog, BackgroundSwitchesAndTheirPreview) {
  TFilledDialog f;
  TAnsweringDialog dialog(f.logic);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // ChooseNode takes the same " - " path that Item matches.
  dialog.ChooseNode("Board - Clipboard");
  QWidget* page = dialog.Pages()->currentWidget();
  auto* plain = page->findChild<QRadioButton*>("rbtnNonBitmap");
  auto* color = page->findChild<QPushButton*>("btnChangeColor");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(color->isEnabled()) << "the default board is a picture";
  // Choosing the plain background enables the colour button and changes only the clipboard's
  // values; the window's board keeps its picture.
  plain->click();
  EXPECT_TRUE(color->isEnabled());
  EXPECT_FALSE(f.logic.ClipboardValues().UseBoardBitmap);
  EXPECT_TRUE(f.logic.WindowValues().UseBoardBitmap);

  // A new colour shows on the preview at once: the corner's margin is the board colour.
  dialog.Color = MakeColor(200, 30, 40);
  QTest::mouseClick(color, Qt::LeftButton);
  EXPECT_EQ(f.logic.ClipboardValues().BoardColor, MakeColor(200, 30, 40));
  const QImage shot = dialog.Preview()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(3, 3), QColor(200, 30, 40));
  test::SaveScreenshot(dialog, "options-board-clipboard-red.png");

  // Each board page switches the coordinates of its own appearance, off for the clipboard and
  // on for the window by default.
  auto* coordinates = page->findChild<QCheckBox*>("cbShowCoordinates2");
  ASSERT_NE(coordinates, nullptr);
  EXPECT_FALSE(coordinates->isChecked());
  coordinates->click();
  EXPECT_TRUE(f.logic.ClipboardValues().Coordinates);
  // The window page carries its own checkbox, named without the "2", and toggling it leaves the
  // clipboard's setting as it was.
  dialog.ChooseNode("Board - Window");
  auto* windowCoordinates =
      dialog.Pages()->currentWidget()->findChild<QCheckBox*>("cbShowCoordinates");
  ASSERT_NE(windowCoordinates, nullptr);
  EXPECT_TRUE(windowCoordinates->isChecked());
  windowCoordinates->click();
  EXPECT_FALSE(f.logic.WindowValues().Coordinates);
  EXPECT_TRUE(f.logic.ClipboardValues().Coordinates);
}

TEST(OptionsDialog, ScreenshotOfEveryPage) {
  TFilledDialog f;
  TAnsweringDialog dialog(f.logic);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Pages with no tree node are reached by setting the stack index directly; the index check below
  // holds for both routes.
  const struct {
    const char* node;  // null: a page the tree does not reach
    TOptionsPage page;
    const char* file;
  } pages[] = {
      {"Directories", opDirectories, "options-directories.png"},
      {"Board - Window", opBoardWindow, "options-board-window.png"},
      {"Board - Clipboard", opBoardClipboard, "options-board-clipboard.png"},
      {"Stones - Window", opStones, "options-stones.png"},
      {nullptr, opGameInfo, "options-game-info.png"},
      {nullptr, opListGeneral, "options-list-general.png"},
      {nullptr, opListColumns, "options-list-columns.png"},
  };
  for (const auto& p : pages) {
    if (p.node != nullptr)
      dialog.ChooseNode(p.node);
    else
      dialog.Pages()->setCurrentIndex(p.page);
    EXPECT_EQ(dialog.Pages()->currentIndex(), p.page);
    // Processing events lets the new page paint before the screenshot.
    QApplication::processEvents();
    test::SaveScreenshot(dialog, p.file);
  }
}

// Preferences > Options: the panel shows the dialog modally, centred on the screen, and tells
// whether it was closed with OK.
TEST(OptionsDialog, ThePanelRunsItModallyAndTellsOk) {
  TControlPanelWindow panel;
  for (const char* button : {"btnOK", "btnCancel"}) {
    TOptions logic;
    QRect frame;
    // RunOptions blocks in the dialog's modal loop; this zero-delay timer fires inside that loop,
    // finds the modal dialog, records its frame before the click closes it, then presses the
    // button.
    QTimer::singleShot(0, [button, &frame] {
      auto* dialog = qobject_cast<TOptionsDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      frame = dialog->frameGeometry();
      dialog->findChild<QPushButton*>(button)->click();
    });
    // RunOptions returns true only for OK, once for each button.
    EXPECT_EQ(panel.RunOptions(logic), std::string(button) == "btnOK") << button;
    const QRect screen = panel.screen()->availableGeometry();
    // Only the horizontal centre is compared, within two pixels.
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 2) << button;
  }
}

}  // namespace
}  // namespace kessaro
