// The games list window on screen: what the buttons and boxes do to the logic, the rows shown
// with their names in Latin and Japanese script, and the progress window's stop.
#include "lists/qt/SubBaseListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "lists/SubBaseListFixture.h"
#include "lists/qt/LangListView.h"
#include "support/qt/Screenshot.h"

namespace kessaro {
namespace {

using Names = test::TNamedGames::TNames;

// Game n gets name pair (n - 1) % 4: games 1 and 3 have English names, and games 2 and 4 have
// their names in Japanese script under 1041. The index covers only games 1 to 4, in key order: go
// seigen (3), honinbo shusaku (1), then the 1041 keys for 4 and 2.
class SubBaseListView : public ::testing::Test {
 protected:
  void SetUp() override {
    games_ = std::make_unique<test::TNamedGames>(
        250, std::vector<Names>{{"Honinbo Shusaku", "Ota Yuzo", kEnglish, "B+R"},
                                {"本因坊秀策", "太田雄蔵", 1041, "W+3.5"},
                                {"Go Seigen", "Kitani Minoru", kEnglish, "B+2.5"},
                                {"呉清源", "木谷實", 1041, "B+R"}});
    players_ = test::MakeIndex(
        "view-players.sbx", {GI_BlackPlayer},
        {{3, "go seigen"}, {1, "honinbo shusaku"}, {4, "呉清源", 1041}, {2, "本因坊秀策", 1041}});
    // Search runs before SetIndexes, as in the logic tests, so the window opens on the unindexed
    // first page of 100.
    ASSERT_TRUE(subBase_.Bind(games_.get(), nullptr, nullptr));
    TSubBaseList& logic = view_.Logic();
    logic.SetSubBase(&subBase_);
    logic.Search();
    logic.SetIndexes({players_.get()});
    view_.resize(760, 420);
    // The window is shown and events processed so that the isVisible and isEnabled checks reflect
    // the laid-out window.
    view_.show();
    QApplication::processEvents();
  }
  void TearDown() override {
    SharedFromHistory().Clear();
    SharedToHistory().Clear();
  }
  // Looks a widget up by object name and reports a failure naming it when none is found.
  template <class W>
  W* Find(const char* name) {
    W* w = view_.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Maps the view column to its key and converts the cell back to UTF-8 with the cell's own
  // language. It returns an empty string when the row or the cell is missing.
  QString Cell(int row, int column) {
    const TLangListItems* items = view_.ListView().Row(row);
    const TLangListItem* cell =
        items == nullptr ? nullptr : items->Find(view_.ListView().ColumnKey(column));
    return cell == nullptr ? QString() : QString::fromStdString(ToUtf8(cell->Language, cell->Text));
  }
  std::unique_ptr<test::TNamedGames> games_;
  std::unique_ptr<TBaseSorting> players_;
  TSubBase subBase_;
  TSubBaseListView view_;
};

TEST_F(SubBaseListView, PagesSearchesAndShowsBothScripts) {
  auto* total = Find<QLabel>("lbTotal");
  auto* prev = Find<QToolButton>("sbPrev");
  auto* next = Find<QToolButton>("sbNext");
  EXPECT_EQ(total->text(), "Total 250 games found.");
  EXPECT_EQ(view_.ListView().RowCount(), 100);
  EXPECT_FALSE(prev->isEnabled());
  // Two clicks reach the third page, which holds the last 50 of the 250 games.
  QTest::mouseClick(next, Qt::LeftButton);
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(view_.ListView().RowCount(), 50);
  EXPECT_FALSE(next->isEnabled());
  EXPECT_TRUE(prev->isEnabled());

  auto* index = Find<QComboBox>("cbIndex");
  ASSERT_EQ(index->count(), 2);
  EXPECT_EQ(index->itemText(0), "Nothing");
  EXPECT_FALSE(Find<QToolButton>("sbSearch")->isEnabled());
  // Choosing the index searches at once and gives 4 rows in key order. Row 3 holds game 2, whose
  // white player is 太田雄蔵, and its number column reads 4.
  index->setCurrentIndex(1);
  EXPECT_TRUE(Find<QToolButton>("sbSearch")->isEnabled());
  EXPECT_EQ(view_.ListView().RowCount(), 4);
  EXPECT_EQ(Cell(0, 1), "Go Seigen");
  EXPECT_EQ(Cell(2, 1), "呉清源");
  EXPECT_EQ(Cell(3, 3), "太田雄蔵");  // columns: number, black, black rank, white
  EXPECT_EQ(Cell(3, 0), "4");
  QApplication::processEvents();
  test::SaveScreenshot(view_, "games-list-word.png");

  auto* from = Find<QComboBox>("FromEdit");
  // Return in the "from" box runs the search, which matches only honinbo shusaku, and puts "ho"
  // first in the box's history.
  from->setEditText("ho");
  QTest::keyClick(from->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(view_.ListView().RowCount(), 1);
  EXPECT_EQ(total->text(), "Total 1 games found.");
  EXPECT_EQ(from->itemText(0), "ho");  // the history

  auto* to = Find<QComboBox>("ToEdit");
  EXPECT_FALSE(to->isVisible());
  // sbDown turns the word search into a range: the "to" box and the "from" label appear and the
  // word label is hidden.
  QTest::mouseClick(Find<QToolButton>("sbDown"), Qt::LeftButton);
  EXPECT_TRUE(to->isVisible());
  EXPECT_TRUE(Find<QLabel>("lbSearchFrom")->isVisible());
  EXPECT_FALSE(Find<QLabel>("lbSearchWord")->isVisible());
  from->setEditText("honinbo");
  to->setEditText("go");  // sorts before: the boxes change places
  // "go" sorts before "honinbo", so the search swaps the boxes and finds the two English keys
  // between them.
  QTest::mouseClick(Find<QToolButton>("sbSearch"), Qt::LeftButton);
  EXPECT_EQ(from->currentText(), "go");
  EXPECT_EQ(to->currentText(), "honinbo");
  EXPECT_EQ(view_.ListView().RowCount(), 2);
  QApplication::processEvents();
  test::SaveScreenshot(view_, "games-list-range.png");
  QTest::mouseClick(Find<QToolButton>("sbUp"), Qt::LeftButton);
  EXPECT_FALSE(to->isVisible());

  from->setEditText("");
  // With the "from" box empty, sbDownSort sets Backward, swaps the visible sort button and
  // reverses the rows, so 本因坊秀策 comes first and Go Seigen last.
  QTest::mouseClick(Find<QToolButton>("sbDownSort"), Qt::LeftButton);
  EXPECT_TRUE(view_.Logic().Backward());
  EXPECT_FALSE(Find<QToolButton>("sbDownSort")->isVisible());
  EXPECT_TRUE(Find<QToolButton>("sbUpSort")->isVisible());
  EXPECT_EQ(Cell(0, 1), "本因坊秀策");
  EXPECT_EQ(Cell(3, 1), "Go Seigen");
}

TEST_F(SubBaseListView, OpenGameByButtonAndDoubleClickThenAutoClose) {
  std::vector<std::int32_t> opened;
  view_.OnOpenGame = [&](const TGame& game) { opened.push_back(game.GameNo); };
  Find<QComboBox>("cbIndex")->setCurrentIndex(1);
  // With the index chosen, the third row is game 4 (呉清源), which the open button opens.
  QTreeWidgetItem* third = view_.ListView().topLevelItem(2);
  view_.ListView().setCurrentItem(third);
  QTest::mouseClick(Find<QPushButton>("btnOpenGame"), Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<std::int32_t>{4}));
  Find<QCheckBox>("cbAutoClose")->setChecked(true);
  const QRect cell = view_.ListView().visualItemRect(view_.ListView().topLevelItem(1));
  // After auto close is checked, a double click on the second row (game 1) opens that game and
  // hides the window.
  QTest::mouseClick(view_.ListView().viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(view_.ListView().viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(opened, (std::vector<std::int32_t>{4, 1}));
  EXPECT_FALSE(view_.isVisible());
}

// Show returns false until Stop is clicked. The next Show reports the stop once and the one after
// it is false again. The label shows the count passed, "10".
TEST(LoadGameListProgressView, StopIsTakenOnce) {
  TLoadGameListProgressView progress;
  EXPECT_FALSE(progress.Show(1000, 10));
  EXPECT_EQ(progress.windowTitle(), "Games Loading....");
  EXPECT_EQ(progress.findChild<QLabel*>("lbGamesLoadedNum")->text(), "10");
  QTest::mouseClick(progress.findChild<QPushButton*>("btnStop"), Qt::LeftButton);
  EXPECT_TRUE(progress.Show(1000, 20));
  EXPECT_FALSE(progress.Show(1000, 30));
}

}  // namespace
}  // namespace kessaro
