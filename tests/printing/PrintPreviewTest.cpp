// The print preview's logic against a recording host: typed and computed zooms, the paper's
// size and centring, paging and its buttons, dragging, and the page setup that regenerates.
#include "printing/PrintPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kessaro {
namespace {

// A letter page (8.5 x 11 inch) at 600 pixels per inch, seen on a 96 dpi screen: 816 x 1056
// screen pixels at 100 %.
constexpr int kPageW = 5100, kPageH = 6600, kDpi = 600, kScreenDpi = 96;

class RecordingPreviewHost : public TPrintPreviewHost {
 public:
  TPreviewSize ClientSize() const override { return client; }
  int ScreenDpiX() const override { return kScreenDpi; }
  int ScreenDpiY() const override { return kScreenDpi; }
  void PlacePaper(const TRect& p) override {
    paper = p;
    scrollX = scrollY = 0;
  }
  // The scroll bars go from 0 to how far the paper (with its offset) sticks out of the view.
  TPreviewSize ScrollBy(int dx, int dy) override {
    const int maxX = std::max(0, paper.Right + 1 - client.Width);
    const int maxY = std::max(0, paper.Bottom + 1 - client.Height);
    const int x = std::clamp(scrollX + dx, 0, maxX), y = std::clamp(scrollY + dy, 0, maxY);
    const TPreviewSize moved{x - scrollX, y - scrollY};
    scrollX = x;
    scrollY = y;
    scrolls.push_back({dx, dy});
    return moved;
  }
  void ShowZoom(const std::string& text) override { zoomText = text; }
  void EnablePaging(bool p, bool n) override {
    prev = p;
    next = n;
  }
  void ShowStatus(const std::string& text) override { status = text; }
  void RepaintPage() override { ++repaints; }

  TPreviewSize client{1000, 1200};
  TRect paper;
  int scrollX = 0, scrollY = 0;
  std::vector<TPreviewSize> scrolls;
  std::string zoomText = kInitialZoomText, status;
  bool prev = true, next = true;
  int repaints = 0;
};

// Pages made by a fake maker: `pages` of them on the letter page; each call counted.
struct PreviewFixture : ::testing::Test {
  PreviewFixture() { options.Zoom = 100; }

  TPrintPreview::TPageMaker Maker() {
    return [this](TPrintOptions& o) {
      ++made;
      o.Layout.PageWidth = kPageW;
      o.Layout.PageHeight = kPageH;
      o.Layout.DpiX = o.Layout.DpiY = kDpi;
      return pages;
    };
  }
  TPrintPreview& Open() {
    preview = std::make_unique<TPrintPreview>(
        host, Maker(), [this](TPrintOptions& copy) { return setup(copy); }, [this] { ++printed; },
        " Page %d (%d)");
    preview->SetOptions(options);
    return *preview;
  }

