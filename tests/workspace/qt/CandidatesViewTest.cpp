// The candidates pane on screen beside the joseki window, on a database built from the
// professional games (the sample games when the collection is not installed): one row per
// letter with its colour, a click on a row plays its candidate, the category columns fold
// away. Screenshots of the window and the pane at the empty corner and after two moves go to
// build/<preset>/screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <string>
#include <vector>

#include "bases/BaseHolder.h"
#include "bases/DatabaseBuilder.h"
#include "display/BoardProperties.h"
#include "display/qt/QtCanvas.h"
#include "platform/Registry.h"
#include "support/ByteFixtures.h"
#include "support/TestSupport.h"
#include "support/qt/Screenshot.h"
#include "workspace/CandidatesPane.h"
#include "workspace/NetyForm.h"
#include "workspace/qt/BoardWindow.h"
#include "workspace/qt/CandidatesView.h"

namespace kessaro {
namespace {

std::string BuildHome() {
  const std::string home = test::TempPath("candidates-view-home");
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  const std::string games = std::filesystem::is_directory("/usr/share/goban")
                                ? "/usr/share/goban"
                                : test::SourceDir() + "/data/sample/games";
  std::vector<std::string> missing;
  TBuildOptions options;
  options.Professional = true;
  TBuildSummary summary;
  if (!BuildDatabase(CollectInputFiles({games}, missing), home, options, summary)) return {};
  return home;
}

// The window and the pane side by side in one picture.
void SaveSideBySide(QWidget& window, QWidget& pane, const char* name) {
  const QPixmap a = window.grab(), b = pane.grab();
  QPixmap both(a.width() + b.width(), std::max(a.height(), b.height()));
  both.fill(Qt::white);
  QPainter painter(&both);
  painter.drawPixmap(0, 0, a);
  painter.drawPixmap(a.width(), 0, b);
  painter.end();
  both.save(QString::fromStdString(test::ScreenshotPath(name)));
}

TEST(CandidatesView, RowsFollowTheLettersAndAClickPlaysOne) {
  const std::string home = BuildHome();
  ASSERT_FALSE(home.empty());
  TBaseHolder holder;
  holder.SetReadOnly(true);
  holder.ApplyStartDirs(DefaultHolderDirs(home));
  TSubNety* net = holder.JosekiNet();
  ASSERT_NE(net, nullptr);
  ASSERT_TRUE(net->Rewind());
  TQtGraphics graphics;
  TBoardProperties props{graphics};
  TMemoryRegistry registry;
  props.LoadFromRegistry(registry, "Window Board Properties");
  props.Update();
  TBoardWindow window(
      graphics,
      [&](TBoardFormHost& host, TGraphics& g) {
        auto form = std::make_unique<TNetyForm>(host, g, net, nullptr);
        form->Initialize();
        return form;
      },
      &props);
  auto& form = static_cast<TNetyForm&>(window.Form());
  window.show();
  form.SizeBoard(36, 4);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  TCandidatesPane pane;
  TCandidatesView view(pane);
  view.resize(900, window.height());
  view.show();
  const auto show = [&] {
    pane.Show({form.Current(), &form, net, holder.GameBase()});
    form.Refresh();
    QApplication::processEvents();
  };
  show();
  QTableWidget& table = *view.Table();
  const TCandidatesTable& t = pane.Table();
  ASSERT_FALSE(t.Rows.empty());
  EXPECT_TRUE(t.YearsKnown);
  ASSERT_EQ(table.rowCount(), static_cast<int>(t.Rows.size()));
  for (int r = 0; r < table.rowCount(); ++r) {
    const TCandidateRow& row = t.Rows[static_cast<std::size_t>(r)];
    const TColor c = IndexColor(row.ColourIndex, false);
    EXPECT_EQ(table.item(r, 0)->text().toStdString(), row.Letter);
    EXPECT_EQ(table.item(r, 0)->foreground().color(),
              QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                     static_cast<int>((c >> 16) & 0xFF)));
  }
  SaveSideBySide(window, view, "candidates-empty-corner.png");

  // The pointer over a letter on the board selects its row; over a row, its letter blinks.
  if (t.Rows.size() >= 2) {
    form.OnPointerMoved = [&](TBoardForm& f, TBoardPoint p) { pane.PointerAt(f, p); };
    const TBoardPoint second = form.Board().CallerToDisplay(t.Rows[1].Point);
    const TPoint centre = form.Board().PointCentre(second);
    TCustomBoard::ResetLastMousePosition();
    form.Board().MouseMove(centre.x, centre.y, false);
    // The pointed row stands out by its background, the others keep theirs.
    const QColor plain = table.item(0, 1)->background().color();
    EXPECT_NE(table.item(1, 1)->background().color(), plain);
    EXPECT_EQ(table.item(1, 1)->background().color(), table.item(1, 2)->background().color());
    SaveSideBySide(window, view, "candidates-pointed-letter.png");
    const QRect cell = table.visualItemRect(table.item(1, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(cell.center()),
                     QPointF(table.viewport()->mapToGlobal(cell.center())), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &move);
    QApplication::processEvents();
    EXPECT_NE(form.Board().DisplayValue(second) & kBlinkBit, 0u) << "the row's letter blinks";
    form.OnPointerMoved = nullptr;
  }

  // The categories fold away and come back.
  auto* categories = view.findChild<QToolButton*>("btnCandidateCategories");
  ASSERT_NE(categories, nullptr);
  EXPECT_TRUE(categories->isChecked());
  // The professional games' column shows; columns of categories nobody played in do not.
  const int pro = 6 + scPro, kyu = 6 + scKyu;
  EXPECT_FALSE(table.isColumnHidden(pro));
  bool kyuPlayed = false;
  for (const TCandidateRow& r : t.Rows) kyuPlayed = kyuPlayed || r.ByCategory[scKyu] != 0;
  EXPECT_EQ(table.isColumnHidden(kyu), !kyuPlayed);
  categories->click();
  EXPECT_FALSE(pane.CategoriesShown());
  EXPECT_TRUE(table.isColumnHidden(pro));
  categories->click();
  EXPECT_FALSE(table.isColumnHidden(pro));

  // Two clicks on the first row: the most highly ranked candidate each time.
  for (int n = 1; n <= 2; ++n) {
    const TSequence* expected = pane.Table().Rows[0].Child;
    const QRect cell = table.visualItemRect(table.item(0, 1));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    ASSERT_EQ(form.MoveNumber(), n);
    EXPECT_EQ(form.Current(), expected);
    show();
  }
  SaveSideBySide(window, view, "candidates-two-moves.png");
}

}  // namespace
}  // namespace kessaro
