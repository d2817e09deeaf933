// The joseki window: the board window's view over the net window's logic, on a database built
// from the professional games (the sample games when the collection is not installed). A
// click on a letter's centre plays it. With KESSARO_SHOT_DIR set, screenshots of the empty
// corner, of the corner after two moves and of a position with a transposition mark are saved
// there for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "bases/BaseHolder.h"
#include "bases/DatabaseBuilder.h"
#include "display/BoardProperties.h"
#include "display/qt/BoardWidget.h"
#include "display/qt/QtCanvas.h"
#include "platform/Registry.h"
#include "support/ByteFixtures.h"
#include "support/TestSupport.h"
#include "workspace/NetyForm.h"
#include "workspace/qt/BoardWindow.h"

namespace kessaro {
namespace {

QPoint CentreOf(TBoardWindow& window, TBoardPoint point) {
  TBoard& board = window.Form().Board();
  const TPoint c = board.PointCentre(board.CallerToDisplay(point));
  return {c.x, c.y};
}

std::string BuildHome() {
  const std::string home = test::TempPath("netwindow-home");
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  const std::string games = std::filesystem::is_directory("/usr/share/goban")
                                ? "/usr/share/goban"
                                : test::SourceDir() + "/data/sample/games";
  std::vector<std::string> missing;
  TBuildSummary summary;
  if (!BuildDatabase(CollectInputFiles({games}, missing), home, {}, summary)) return {};
  return home;
}

TEST(NetWindow, JosekiWindowOnTheSampleDatabase) {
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
        auto form = std::make_unique<TNetyForm>(host, g, net, holder.PositionBase());
        form->Initialize();
        return form;
      },
      &props);
  auto& form = static_cast<TNetyForm&>(window.Form());
  window.show();
  form.SizeBoard(40, 4);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle().remove("[*]").toStdString(), net->NetName());

  const char* dir = std::getenv("KESSARO_SHOT_DIR");
  const auto shoot = [&](const char* name) {
    form.Refresh();
    QApplication::processEvents();
    if (dir != nullptr) {
      EXPECT_TRUE(window.grab().save(QDir(dir).filePath(name)));
    }
  };
  const auto letter = [&](const std::string& text) {
    for (const TNetyLetter& l : TNetyForm::Letters(form.Current()))
      if (l.Text == text) return l.Point;
    return kPassPoint;
  };
  ASSERT_NE(letter("a"), kPassPoint);
  shoot("joseki-empty-corner.png");

  // Two clicks on the letters "a" at their centres.
  for (int n = 1; n <= 2; ++n) {
    const TBoardPoint a = letter("a");
    ASSERT_NE(a, kPassPoint);
    QTest::mouseClick(&window.BoardWidget(), Qt::LeftButton, {}, CentreOf(window, a));
    ASSERT_EQ(form.MoveNumber(), n);
  }
  EXPECT_FALSE(TNetyForm::Letters(form.Current()).empty());
  shoot("joseki-two-moves.png");

  // The first position (depth first, by letter) whose list holds a transposition mark.
  int budget = 3000;
  form.Back(0);
  std::function<bool(int)> find = [&](int depth) {
    for (const TNetyLetter& l : TNetyForm::Letters(form.Current()))
      if (l.Transposition) return true;
    if (depth == 6) return false;
    std::vector<TBoardPoint> points;
    for (const TNetyLetter& l : TNetyForm::Letters(form.Current()))
      if (!l.Text.empty() && !l.UserMove) points.push_back(l.Point);
    for (const TBoardPoint p : points) {
      if (--budget < 0) return false;
      if (form.PlayMove(p) != 1) continue;
      if (find(depth + 1)) return true;
      form.Back(1);
    }
    return false;
  };
  if (find(0)) {
    shoot("joseki-transposition.png");
    TBoardPoint mark = kPassPoint;
    for (const TNetyLetter& l : TNetyForm::Letters(form.Current()))
      if (l.Transposition) mark = l.Point;
    const int before = form.MoveNumber();
    QTest::mouseClick(&window.BoardWidget(), Qt::LeftButton, {}, CentreOf(window, mark));
    EXPECT_EQ(form.MoveNumber(), before - 1) << "the other order, before the clicked stone";
    shoot("joseki-transposition-clicked.png");
  } else {
    std::cout << "no transposition mark within reach\n";
  }
}

}  // namespace
}  // namespace kessaro