  RecordingPreviewHost host;
  TPrintOptions options = DefaultPrintOptions();
  int pages = 3, made = 0, printed = 0;
  std::function<bool(TPrintOptions&)> setup = [](TPrintOptions&) { return false; };
  std::unique_ptr<TPrintPreview> preview;
};

TEST(PrintPreviewZoom, ParsesTypedZooms) {
  struct Case {
    const char* text;
    std::optional<double> zoom;
  } const cases[] = {
      {"1000", 1000},        {"75,5 %", 75.5},        {"33.25%", 33.25},
      {" 200% ", 200},       {"abc", std::nullopt},   {"", std::nullopt},
      {"%", std::nullopt},   {"12abc", std::nullopt}, {"inf", std::nullopt},
      {"nan", std::nullopt}, {"1,2,3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseZoom(c.text), c.zoom) << c.text;
}

TEST_F(PreviewFixture, TypedZoomIsClampedOrKept) {
  TPrintPreview& p = Open();
  struct Case {
    const char* text;
    double zoom;
    const char* shown;
  } const cases[] = {
      {"1000", 1000, "1000.00%"}, {"5", 20, "20.00%"},         {"5000", 3000, "3000.00%"},
      {"abc", 3000, "3000.00%"},  {"150,5", 150.5, "150.50%"}, {"-40", 20, "20.00%"},
  };
  for (const Case& c : cases) {
    p.ZoomEntered(c.text);
    EXPECT_EQ(options.Zoom, c.zoom) << c.text;
    EXPECT_EQ(host.zoomText, c.shown) << c.text;
  }
  EXPECT_EQ(made, 1) << "a zoom change only stretches the pages";
}

TEST_F(PreviewFixture, PaperIsSizedByZoomAndCentredWhenSmaller) {
  TPrintPreview& p = Open();
  // 816 x 1056 in a 1000 x 1200 view: centred.
  EXPECT_EQ(host.paper, (TRect{93, 73, 93 + 816, 73 + 1056}));
  EXPECT_EQ(host.zoomText, "100.00%");
  p.ZoomEntered("200");  // 1632 x 2112: larger both ways, placed at 1
  EXPECT_EQ(host.paper, (TRect{1, 1, 1 + 1632, 1 + 2112}));
  host.client = {2000, 1000};  // wider than the paper only
  host.scrollX = host.scrollY = 50;
  p.Resized();
  EXPECT_EQ(host.paper, (TRect{185, 1, 185 + 1632, 1 + 2112}));
  EXPECT_EQ(host.scrollX, 0);
}

TEST_F(PreviewFixture, PageWidthAndWholePageFollowTheView) {
  TPrintPreview& p = Open();
  host.client = {1600, 400};  // wide and low: the height limits the whole page
  p.ZoomItemChosen(kZoomWholePageItem, "Whole Page");
  EXPECT_NEAR(options.Zoom, (400 - 10) / 96.0 / 11.0 * 100, 1e-9);
  EXPECT_EQ(host.paper.Height(), 390);
  EXPECT_EQ(host.paper.Top, 6);
  p.ZoomItemChosen(kZoomPageWidthItem, "Page Width");
  EXPECT_NEAR(options.Zoom, (1600 - 18) / 96.0 / 8.5 * 100, 1e-9);
  EXPECT_EQ(host.paper.Width(), 1582);
  host.client = {500, 2000};  // narrow and tall: the width limits it
  p.ZoomItemChosen(kZoomWholePageItem, "Whole Page");
  EXPECT_NEAR(options.Zoom, (500 - 10) / 96.0 / 8.5 * 100, 1e-9);
  // A tiny view asks for less than the least zoom.
  host.client = {40, 40};
  p.ZoomItemChosen(kZoomWholePageItem, "Whole Page");
  EXPECT_EQ(options.Zoom, kMinZoom);
  // The fixed items are read from their text.
  p.ZoomItemChosen(1, "200%");
  EXPECT_EQ(options.Zoom, 200);
}

TEST_F(PreviewFixture, WheelZoomsInStepsWithinTheLimits) {
  TPrintPreview& p = Open();
  p.ZoomWheel(1);
  EXPECT_DOUBLE_EQ(options.Zoom, 125);
  p.ZoomWheel(-2);
  EXPECT_DOUBLE_EQ(options.Zoom, 80);
  p.ZoomWheel(-20);
  EXPECT_EQ(options.Zoom, kMinZoom);
  p.ZoomWheel(60);
  EXPECT_EQ(options.Zoom, kMaxZoom);
}

TEST_F(PreviewFixture, PagingEnablesButtonsByPage) {
  TPrintPreview& p = Open();
  struct Step {
    std::function<void()> act;
    int page;
    bool prev, next;
    const char* status;
  } const steps[] = {
      {[] {}, 1, false, true, " Page 1 (3)"},
      {[&] { p.NextPage(); }, 2, true, true, " Page 2 (3)"},
      {[&] { p.NextPage(); }, 3, true, false, " Page 3 (3)"},
      {[&] { p.NextPage(); }, 1, false, true, " Page 1 (3)"},  // past the end: page 1
      {[&] { p.LastPage(); }, 3, true, false, " Page 3 (3)"},
      {[&] { p.PrevPage(); }, 2, true, true, " Page 2 (3)"},
      {[&] { p.FirstPage(); }, 1, false, true, " Page 1 (3)"},
      {[&] { p.PrevPage(); }, 1, false, true, " Page 1 (3)"},  // before the start: page 1
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(p.CurrentPage(), s.page) << s.status;
    EXPECT_EQ(host.prev, s.prev) << s.status;
    EXPECT_EQ(host.next, s.next) << s.status;
    EXPECT_EQ(host.status, s.status);
  }
}

TEST_F(PreviewFixture, OneOrNoPageDisablesBothButtons) {
  for (const int count : {1, 0}) {
    pages = count;
    TPrintPreview& p = Open();
    p.NextPage();
    EXPECT_EQ(p.CurrentPage(), 1);
    EXPECT_FALSE(host.prev);
    EXPECT_FALSE(host.next);
    EXPECT_EQ(host.status, " Page 1 (" + std::to_string(count) + ")");
  }
}

TEST_F(PreviewFixture, PageSetupRegeneratesAndShowsPageOne) {
  pages = 5;
  TPrintPreview& p = Open();
  p.LastPage();
  // Cancel: nothing is made again, the page stays.
  setup = [](TPrintOptions& copy) {
    copy.Settings[dtGame].MarginLeft = 3;
    return false;
  };
  p.PageSetup();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(p.CurrentPage(), 5);
  EXPECT_NE(options.Settings[dtGame].MarginLeft, 3);
  // OK with settings that make fewer pages: page 1 of the new count.
  setup = [this](TPrintOptions& copy) {
    copy.Settings[dtGame].MarginLeft = 3;
    pages = 2;
    return true;
  };
  p.PageSetup();
  EXPECT_EQ(made, 2);
  EXPECT_EQ(options.Settings[dtGame].MarginLeft, 3);
  EXPECT_EQ(p.CurrentPage(), 1);
  EXPECT_EQ(p.PageCount(), 2);
  EXPECT_EQ(host.status, " Page 1 (2)");
  EXPECT_FALSE(host.prev);
  EXPECT_TRUE(host.next);
  p.Print();
  EXPECT_EQ(printed, 1);
}

TEST_F(PreviewFixture, DraggingScrollsByTheMovementAndFollowsThePage) {
  host.client = {500, 500};
  TPrintPreview& p = Open();  // 816 x 1056 at 1,1: scrolls 0..318 and 0..558
  // The pointer as the view reports it: in the page's coordinates, which move as it scrolls.
  const auto drag = [&](int x, int y) { p.Drag(x + host.scrollX, y + host.scrollY); };
  p.Press(100, 100);
  drag(90, 80);  // pulling left and up scrolls right and down
  EXPECT_EQ(host.scrollX, 10);
  EXPECT_EQ(host.scrollY, 20);
  drag(80, 80);  // each move scrolls by that move only
  EXPECT_EQ(host.scrollX, 20);
  EXPECT_EQ(host.scrollY, 20);
  // At the end of the scroll range the page stops; moving back scrolls back at once.
  drag(-1000, 80);
  EXPECT_EQ(host.scrollX, 318);
  drag(-990, 80);
  EXPECT_EQ(host.scrollX, 308);
}

TEST(PrintPreviewStatus, TranslatedFormatsAreFilledSafely) {
  EXPECT_EQ(PageStatusText(" Page %d (%d)", 2, 7), " Page 2 (7)");
  EXPECT_EQ(PageStatusText("Seite %d von %d %d %s %", 2, 7), "Seite 2 von 7 %d %s %");
  EXPECT_EQ(PageStatusText("%d", 4, 9), "4");
}

}  // namespace
}  // namespace kessaro
