// The print preview window over fake page pictures: its components, the buttons and keys that
// page, the zoom box, Ctrl+wheel, dragging, page setup, and a page drawn sharp at twice the
// pixel ratio.
#include "printing/qt/PrintPreviewView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

namespace kessaro {
namespace {

// A page of 1000 x 1400 printer pixels at 96 per inch: at 100 % as large on a 96 dpi screen.
constexpr int kPageW = 1000, kPageH = 1400, kPageDpi = 96;

// Each fake page: a frame, a black stripe one printer pixel wide at x = 500 and its number.
TPrintPreviewView::TPages FakePages(int count) {
  TPrintPreviewView::TPages pages;
  for (int i = 0; i < count; ++i) {
    auto picture = std::make_unique<QPicture>();
    QPainter p(picture.get());
    p.setPen(Qt::black);
    p.drawRect(QRectF(50, 50, kPageW - 100, kPageH - 100));
    p.fillRect(QRectF(500, 0, 1, kPageH), Qt::black);
    p.setFont(QFont("DejaVu Sans", 0));
    p.drawText(QRectF(100, 100, 800, 200), Qt::AlignCenter, QString("Page %1").arg(i + 1));
    p.end();
    pages.push_back(std::move(picture));
  }
  return pages;
}

struct PreviewView : ::testing::Test {
  PreviewView() { options.Zoom = 100; }

  TPrintPreviewView& Open(int w = 1000, int h = 700) {
    view = std::make_unique<TPrintPreviewView>(
        [this](TPrintOptions& o) {
          o.Layout.PageWidth = kPageW;
          o.Layout.PageHeight = kPageH;
          o.Layout.DpiX = o.Layout.DpiY = kPageDpi;
          return FakePages(pages);
        },
        [this](TPrintOptions& copy) { return setup(copy); }, [this] { ++printed; });
    view->setWindowState(Qt::WindowNoState);
    view->resize(w, h);
    view->show();
    QApplication::processEvents();
    view->SetOptions(options);
    QApplication::processEvents();
    return *view;
  }
  template <class W>
  W* Find(const char* name) {
    return view->findChild<W*>(name);
  }
  QString Status() { return Find<QStatusBar>("StatusBar")->findChild<QLabel*>()->text(); }
  QComboBox* Zoom() { return Find<QComboBox>("cmbZoom"); }
  void TypeZoom(const QString& text) {
    Zoom()->lineEdit()->selectAll();
    QTest::keyClicks(Zoom()->lineEdit(), text);
    QTest::keyClick(Zoom()->lineEdit(), Qt::Key_Return);
  }

