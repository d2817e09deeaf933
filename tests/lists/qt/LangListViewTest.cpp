/*
 * Tests the language-aware list view and the click tree view by showing them, grabbing the drawn
 * viewport and reading its pixels. Columns are addressed by key (10, 20 and 30), and each cell
 * carries its text in its language's encoding, a style number and its language. InkColumns turns a
 * cell into the list of pixel columns that hold anything but the row's background, which the tests
 * use to check emptiness, margins and that something was drawn. Some tests also save screenshots
 * of the widgets.
 */
#include "lists/qt/LangListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include "lists/qt/ClickTreeView.h"
#include "lists/qt/LangListBox.h"
#include "platform/CodePage.h"
#include "support/qt/Screenshot.h"

namespace kessaro {
namespace {

// The width of each column. The view is made 20 pixels wider than the three columns together.
constexpr int kWidth = 140;

// A list of three columns, keys 10, 20 and 30.
struct ListView : ::testing::Test {
  TLangListView view;
  void SetUp() override {
    view.AddColumn("Black", 10, kWidth);
    view.AddColumn("White", 20, kWidth);
    view.AddColumn("Event", 30, kWidth);
    view.resize(3 * kWidth + 20, 240);
  }
  // Adds a row and sets each given cell with style 0, converting the UTF-8 text into that cell's
  // language before storing it. The keys must be the column keys set in SetUp.
  int Row(std::initializer_list<std::tuple<std::uint32_t, TLanguage, const char*>> cells) {
    const int row = view.AddRow();
    for (auto [key, language, utf8] : cells)
      view.SetItemText(row, key, FromUtf8(language, utf8), 0, language);
    return row;
  }
  // The view without keyboard focus, so that no focus frame is drawn over the cells.
  QImage Picture() {
    view.setFocusPolicy(Qt::NoFocus);
    view.show();
    // Lets the show and layout take effect before the grab.
    QApplication::processEvents();
    // Only the viewport is grabbed, so the pixel coordinates match those of visualRect, which are
    // viewport coordinates.
    return view.viewport()->grab().toImage();
  }
  // The columns of a cell's rectangle that hold a pixel other than the row's background (two
  // pixels at the top and bottom, where a style may draw a focus frame, are left out).
  std::vector<int> InkColumns(const QImage& image, int row, int column) {
    const QRect cell = view.visualRect(view.model()->index(row, column));
    const QRgb background = image.pixel(cell.left() + 2, cell.top() + 2);
    std::vector<int> ink;
    for (int x = cell.left() + 1; x < cell.right(); ++x)
      for (int y = cell.top() + 2; y <= cell.bottom() - 2; ++y)
        if (image.pixel(x, y) != background) {
          ink.push_back(x - cell.left());
          break;
        }
    return ink;
  }
};

// The White column (key 20) got no text, so its cell draws only background.
TEST_F(ListView, ColumnWithoutAnEntryStaysEmpty) {
  Row({{10, kEnglish, "Honinbo Shusaku"}, {30, kEnglish, "Castle game"}});
  const QImage image = Picture();
  EXPECT_FALSE(InkColumns(image, 0, 0).empty());
  EXPECT_TRUE(InkColumns(image, 0, 1).empty());
  EXPECT_FALSE(InkColumns(image, 0, 2).empty());
}

// A text too long for its column ends in an ellipsis inside the cell: it starts 4 pixels in and
// leaves the last 4 pixels free.
TEST_F(ListView, LongTextIsCutInsideItsColumn) {
  Row({{10, kEnglish, "An extremely long player name that cannot fit into its column at all"},
       {20, kEnglish, "Short"}});
  const QImage image = Picture();
  const std::vector<int> ink = InkColumns(image, 0, 0);
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.front(), 4);
  EXPECT_LE(ink.back(), kWidth - 1 - 4);
  EXPECT_GE(InkColumns(image, 0, 1).front(), 4);
}

// Column 1 of both rows has no text, so the centre of each cell shows only the row's fill. The
// check makes sure the brushes for 1 and 32 differ; otherwise the test could not tell the rows
// apart.
TEST_F(ListView, SelectedRowIsFilledWithTheSelectedBrush) {
  Row({{10, kEnglish, "one"}});
  Row({{10, kEnglish, "two"}});
  view.setCurrentItem(view.topLevelItem(1));
  const QImage image = Picture();
  const QColor highlight = ListColor(*GeneralBrushList().Get(GeneralBrushList().IndexOf(1)));
  const QColor window = ListColor(*GeneralBrushList().Get(GeneralBrushList().IndexOf(32)));
  ASSERT_NE(highlight, window);
  const QRect second = view.visualRect(view.model()->index(1, 1));
  const QRect first = view.visualRect(view.model()->index(0, 1));
  EXPECT_EQ(QColor(image.pixel(second.center())), highlight);
  EXPECT_EQ(QColor(image.pixel(first.center())), window);
}

// Setting key 10 again replaces the cell's text and style instead of adding a second item. The
// empty text for key 20 adds nothing, so Items stays at one. After DeleteRow, Row returns null for
// the old index.
TEST_F(ListView, RowsOwnTheirCellsAndReplaceByKey) {
  const int row = Row({{10, kEnglish, "first"}});
  view.SetItemText(row, 10, "second", 2, kEnglish);
  view.SetItemText(row, 20, "", 0, kEnglish);  // ignored
  ASSERT_NE(view.Row(row), nullptr);
  ASSERT_EQ(view.Row(row)->Items.size(), 1u);
  EXPECT_EQ(view.Row(row)->Items[0].Text, "second");
  EXPECT_EQ(view.Row(row)->Items[0].Style, 2);
  view.DeleteRow(row);
  EXPECT_EQ(view.RowCount(), 0);
  EXPECT_EQ(view.Row(row), nullptr);
}

// Five scripts side by side, each in a font that has its glyphs; rows are as tall as their
// tallest font needs.
TEST_F(ListView, EveryScriptInItsOwnFont) {
  const struct {
    TLanguage language;
    const char* player;
    const char* event;
  } rows[] = {
      {kJapanese, "本因坊秀策", "御城碁"},          {kKorean, "조훈현", "국수전"},
      {kChinese, "聶衛平", "中日圍棋擂台賽"},       {kRussian, "Александр Динерштейн", "Кубок"},
      {kEnglish, "Honinbo Shusaku", "Castle game"},
  };
  for (const auto& r : rows) {
    Row({{10, r.language, r.player}, {20, kEnglish, "Gennan Inseki"}, {30, r.language, r.event}});
    const QFont font = ListFont(GeneralFontList(), r.language, 0);
    for (const QChar c : QString::fromUtf8(r.player)) {
      if (c.isSpace()) continue;
      EXPECT_TRUE(QFontMetrics(font).inFont(c)) << r.player;
    }
  }
  const QImage image = Picture();
  for (int i = 0; i < view.RowCount(); ++i) {
    EXPECT_FALSE(InkColumns(image, i, 0).empty()) << i;
    const QFont font = ListFont(GeneralFontList(), view.Row(i)->Items[0].Language, 0);
    EXPECT_GE(view.visualRect(view.model()->index(i, 0)).height(), QFontMetrics(font).height())
        << i;
  }
  test::SaveScreenshot(view, "lang-list-view.png");
}

// A right click on Korean makes it the current and selected item, and a later left click on the
// child of the expanded Japanese item makes that child current. The child is expanded first so
// that it has a visible rectangle to click.
TEST(ClickTreeViewTest, RightClickSelectsTheItemUnderTheMouse) {
  TClickTreeView tree;
  for (const char* name : {"English", "Japanese", "Korean", "Chinese", "Russian", "Unknown"})
    new QTreeWidgetItem(&tree, {QString::fromLatin1(name)});
  auto* japanese = tree.topLevelItem(1);
  japanese->addChild(new QTreeWidgetItem({"Kansai Ki-in"}));
  japanese->setExpanded(true);
  tree.resize(220, 200);
  tree.show();
  tree.setCurrentItem(tree.topLevelItem(0));
  QApplication::processEvents();
  QTreeWidgetItem* korean = tree.topLevelItem(2);
  QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, tree.visualItemRect(korean).center());
  EXPECT_EQ(tree.currentItem(), korean);
  EXPECT_TRUE(korean->isSelected());
  QTreeWidgetItem* kansai = japanese->child(0);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(kansai).center());
  EXPECT_EQ(tree.currentItem(), kansai);
  test::SaveScreenshot(tree, "click-tree-view.png");
}

}  // namespace
}  // namespace kessaro
