// The statistics comment on screen: the tables show the logic's cells and hide with their
// switches, a column the user resizes is kept, and the splitter beside the joseki comment
// hides with both panes and restores a pane the user closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>

#include "bases/NetNodeData.h"
#include "support/qt/Screenshot.h"
#include "workspace/qt/StatsCommentView.h"

namespace kessaro {
namespace {

// A black net-node sequence whose Data points at the struct's own statistics; the destructor
// resets that pointer before the members are destroyed.
struct TNetNode {
  TNetNode() {
    node.Kind = skNetNode;
    node.Flags = sfBlack;
    node.Data = &data;
  }
  ~TNetNode() { node.Data = nullptr; }
  TNetNodeData data;
  TSequence node;
};

// Finds the named table group inside the box, then its "ListView" table; an empty cell gives an
// empty string.
QString Cell(QWidget& box, const char* table, int row, int column) {
  auto* list = box.findChild<QWidget*>(table)->findChild<QTableWidget*>("ListView");
  return list->item(row, column) != nullptr ? list->item(row, column)->text() : QString();
}

TEST(StatsCommentView, TablesShowTheLogicsCellsAndSwitches) {
  TNetyComment logic;
  TNetyCommentView view(logic);
  view.resize(340, 420);
  logic.SetVisible(true);
  EXPECT_TRUE(view.isVisible());
  TNetNode n;
  n.node.Comment = "Takes the corner\r\nfirst";
  // Pro triple {3, 1, 0} shows as "75.0% (3)", 3 of 4 games, and the total cell at row 3, column 3
  // reads 4.
  n.data.Stats.Triples[scPro] = {3, 1, 0};
  n.data.Stats.Strongest = {119 | 0x80, 123};
  n.data.SumStats = n.data.Stats;
  // Two more kyu games make the position record differ from the move record, so the position table
  // shows and totals 6, the 4 from Stats plus these 2.
  n.data.SumStats.Triples[scKyu] = {0, 0, 2};
  logic.SetNode(&n.node);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  auto* box = view.findChild<QGroupBox*>("CurSequenceStatsComment");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->title(), "Current Move");
  EXPECT_FALSE(view.findChild<QGroupBox*>("NextSequenceStatsComment")->isVisible());
  auto* move = box->findChild<QWidget*>("MoveStats");
  auto* list = move->findChild<QTableWidget*>("ListView");
  EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Black wins");
  EXPECT_EQ(Cell(*box, "MoveStats", 0, 0), "Pro/SemiPro");
  EXPECT_EQ(Cell(*box, "MoveStats", 0, 1), "75.0% (3)");
  EXPECT_EQ(Cell(*box, "MoveStats", 3, 3), "4");
  EXPECT_EQ(Cell(*box, "PosStats", 3, 3), "6") << "the position is reached in another order too";
  EXPECT_TRUE(box->findChild<QWidget*>("PosStats")->isVisible());
  EXPECT_EQ(move->findChild<QLabel*>("LBPlayer")->text(), "Strongest black player - 1 pro dan");
  EXPECT_EQ(move->findChild<QLabel*>("LName")->text(), "Statistic for move");
  // The list is never shorter than kStatShortListHeight.
  EXPECT_GE(list->height(), kStatShortListHeight);
  // Every row shows whole inside the list.
  const int last = list->rowViewportPosition(3) + list->rowHeight(3);
  EXPECT_LE(last, list->viewport()->height());
  // The "\r\n" in the node's comment appears as "\n" in the edit.
  EXPECT_EQ(view.findChild<QPlainTextEdit*>("LongComment")->toPlainText(),
            "Takes the corner\nfirst");
  test::SaveScreenshot(view, "stats-pane.png");

  // Resizing a header section writes the width back into the logic, here column 2 to 95.
  list->horizontalHeader()->resizeSection(2, 95);
  EXPECT_EQ(logic.CurSequenceStatsComment.MoveStats.ColumnWidths[2], 95);

  // Equal records: the move's table alone; a user's move: no box.
  n.data.SumStats = n.data.Stats;
  // Clearing the node and setting it again makes the view read the now equal records afresh.
  logic.SetNode(nullptr);
  logic.SetNode(&n.node);
  EXPECT_FALSE(box->findChild<QWidget*>("PosStats")->isVisible());
  TSequence user;
  user.Kind = skUserMove;
  // A user move has no statistics box, and the node has no comment, so the comment edit hides too.
  logic.SetNode(&user);
  EXPECT_FALSE(box->isVisible());
  EXPECT_FALSE(view.findChild<QPlainTextEdit*>("LongComment")->isVisible()) << "no comment";
  logic.SetVisible(false);
  EXPECT_FALSE(view.isVisible());
}

TEST(StatsCommentView, JosekiSplitterFollowsItsPanesAndKeepsAClosedOne) {
  TNetyComment logic;
  QWidget area;
  auto* statistics = new QWidget;
  auto* comment = new QWidget;
  statistics->hide();
  comment->hide();
  // The splitter shows only while one of its panes is shown.
  auto* splitter = static_cast<QSplitter*>(MakeJosekiSplitter(logic, statistics, comment, &area));
  splitter->resize(200, 300);
  area.show();
  EXPECT_FALSE(splitter->isVisible()) << "no pane, no splitter";
  comment->show();
  EXPECT_TRUE(splitter->isVisible());
  comment->hide();
  EXPECT_FALSE(splitter->isVisible());

  // The user closed the statistics: kept closed when the splitter comes back.
  TNetyComment kept;
  // A statistics size of 0 means the user closed that pane; it stays at 0 when the splitter is
  // laid out.
  kept.JosekiSplit = {0, 250};
  QWidget area2;
  auto* s2 = new QWidget;
  auto* c2 = new QWidget;
  auto* splitter2 = static_cast<QSplitter*>(MakeJosekiSplitter(kept, s2, c2, &area2));
  area2.show();
  splitter2->resize(200, 300);
  // Processing events lets the stored sizes apply after the resize.
  QApplication::processEvents();
  EXPECT_EQ(splitter2->sizes().value(0), 0);
  EXPECT_GT(splitter2->sizes().value(1), 0);
  // Moving the handle is kept.
  splitter2->setSizes({120, 170});
  // setSizes does not emit splitterMoved, so the signal is sent by hand; the logic then stores
  // both new sizes.
  emit splitter2->splitterMoved(120, 1);
  EXPECT_GT(kept.JosekiSplit.Statistics, 0);
  EXPECT_GT(kept.JosekiSplit.Comment, 0);
}

}  // namespace
}  // namespace kessaro
