// The coordinates a board window draws along its edges: under every symmetry, on a corner
// region, the whole board and a stretch without board edges, each label names its column or
// row in Go coordinates of the board as shown (as the candidates table names moves), they lie
// along the edges the region shows, and nothing of them is clipped or covers a point.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "board/SymmetryFunctions.h"
#include "display/BoardProperties.h"
#include "display/RecordingCanvas.h"
#include "workspace/BoardForm.h"
#include "workspace/CandidatesTable.h"
#include "workspace/RecordingBoardHost.h"

namespace kessaro::test {
namespace {

struct TLabel {
  std::string Text;
  TRect Rect;
};

// The texts drawn on one recorded image.
std::vector<TLabel> Labels(const TRecordingGraphics& graphics, const TImage& image) {
  std::vector<TLabel> labels;
  const int id = dynamic_cast<const TRecordingImage&>(image).Id();
  for (const std::string& call : graphics.Calls(id, "Text '")) {
    const std::size_t close = call.find('\'', 6);
    TLabel label{call.substr(6, close - 6), {}};
    TRect& r = label.Rect;
    EXPECT_EQ(
        std::sscanf(call.c_str() + close + 1, " %d,%d,%d,%d", &r.Left, &r.Top, &r.Right, &r.Bottom),
        4)
        << call;
    labels.push_back(label);
  }
  return labels;
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

enum TEdge { eLeft, eTop, eRight, eBottom };

struct TWindow {
  TWindow() {
    properties.SetShowCoordinates(true);
    properties.Update();
    form.Board().Properties = &properties;
  }
  TRecordingBoardHost host;
  TRecordingGraphics graphics;
  TBoardProperties properties{graphics};
  TBoardForm form{host, graphics};
};

TEST(BoardCoordinates, LabelsNameThePointsInGoCoordinatesUnderEverySymmetry) {
  constexpr int N = 19;
  const struct {
    const char* what;
    TRegionWord region;
    // The edges that carry labels, as a function of where board point (0, 0) is shown.
    std::function<std::set<TEdge>(int cornerX, int cornerY)> edges;
  } regions[] = {
      {"corner", MakeRegion(rkCorner, 7, 5),
       [](int x, int y) {
         return std::set<TEdge>{x == 0 ? eLeft : eRight, y == 0 ? eTop : eBottom};
       }},
      {"whole board", MakeRegion(rkWholeBoard, N, N),
       [](int, int) {
         return std::set<TEdge>{eLeft, eTop, eRight, eBottom};
       }},
      // No board edge shown: both axes are still named, along the top and the left.
      {"centre", MakeRegion(rkCentre, 6, 4),
       [](int, int) {
         return std::set<TEdge>{eLeft, eTop};
       }},
  };
  for (const auto& region : regions)
    for (int symmetry = 0; symmetry < 8; ++symmetry) {
      SCOPED_TRACE(std::string(region.what) + ", symmetry " + std::to_string(symmetry));
      TWindow w;
      TBoard& board = w.form.Board();
      board.SetRegion(region.region);
      board.ApplySymmetry(symmetry);
      int width = 330, height = 300;
      board.FitSize(width, height);
      board.SetSize(width, height);
      w.graphics.Log.clear();
      board.RebuildBackground();

      const TVisibleRange v = board.VisibleRange();
      const TRect first = board.PointRect(MakeBoardPoint(v.FirstCol, v.FirstRow));
      const TRect last = board.PointRect(MakeBoardPoint(v.LastCol, v.LastRow));
      const TPoint firstCentre = board.PointCentre(MakeBoardPoint(v.FirstCol, v.FirstRow));
      std::set<TEdge> edges;
      int count[4] = {};
      for (const TLabel& label : Labels(w.graphics, board.BackImage())) {
        const TRect& r = label.Rect;
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= width && r.Bottom <= height)
            << label.Text << " clipped";
        EXPECT_FALSE(Overlap(r, {first.Left, first.Top, last.Right, last.Bottom}))
            << label.Text << " covers a point";
        const TEdge edge = r.Bottom <= first.Top   ? eTop
                           : r.Top >= last.Bottom  ? eBottom
                           : r.Right <= first.Left ? eLeft
                                                   : eRight;
        edges.insert(edge);
        ++count[edge];
        // The label names the column or row of the points beside it in Go coordinates of the
        // board as shown, as the candidates table names their moves (D16).
        const bool column = edge == eTop || edge == eBottom;
        const TBoardPoint point =
            board.PointAt(column ? cx : firstCentre.x, column ? firstCentre.y : cy);
        const std::string name = GoCoordinate(point);
        const std::size_t digits = name.find_first_of("0123456789");
        ASSERT_NE(digits, std::string::npos) << "no point beside " << label.Text;
        EXPECT_EQ(label.Text, column ? name.substr(0, digits) : name.substr(digits))
            << "at " << cx << "," << cy;
      }
      int cornerX = 0, cornerY = 0;
      TransformXY(cornerX, cornerY, static_cast<TSymmetry>(symmetry), N, N);
      EXPECT_EQ(edges, region.edges(cornerX, cornerY));
      const int cols = v.LastCol - v.FirstCol + 1, rows = v.LastRow - v.FirstRow + 1;
      for (TEdge e : edges)
        EXPECT_EQ(count[e], e == eTop || e == eBottom ? cols : rows) << "edge " << e;
    }
}

// Switched off, the board keeps its plain geometry and draws no text. Switched on, a fitted
// size stays fitted and a remembered cell size comes back the same, so that windows neither
// clip the labels nor shrink each time they are opened.
TEST(BoardCoordinates, SwitchedOffTheGeometryIsPlainAndOnItMakesRoom) {
  TWindow w;
  w.properties.SetShowCoordinates(false);
  TBoard& board = w.form.Board();
  board.SetSize(400, 400);
  w.graphics.Log.clear();
  board.RebuildBackground();
  EXPECT_TRUE(Labels(w.graphics, board.BackImage()).empty());
  EXPECT_EQ(board.PointSize(), 20);
  EXPECT_EQ(board.Margin(), 10);
  EXPECT_EQ(board.PointCentre(MakeBoardPoint(0, 0)), (TPoint{21, 21}));

  w.properties.SetShowCoordinates(true);
  for (const TRegionWord region : {MakeRegion(rkWholeBoard, 19, 19), MakeRegion(rkCorner, 9, 7)}) {
    board.SetRegion(region);
    int width = 400, height = 400;
    board.FitSize(width, height);
    int again = width, againHeight = height;
    EXPECT_TRUE(board.FitSize(again, againHeight)) << width << "x" << height;
    for (const int cell : {12, 20, 33}) {
      w.form.SizeBoard(cell, 5);
      EXPECT_EQ(board.PointSize(), cell);
      EXPECT_EQ(board.Margin(), 5);
    }
  }
}

}  // namespace
}  // namespace kessaro::test
