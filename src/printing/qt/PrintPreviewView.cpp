#include "printing/qt/PrintPreviewView.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "strings/qt/QtLanguage.h"

namespace kessaro {

namespace {

constexpr int kSupersample = 3;
// The most pixels drawn at once for the kept page (with its supersampling): 96 MB.
constexpr double kMaxRenderPixels = 24e6;

}  // namespace

// The page on the paper: the current picture stretched over the whole box, hand cursor, and
// the left button drags.
class TPreviewPageBox : public QWidget {
 public:
  TPreviewPageBox(TPrintPreviewView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName("Image");
    setCursor(Qt::OpenHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const QPicture* page = view_.CurrentPicture();
    const TPrintPreview& logic = view_.Logic();
    if (page == nullptr || logic.PageWidth() <= 0 || logic.PageHeight() <= 0) return;
    QPainter painter(this);
    const QRect area = event->rect();
    const QTransform device = painter.deviceTransform();
    const double sx = std::abs(device.m11()), sy = std::abs(device.m22());
    // The whole page at this size is kept while it is small enough, so that scrolling and
    // dragging only copy it; larger pages are drawn part by part as they are exposed.
    const QSize full(static_cast<int>(std::ceil(width() * sx)),
                     static_cast<int>(std::ceil(height() * sy)));
    const double pixels = double(full.width()) * full.height();
    const int factor = pixels * 9 <= kMaxRenderPixels ? 3 : pixels * 4 <= kMaxRenderPixels ? 2 : 0;
    if (factor == 0) {
      painter.drawImage(QRectF(area), Render(*page, area, sx, sy, kSupersample));
      return;
    }
    const TCacheKey key{page, view_.PagesMade(), size(), sx, sy};
    if (!(key == cacheKey_) || cache_.isNull()) {
      cache_ = Render(*page, rect(), sx, sy, factor);
      cacheKey_ = key;
    }
    painter.drawImage(QRectF(area), cache_,
                      QRectF(area.x() * sx, area.y() * sy, area.width() * sx, area.height() * sy));
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    setCursor(Qt::ClosedHandCursor);
    const QPoint p = event->position().toPoint();
    view_.Logic().Press(p.x(), p.y());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if ((event->buttons() & Qt::LeftButton) == 0) return;
    const QPoint p = event->position().toPoint();
    view_.Logic().Drag(p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent*) override { setCursor(Qt::OpenHandCursor); }

 private:
  // `area` of the page box drawn at (sx, sy) device pixels per pixel. The picture is replayed
  // as shapes and text through a scaled painter at the target's own device pixels (twice as
  // many on a high-density screen), never a bitmap blown up. Pages draw without antialiasing,
  // so a line narrower than a screen pixel would drop out where it misses the pixel centres:
  // the picture is drawn at `factor` times the resolution and averaged down, which keeps every
  // line (grey when thinner than a pixel).
  QImage Render(const QPicture& page, const QRect& area, double sx, double sy, int factor) const {
    const TPrintPreview& logic = view_.Logic();
    const QSize big(static_cast<int>(std::ceil(area.width() * sx * factor)),
                    static_cast<int>(std::ceil(area.height() * sy * factor)));
    if (big.isEmpty()) return {};
    QImage buffer(big, QImage::Format_RGB32);
    buffer.fill(Qt::white);
    {
      QPainter p(&buffer);
      p.scale(sx * factor, sy * factor);
      p.translate(-area.topLeft());
      p.scale(double(width()) / logic.PageWidth(), double(height()) / logic.PageHeight());
      p.drawPicture(0, 0, page);
    }
    return buffer.scaled(std::max(1, big.width() / factor), std::max(1, big.height() / factor),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }

  struct TCacheKey {
    const QPicture* Page = nullptr;
    int Made = 0;  // pages made anew may reuse a freed picture's address
    QSize Size;
    double Sx = 0, Sy = 0;
    bool operator==(const TCacheKey&) const = default;
  };

  TPrintPreviewView& view_;
  TCacheKey cacheKey_;
  QImage cache_;
};

namespace {

QPushButton* Button(const char* name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TPrintPreviewView::TPrintPreviewView(TPictureMaker makePages,
                                     TPrintPreview::TPageSetupRunner pageSetup,
                                     TPrintPreview::TPrintRunner print, QWidget* parent)
    : QDialog(parent),
      makePages_(std::move(makePages)),
      logic_(
          *this, [this](TPrintOptions& options) { return MakePages(options); },
          std::move(pageSetup), std::move(print), Strings().Output(outPreviewPage)) {
  setObjectName("frmPrintPreview");
  setWindowTitle(tr("Print Preview"));
  setModal(true);
  setMinimumSize(650, 350);
  setWindowState(Qt::WindowMaximized);

  auto* top = new QWidget(this);
  auto* row = new QHBoxLayout(top);
  row->setContentsMargins(6, 4, 6, 4);
  auto* zoomLabel = new QLabel(tr("Zoom:"), top);
  zoomLabel->setObjectName("lbZoom");
  zoom_ = new QComboBox(top);
  zoom_->setObjectName("cmbZoom");
  zoom_->setEditable(true);
  zoom_->setInsertPolicy(QComboBox::NoInsert);
  // No completion: "50" typed would become "500%".
  zoom_->setCompleter(nullptr);
  zoom_->addItems(
      {"500%", "200%", "150%", "100%", "75%", "50%", "25%", tr("Page Width"), tr("Whole Page")});
  zoom_->setMinimumContentsLength(12);
  zoomLabel->setBuddy(zoom_);
  auto* pageSetupButton = Button("btnPageSetup", tr("Page Setup..."), top);
  auto* printButton = Button("btnPrint", tr("Print"), top);
  prev_ = Button("btnPrevPage", tr("Prev Page"), top);
  next_ = Button("btnNextPage", tr("Next Page"), top);
  auto* closeButton = Button("btnClose", tr("Close"), top);
  row->addWidget(zoomLabel);
  row->addWidget(zoom_);
  row->addSpacing(12);
  row->addWidget(pageSetupButton);
  row->addWidget(printButton);
  row->addSpacing(12);
  row->addWidget(prev_);
  row->addWidget(next_);
  row->addStretch();
  row->addWidget(closeButton);

  scrollBox_ = new QScrollArea(this);
  scrollBox_->setObjectName("ScrollBox");
  scrollBox_->setBackgroundRole(QPalette::Dark);
  scrollBox_->setWidgetResizable(false);
  scrollBox_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scrollBox_->setFocusPolicy(Qt::StrongFocus);
  sheet_ = new QWidget;
  sheet_->setObjectName("Sheet");
  sheet_->setBackgroundRole(QPalette::Dark);
  paper_ = new QFrame(sheet_);
  paper_->setObjectName("Paper");
  paper_->setFrameShape(QFrame::Box);
  paper_->setLineWidth(1);
  paper_->setAutoFillBackground(true);
  QPalette white = paper_->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  paper_->setPalette(white);
  image_ = new TPreviewPageBox(*this, paper_);
  scrollBox_->setWidget(sheet_);
  scrollBox_->installEventFilter(this);
  scrollBox_->viewport()->installEventFilter(this);

  auto* statusBar = new QStatusBar(this);
  statusBar->setObjectName("StatusBar");
  statusBar->setSizeGripEnabled(false);
  status_ = new QLabel(statusBar);
  status_->setObjectName("StatusPanel");
  status_->setFixedWidth(100);
  statusBar->addWidget(status_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(top);
  layout->addWidget(scrollBox_, 1);
  layout->addWidget(statusBar);

  connect(zoom_, &QComboBox::activated, this, [this](int index) {
    logic_.ZoomItemChosen(index, zoom_->itemText(index).toStdString());
  });
  connect(zoom_->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { logic_.ZoomEntered(zoom_->currentText().toStdString()); });
  connect(pageSetupButton, &QPushButton::clicked, this, [this] { logic_.PageSetup(); });
  connect(printButton, &QPushButton::clicked, this, [this] { logic_.Print(); });
  connect(prev_, &QPushButton::clicked, this, [this] { logic_.PrevPage(); });
  connect(next_, &QPushButton::clicked, this, [this] { logic_.NextPage(); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
  // Paging keys for the whole window; a text field keeps Home and End for itself.
  const auto key = [this](QKeySequence sequence, void (TPrintPreview::*step)()) {
    auto* shortcut = new QShortcut(sequence, this);
    connect(shortcut, &QShortcut::activated, this, [this, step] { (logic_.*step)(); });
  };
  key(QKeySequence(Qt::Key_PageUp), &TPrintPreview::PrevPage);
  key(QKeySequence(Qt::Key_PageDown), &TPrintPreview::NextPage);
  key(QKeySequence(Qt::Key_Home), &TPrintPreview::FirstPage);
  key(QKeySequence(Qt::Key_End), &TPrintPreview::LastPage);

  ApplyLanguage(this, true);
  zoom_->setEditText(kInitialZoomText);
}

TPrintPreviewView::~TPrintPreviewView() = default;

int TPrintPreviewView::MakePages(TPrintOptions& options) {
  ++pagesMade_;
  pages_.clear();
  if (makePages_) pages_ = makePages_(options);
  return static_cast<int>(pages_.size());
}

const QPicture* TPrintPreviewView::CurrentPicture() const {
  const int page = logic_.CurrentPage();
  if (page < 1 || page > static_cast<int>(pages_.size())) return nullptr;
  return pages_[static_cast<std::size_t>(page - 1)].get();
}

TPreviewSize TPrintPreviewView::ClientSize() const {
  // The area without scroll bars, so that placing the paper does not depend on whether the
  // bars of the last placing are shown.
  const QSize size = scrollBox_->maximumViewportSize();
  return {size.width(), size.height()};
}

int TPrintPreviewView::ScreenDpiX() const {
  return logicalDpiX();
}

int TPrintPreviewView::ScreenDpiY() const {
  return logicalDpiY();
}

void TPrintPreviewView::PlacePaper(const TRect& paper) {
  scrollBox_->horizontalScrollBar()->setValue(0);
  scrollBox_->verticalScrollBar()->setValue(0);
  // The scrolled area reaches one pixel past the paper, as far as the paper's offset before
  // it, and no further: a vertical scroll bar then brings no horizontal one with it.
  sheet_->resize(paper.Right + 1, paper.Bottom + 1);
  paper_->setGeometry(paper.Left, paper.Top, paper.Width(), paper.Height());
  // The page fills the paper inside its border.
  const int border = paper_->frameWidth();
  image_->setGeometry(border, border, std::max(0, paper.Width() - 2 * border),
                      std::max(0, paper.Height() - 2 * border));
  scrollBox_->horizontalScrollBar()->setValue(0);
  scrollBox_->verticalScrollBar()->setValue(0);
}

TPreviewSize TPrintPreviewView::ScrollBy(int dx, int dy) {
  QScrollBar* h = scrollBox_->horizontalScrollBar();
  QScrollBar* v = scrollBox_->verticalScrollBar();
  const int x = h->value(), y = v->value();
  h->setValue(x + dx);
  v->setValue(y + dy);
  return {h->value() - x, v->value() - y};
}

void TPrintPreviewView::ShowZoom(const std::string& text) {
  const QSignalBlocker block(zoom_);
  zoom_->setEditText(QString::fromStdString(text));
}

void TPrintPreviewView::EnablePaging(bool prev, bool next) {
  prev_->setEnabled(prev);
  next_->setEnabled(next);
}

void TPrintPreviewView::ShowStatus(const std::string& text) {
  status_->setText(InterfaceText(text));
}

void TPrintPreviewView::RepaintPage() {
  image_->update();
}

bool TPrintPreviewView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scrollBox_ && event->type() == QEvent::Resize) {
    logic_.Resized();
  } else if (watched == scrollBox_->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if ((wheel->modifiers() & Qt::ControlModifier) != 0) {
      // Whole notches of 120; a fine-grained wheel adds up until it makes one.
      wheelRest_ += wheel->angleDelta().y();
      const int notches = wheelRest_ / 120;
      wheelRest_ -= notches * 120;
      if (notches != 0) logic_.ZoomWheel(notches);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kessaro
