/*
 * Shows a frameless, always-on-top splash window while a load runs on a worker thread. The window
 * holds a drawn board picture, the program's name, edition, version and web page, and one progress
 * line. Run passes the view to the loading object's Show. It then pumps that object from a timer
 * on the UI thread while a nested event loop waits for the worker. Afterwards it asks Finish how
 * long to keep the window up, waits that long with events still running, closes, and rethrows any
 * exception the load threw.
 */
#include "display/qt/ProgLoadingView.h"

#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>
#include <thread>

#include "platform/qt/QtText.h"
#include "strings/qt/QtLanguage.h"

namespace kessaro {

namespace {

// How often the UI thread looks for a new progress text.
constexpr int kPollMs = 13;

// The window's picture: a corner of a board with a black and a white stone.
QPixmap Picture(qreal ratio) {
  // Drawn in pixels: the pixmap has ratio times 72 device pixels a side, and its device pixel
  // ratio scales the painter. At ratio 2 it is 144 by 144 device pixels.
  constexpr int kSize = 72;
  QPixmap pixmap(QSize(kSize, kSize) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(QColor(0xDC, 0xB3, 0x5C));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  // Four lines each way at 12, 28, 44 and 60, running to the 72 edge so that the board continues
  // past the right and bottom.
  for (int i = 0; i < 4; ++i) {
    p.drawLine(12, 12 + i * 16, kSize, 12 + i * 16);
    p.drawLine(12 + i * 16, 12, 12 + i * 16, kSize);
  }
  p.setBrush(Qt::black);
  // The stones sit on the intersections (28,44) and (44,28); with a radius of 7.5 the two
  // diameters of 15 stay inside the 16-pixel spacing.
  p.drawEllipse(QPointF(28, 44), 7.5, 7.5);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(44, 28), 7.5, 7.5);
  return pixmap;
}

// The label belongs to parent through Qt's object tree; the object name is what identifies it.
QLabel* AddLabel(QWidget* parent, QBoxLayout* layout, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  layout->addWidget(label);
  return label;
}

}  // namespace

TProgLoadingView::TProgLoadingView(TProgLoading& loading, TStringsHolder& strings)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      loading_(loading) {
  setObjectName("ProgLoadingForm");
  // No parent widget, so the window is top level and its title comes from the strings given.
  setWindowTitle(InterfaceText(TProgLoading::Caption(strings), strings));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  outer->addWidget(panel);

  auto* rows = new QVBoxLayout(panel);
  rows->setContentsMargins(16, 14, 16, 12);
  auto* top = new QHBoxLayout;
  rows->addLayout(top);
  auto* picture = new QLabel(panel);
  picture->setObjectName("ProgImage");
  // Made at the widget's own device pixel ratio so the picture stays sharp on high-density
  // screens.
  picture->setPixmap(Picture(devicePixelRatioF()));
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addSpacing(14);
  auto* texts = new QVBoxLayout;
  top->addLayout(texts, 1);

  QLabel* name = AddLabel(panel, texts, "ProgNameLabel", kProgramName);
  QFont big = name->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 2);
  name->setFont(big);
  QLabel* edition = AddLabel(panel, texts, "ProgSpecLabel", kProgramEdition);
  QFont bold = edition->font();
  bold.setBold(true);
  edition->setFont(bold);
  AddLabel(panel, texts, "VerLabel", InterfaceText(TProgLoading::VersionText(strings), strings));
  AddLabel(panel, texts, "WebLabel", kProgramWebPage);

  rows->addSpacing(8);
  progress_ = AddLabel(panel, rows, "lbProgLoadingProcessInfo", {});
  // ShowWindow sizes the window once with adjustSize, so this width is the room progress texts
  // get.
  progress_->setMinimumWidth(320);

  ApplyLanguage(this, true, strings);

  poll_.setInterval(kPollMs);
  // Pump runs on the UI thread every 13 ms, but only between poll_.start and poll_.stop in Run.
  connect(&poll_, &QTimer::timeout, this, [this] { loading_.Pump(); });
  // Waits by running a local event loop for ms, so the window keeps painting during the pause.
  waiter_ = [](int ms) {
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
  };
}

void TProgLoadingView::ShowWindow() {
  // adjustSize comes first so that rect() has its final size when the window is centred; without a
  // screen it stays where it is.
  adjustSize();
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  show();
  // The offscreen platform used by tests has no window stack.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
}

void TProgLoadingView::ShowText(const std::string& text) {
  // Only sets the label; it is painted when events are next processed.
  progress_->setText(DataText(0, text));
}

void TProgLoadingView::CloseWindow() {
  close();
}

void TProgLoadingView::Run(const std::function<void()>& load) {
  loading_.Show(*this);
  // Painted at once, before the worker starts.
  repaint();
  poll_.start();

  QEventLoop loop;
  std::exception_ptr failure;
  // The lambda captures loop, failure and load by reference; this is valid because join comes
  // before they leave scope.
  std::thread worker([&] {
    try {
      load();
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued: the loop quits from within exec even when the load ends before exec starts.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  // The quit is the worker's last step, so the join follows right after it.
  worker.join();

  poll_.stop();
  // Finish gives the milliseconds to keep the window up; the repaint shows its final state during
  // that wait.
  const int keepUp = loading_.Finish();
  repaint();
  waiter_(keepUp);
  loading_.Close();
  // Rethrown only after Close, so the window goes away even when the load failed.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kessaro
