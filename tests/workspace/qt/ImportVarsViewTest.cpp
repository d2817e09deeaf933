// The progress window on screen: the counters' labels show the logic's values, "OK" is
// enabled only once the import has finished, a press left from an earlier import is
// discarded, and the wait ends when "OK" is pressed or the window is closed.
#include "workspace/qt/ImportVarsView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "support/qt/Screenshot.h"

namespace kessaro {
namespace {

struct ImportVarsViewTest : ::testing::Test {
  TImportVarsView view;
  TImportVarsProgress& logic = view.Logic();

  QPushButton* OK() { return view.findChild<QPushButton*>("btnOK"); }
  QLabel* Label(const char* name) { return view.findChild<QLabel*>(name); }
  QString Number(const char* name) { return Label(name)->text(); }

  // Finishes the import; `whileWaiting` runs inside the wait for "OK". Should the wait not
  // end, the test fails and "OK" is pressed after a while, so that the suite goes on.
  void FinishWith(const TImportCounters& counters, std::function<void()> whileWaiting) {
    bool stuck = false;
    QTimer::singleShot(0, &view, whileWaiting);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      stuck = true;
      logic.btnOKClick();
    });
    watchdog.start(5000);
    logic.Finish(counters);
    EXPECT_FALSE(stuck) << "the wait for OK did not end";
  }
};

TEST_F(ImportVarsViewTest, CountersAndOKOnlyAtTheEnd) {
  EXPECT_EQ(view.windowTitle(), "Vars Loading....");
  EXPECT_EQ(Label("lbVarsLoaded")->text(), "Vars Loaded:");
  EXPECT_EQ(Label("lbCommentsAdded")->text(), "Comments Added:");
  EXPECT_EQ(OK()->text(), "OK");

  logic.Begin();
  EXPECT_TRUE(view.isVisible());
  EXPECT_FALSE(OK()->isEnabled());
  EXPECT_EQ(Number("lbVarsLoadedNum"), "0");
  EXPECT_TRUE(Label("lbVarsSkipped")->isHidden());
  EXPECT_TRUE(Label("lbVarsSkippedNum")->isHidden());

  logic.ShowCounters({1250, 31, 97, 12, 0});
  EXPECT_EQ(Number("lbVarsLoadedNum"), "1250");
  EXPECT_EQ(Number("lbVarsAddedNum"), "31");
  EXPECT_EQ(Number("lbMovesAddedNum"), "97");
  EXPECT_EQ(Number("lbCommentsAddedNum"), "12");
  QTest::mouseClick(OK(), Qt::LeftButton);  // disabled while the import runs
  EXPECT_FALSE(logic.TakeOK());
  EXPECT_TRUE(view.close() == false) << "the window stays while the import runs";
  EXPECT_TRUE(view.isVisible());

  bool shown = false;
  FinishWith({1250, 31, 97, 12, 8}, [&] {
    shown = view.isVisible() && OK()->isEnabled() && !Label("lbVarsSkipped")->isHidden();
    EXPECT_EQ(Number("lbVarsSkippedNum"), "8");
    EXPECT_EQ(Label("lbVarsSkippedNum")->alignment() & Qt::AlignRight, Qt::AlignRight);
    test::SaveScreenshot(view, "import-vars-progress.png");
    QTest::mouseClick(OK(), Qt::LeftButton);
  });
  EXPECT_TRUE(shown) << "up with OK enabled and the skipped row while waiting";
  EXPECT_FALSE(view.isVisible());
}

TEST_F(ImportVarsViewTest, APressLeftFromAnEarlierImportIsDiscarded) {
  QTest::mouseClick(OK(), Qt::LeftButton);  // enabled while no import runs
  logic.Begin();
  int turns = 0;
  FinishWith({}, [&] {
    ++turns;
    QTest::mouseClick(OK(), Qt::LeftButton);
  });
  EXPECT_EQ(turns, 1) << "the window waited for a new press";
}

TEST_F(ImportVarsViewTest, ClosingTheWindowEndsTheWait) {
  logic.Begin();
  bool closed = false;
  FinishWith({3, 0, 0, 0, 0}, [&] { closed = view.close(); });
  EXPECT_TRUE(closed);
  EXPECT_FALSE(view.isVisible());
  EXPECT_FALSE(logic.TakeOK()) << "the close was taken as the press";
}

}  // namespace
}  // namespace kessaro
