/*
 * Shows the variation import's progress in a small tool window that is translucent, stays on top
 * and is application-modal. It has one label-and-counter row per import counter and an OK button.
 * The embedded TImportVarsProgress drives it through the host methods: it sets counter texts,
 * shows rows and enables OK. During the import it pumps events with ProcessMessages, and it blocks
 * in WaitForOK until QuitWait ends the nested loop. The window closes only when the logic's
 * CloseQuery agrees.
 */
#include "workspace/qt/ImportVarsView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "strings/qt/QtLanguage.h"

namespace kessaro {

namespace {

// Window opacity as a fraction of full: 220/255, about 0.86.
constexpr double kOpacity = 220.0 / 255.0;
// Room for seven digits, so that the rows do not move while the counters grow.
constexpr int kNumberDigits = 7;

// The object names of the number labels ("lbVarsLoadedNum").
constexpr std::array<const char*, kImportVarsRowCount> kNumberNames = {
    "lbVarsLoadedNum", "lbVarsAddedNum", "lbMovesAddedNum", "lbCommentsAddedNum",
    "lbVarsSkippedNum"};

}  // namespace

TImportVarsView::TImportVarsView(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  Strings().RegisterDesignTexts(TImportVarsProgress::DesignTexts());
  setObjectName("ImportVarsProgress");
  setWindowTitle(CaptionText(frmImportVars));
  setWindowOpacity(kOpacity);
  setWindowModality(Qt::ApplicationModal);

  auto* rows = new QGridLayout;
  rows->setHorizontalSpacing(16);
  // One row per TImportVarsRow value, from 0 to kImportVarsRowCount - 1; labels_ and numbers_ are
  // indexed by the same value.
  for (int i = 0; i < kImportVarsRowCount; ++i) {
    const auto row = static_cast<TImportVarsRow>(i);
    labels_[i] = Control<QLabel>(TImportVarsProgress::RowLabel(row), this);
    numbers_[i] = new QLabel("0", this);
    numbers_[i]->setObjectName(kNumberNames[i]);
    numbers_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Left-to-right keeps the digits in order in a right-to-left interface.
    numbers_[i]->setLayoutDirection(Qt::LeftToRight);
    // The minimum width is seven zeros in the label's own font.
    numbers_[i]->setMinimumWidth(
        numbers_[i]->fontMetrics().horizontalAdvance(QString(kNumberDigits, '0')));
    rows->addWidget(labels_[i], i, 0);
    rows->addWidget(numbers_[i], i, 1);
  }
  ok_ = Control<QPushButton>(btnOK, this);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] { logic_.btnOKClick(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addLayout(rows);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // The window takes its content's size and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The skipped row starts hidden and reappears only through SetRowVisible.
  SetRowVisible(ivVarsSkipped, false);
  ApplyLanguage(this, true);
}

TImportVarsView::~TImportVarsView() {
  QuitWait();
}

void TImportVarsView::SetNumber(TImportVarsRow row, const std::string& text) {
  // The row indexes numbers_ directly, so it must be a valid TImportVarsRow.
  numbers_[row]->setText(QString::fromStdString(text));
}

void TImportVarsView::SetRowVisible(TImportVarsRow row, bool visible) {
  labels_[row]->setVisible(visible);
  numbers_[row]->setVisible(visible);
}

void TImportVarsView::SetOKEnabled(bool enabled) {
  ok_->setEnabled(enabled);
}

void TImportVarsView::SetVisible(bool visible) {
  if (!visible) {
    hide();
    return;
  }
  // The size is fitted first so that centring uses the final size. The screen centre minus the
  // window's own centre gives its top-left corner.
  adjustSize();
  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  show();
  // The offscreen platform used by tests has no window stack.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
}

void TImportVarsView::ProcessMessages() {
  // Handles pending events once, so the window repaints and OK stays clickable during a long
  // import.
  QCoreApplication::processEvents();
}

void TImportVarsView::WaitForOK() {
  // wait_ points at the loop only while exec runs, so QuitWait can end it. It is reset once the
  // loop returns.
  QEventLoop loop;
  wait_ = &loop;
  loop.exec();
  wait_ = nullptr;
}

void TImportVarsView::QuitWait() {
  // Does nothing when no wait is running. Because the destructor calls it, a pending WaitForOK
  // returns.
  if (wait_ != nullptr) wait_->quit();
}

void TImportVarsView::closeEvent(QCloseEvent* event) {
  // The logic decides whether the window may close; an ignored event keeps it open.
  if (logic_.CloseQuery())
    event->accept();
  else
    event->ignore();
}

}  // namespace kessaro