  TPrintOptions options = DefaultPrintOptions();
  int pages = 3, printed = 0;
  std::function<bool(TPrintOptions&)> setup = [](TPrintOptions&) { return false; };
  std::unique_ptr<TPrintPreviewView> view;
};

TEST_F(PreviewView, ComponentsAsTheWindowDescribesThem) {
  TPrintPreviewView& v = Open();
  EXPECT_EQ(v.objectName(), "frmPrintPreview");
  EXPECT_TRUE(v.isModal());
  EXPECT_EQ(v.minimumSize(), QSize(650, 350));
  EXPECT_TRUE(TPrintPreviewView({}, {}, {}).windowState() & Qt::WindowMaximized);
  EXPECT_EQ(Find<QLabel>("lbZoom")->text(), "Zoom:");
  const QStringList items = {"500%", "200%", "150%",       "100%",      "75%",
                             "50%",  "25%",  "Page Width", "Whole Page"};
  ASSERT_EQ(Zoom()->count(), items.size());
  for (int i = 0; i < Zoom()->count(); ++i) EXPECT_EQ(Zoom()->itemText(i), items[i]);
  const struct {
    const char* name;
    const char* text;
  } buttons[] = {{"btnPageSetup", "Page Setup..."},
                 {"btnPrint", "Print"},
                 {"btnPrevPage", "Prev Page"},
                 {"btnNextPage", "Next Page"},
                 {"btnClose", "Close"}};
  for (const auto& b : buttons) {
    ASSERT_NE(Find<QPushButton>(b.name), nullptr) << b.name;
    EXPECT_EQ(Find<QPushButton>(b.name)->text(), b.text);
  }
  ASSERT_NE(Find<QScrollArea>("ScrollBox"), nullptr);
  ASSERT_NE(Find<QFrame>("Paper"), nullptr);
  ASSERT_NE(Find<QWidget>("Image"), nullptr);
  EXPECT_EQ(Zoom()->currentText(), "100.00%");
  EXPECT_EQ(Status(), " Page 1 (3)");
}

TEST_F(PreviewView, ButtonsAndKeysPage) {
  TPrintPreviewView& v = Open();
  auto* prev = Find<QPushButton>("btnPrevPage");
  auto* next = Find<QPushButton>("btnNextPage");
  const QPicture* first = v.CurrentPicture();
  EXPECT_FALSE(prev->isEnabled());
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(Status(), " Page 2 (3)");
  EXPECT_NE(v.CurrentPicture(), first);
  EXPECT_TRUE(prev->isEnabled());
  Find<QScrollArea>("ScrollBox")->setFocus();
  QTest::keyClick(&v, Qt::Key_End);
  EXPECT_EQ(Status(), " Page 3 (3)");
  EXPECT_FALSE(next->isEnabled());
  QTest::keyClick(&v, Qt::Key_PageUp);
  EXPECT_EQ(Status(), " Page 2 (3)");
  QTest::keyClick(&v, Qt::Key_Home);
  EXPECT_EQ(v.CurrentPicture(), first);
  QTest::keyClick(&v, Qt::Key_PageDown);
  EXPECT_EQ(Status(), " Page 2 (3)");
  // Home in the zoom box moves its cursor, not the page.
  Zoom()->lineEdit()->setFocus();
  QTest::keyClick(Zoom()->lineEdit(), Qt::Key_Home);
  EXPECT_EQ(Status(), " Page 2 (3)");
}

TEST_F(PreviewView, ZoomBoxWheelAndPageSetup) {
  TPrintPreviewView& v = Open();
  auto* paper = Find<QFrame>("Paper");
  EXPECT_EQ(paper->width(), kPageW);
  TypeZoom("50");
  EXPECT_EQ(options.Zoom, 50);
  EXPECT_EQ(paper->width(), kPageW / 2);
  EXPECT_EQ(Zoom()->currentText(), "50.00%");
  TypeZoom("abc");
  EXPECT_EQ(options.Zoom, 50);
  EXPECT_EQ(Zoom()->currentText(), "50.00%");
  // Whole Page in a view 700 high at most: the page's height fits.
  emit Zoom()->activated(kZoomWholePageItem);
  const QSize client = Find<QScrollArea>("ScrollBox")->maximumViewportSize();
  EXPECT_LE(paper->height(), client.height() - 9);
  EXPECT_EQ(paper->y(), (client.height() - paper->height()) / 2 + 1);
  // Ctrl+wheel one notch up zooms in by a quarter; a plain wheel scrolls.
  options.Zoom = 80;
  v.Logic().ZoomEntered("80");
  QWidget* viewport = Find<QScrollArea>("ScrollBox")->viewport();
  QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(),
                    QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
  EXPECT_DOUBLE_EQ(options.Zoom, 100);
  // Page setup that makes one page: page 1 of 1, no paging.
  QTest::mouseClick(Find<QPushButton>("btnNextPage"), Qt::LeftButton);
  setup = [this](TPrintOptions&) {
    pages = 1;
    return true;
  };
  QTest::mouseClick(Find<QPushButton>("btnPageSetup"), Qt::LeftButton);
  EXPECT_EQ(Status(), " Page 1 (1)");
  EXPECT_FALSE(Find<QPushButton>("btnPrevPage")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("btnNextPage")->isEnabled());
  QTest::mouseClick(Find<QPushButton>("btnPrint"), Qt::LeftButton);
  EXPECT_EQ(printed, 1);
}

TEST_F(PreviewView, DraggingThePageScrolls) {
  TPrintPreviewView& v = Open(800, 500);
  v.Logic().ZoomEntered("200");  // 2000 x 2800: scrolls both ways
  QWidget* image = Find<QWidget>("Image");
  auto* area = Find<QScrollArea>("ScrollBox");
  const auto send = [image](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, image->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(image, &e);
  };
  send(QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton);
  send(QEvent::MouseMove, {260, 250}, Qt::LeftButton);
  EXPECT_EQ(area->horizontalScrollBar()->value(), 40);
  EXPECT_EQ(area->verticalScrollBar()->value(), 50);
  send(QEvent::MouseButtonRelease, {260, 250}, Qt::NoButton);
  send(QEvent::MouseMove, {200, 200}, Qt::NoButton);  // without the button: nothing
  EXPECT_EQ(area->horizontalScrollBar()->value(), 40);
}

// At a pixel ratio of 2 the page is drawn with the screen's device pixels: the stripe one printer
// pixel wide covers one device pixel, where a page painted at ratio 1 and scaled up would smear
// it grey over two.
TEST_F(PreviewView, PageIsDrawnSharpAtTwiceThePixelRatio) {
  TPrintPreviewView& v = Open();
  v.Logic().ZoomEntered("50");
  QWidget* image = Find<QWidget>("Image");
  const int w = image->width();
  QImage sharp(image->size() * 2, QImage::Format_RGB32);
  sharp.setDevicePixelRatio(2);
  sharp.fill(Qt::white);
  image->render(&sharp);
  // The stripe lies at 2 * w * 500 / 1000 = w device pixels, 2 * w / 1000 (just below 1) wide.
  const int y = sharp.height() / 2;
  EXPECT_LT(qGray(sharp.pixel(w, y)), 64);
  EXPECT_GT(qGray(sharp.pixel(w - 1, y)), 190);
  EXPECT_GT(qGray(sharp.pixel(w + 1, y)), 190);
}

}  // namespace
}  // namespace kessaro
