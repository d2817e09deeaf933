// The drill window's view over the hand-made net: a click at a point's centre answers the
// question, the status shows the good answers after a wrong one, the summary pane counts the
// answers and lists the position answered wrong. Screenshots of a question, a wrong answer and
// the summary go to the build's screenshots folder for a person to look at.
#include "workspace/qt/DrillView.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "display/BoardProperties.h"
#include "display/qt/BoardWidget.h"
#include "display/qt/QtCanvas.h"
#include "platform/Registry.h"
#include "workspace/DrillForm.h"
#include "workspace/DrillNet.h"
#include "workspace/qt/BoardWindow.h"

namespace kessaro {
namespace {

constexpr std::int64_t kNow = 20000 * 86400 + 3600;

QPoint CentreOf(TBoardWindow& window, TBoardPoint point) {
  TBoard& board = window.Form().Board();
  const TPoint c = board.PointCentre(board.CallerToDisplay(point));
  return {c.x, c.y};
}

void Shot(QWidget& window, const char* name) {
  const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
  QDir().mkpath(folder);
  EXPECT_TRUE(window.grab().save(folder + "/" + name));
}

TEST(DrillView, AClickAnswersAndTheSummaryCountsIt) {
  test::TNetWindowFixture net;
  ASSERT_TRUE(test::BuildDrillNet(net, "drill-view"));
  test::TRecordingBoardHost netHost;
  const TBoardPoint dc = net.Open(netHost)->Board().CallerToDisplay(MakeBoardPoint(3, 2));
  const TBoardPoint wrong = net.Open(netHost)->Board().CallerToDisplay(MakeBoardPoint(5, 3));

  TQtGraphics graphics;
  TBoardProperties props{graphics};
  TMemoryRegistry registry;
  props.LoadFromRegistry(registry, "Window Board Properties");
  props.Update();
  auto log = std::make_unique<TReviewLog>();
  ASSERT_TRUE(log->Open(net.Folder + "/" + kReviewLogName));
  TDrillOptions options;
  options.RandomOrientation = false;
  std::unique_ptr<TBoardWindow> window(
      MakeDrillView(graphics, &props, net.Sub, &net.Base, std::move(log), options, 3));
  auto& form = static_cast<TDrillForm&>(window->Form());
  form.Clock = [] { return kNow; };
  form.Initialize();
  ASSERT_TRUE(form.Start());
  window->resize(560, 420);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(window->Panel(spRest).text(), "Black to play");
  TDrillSummaryView* summary = SummaryOf(*window);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->findChild<QLabel*>("ReviewedTodayLabel")->text(), "Reviewed today: 0");
  Shot(*window, "drill-question.png");

  QTest::mouseClick(&window->BoardWidget(), Qt::LeftButton, {}, CentreOf(*window, wrong));
  ASSERT_TRUE(form.LastVerdict());
  EXPECT_FALSE(form.LastVerdict()->Counts);
  EXPECT_TRUE(window->Panel(spRest).text().startsWith("Wrong. Good answers: A "))
      << window->Panel(spRest).text().toStdString();
  EXPECT_EQ(summary->findChild<QLabel*>("VerdictLabel")->text(), window->Panel(spRest).text());
  EXPECT_EQ(summary->findChild<QLabel*>("ReviewedTodayLabel")->text(), "Reviewed today: 1");
  ASSERT_EQ(summary->MostMissed().count(), 1);
  EXPECT_EQ(summary->MostMissed().item(0)->text().toStdString(), "1x  empty corner");
  Shot(*window, "drill-wrong-answer.png");
  Shot(*summary, "drill-summary.png");

  // The missed position opens where the workspace says.
  std::string opened = "none";
  form.OnOpenPosition = [&opened](const std::string& moves) { opened = moves; };
  QListWidget& missed = summary->MostMissed();
  QTest::mouseClick(missed.viewport(), Qt::LeftButton, {},
                    missed.visualItemRect(missed.item(0)).center());
  EXPECT_EQ(opened, "");

  // The settings page shows the drill's settings; a change there reaches the form.
  TDrillSettingsView* settings = SettingsOf(*window);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->Share().value(), 10);
  EXPECT_EQ(settings->Band().currentIndex(), 0);
  std::vector<TDrillSettings> told;
  form.OnSettingsChanged = [&told](const TDrillSettings& s) { told.push_back(s); };
  window->findChild<QTabWidget*>("DrillPages")->setCurrentWidget(settings);
  settings->Band().setCurrentIndex(1);
  settings->Share().setValue(25);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(form.Settings().Band.Band, TDrillBand::Strong);
  EXPECT_EQ(form.Settings().SharePercent, 25);
  Shot(*window, "drill-settings.png");
  settings->Band().setCurrentIndex(0);
  settings->Share().setValue(10);
  window->findChild<QTabWidget*>("DrillPages")->setCurrentWidget(summary);

  // Next asks again; a right answer at the point's centre is met by a reply.
  QTest::keyClick(window.get(), Qt::Key_Down);
  ASSERT_TRUE(form.Drill().Question());
  if (form.Drill().Question()->Shown.empty()) {
    QTest::mouseClick(&window->BoardWidget(), Qt::LeftButton, {}, CentreOf(*window, dc));
    ASSERT_TRUE(form.LastVerdict());
    EXPECT_TRUE(form.LastVerdict()->Counts);
    EXPECT_EQ(form.ShownStones().size(), 2u);
  }
}

}  // namespace
}  // namespace kessaro
