/*
 * A Qt widget that hosts a TBoard: it passes paint, resize and mouse events to the board and
 * supplies its timers, cursor and repaint requests. It registers itself as the board's parent from
 * construction until destruction, and registers again when it moves to another window.
 */
#include "display/qt/BoardWidget.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "display/qt/QtCanvas.h"
#include "display/qt/QtTimer.h"

namespace kessaro {

TBoardWidget::TBoardWidget(TBoard& board, QWidget* parent) : QWidget(parent), board_(board) {
  // Qt skips erasing the background before each paint, so the board's painting has to cover the
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Mouse tracking delivers moves with no button pressed, so hovering also reaches MouseMove.
  setMouseTracking(true);
  board_.SetSize(width(), height());
  board_.SetParent(this);
}

TBoardWidget::~TBoardWidget() {
  board_.SetParent(nullptr);
}

std::unique_ptr<TTimer> TBoardWidget::StartTimer(unsigned intervalMs, std::function<void()> tick) {
  return std::make_unique<TQtTimer>(intervalMs, std::move(tick));
}

void TBoardWidget::InvalidateRect(const TRect& r) {
  // The area grows by one pixel right and down: {10,10,20,20} repaints 11×11 pixels at 10,10,
  // including the Right and Bottom edges.
  update(QRect(r.Left, r.Top, r.Width() + 1, r.Height() + 1));
}

TPoint TBoardWidget::CursorPos() {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

void TBoardWidget::SetCursorPos(TPoint screen) {
  QCursor::setPos(screen.x, screen.y);
}

void TBoardWidget::SetCursorShape(TCursorShape shape) {
  setCursor(shape == crCross ? Qt::CrossCursor : Qt::ArrowCursor);
}

void TBoardWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  auto canvas = MakePainterCanvas(painter);
  board_.Paint(*canvas);
}

void TBoardWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  board_.SetSize(width(), height());
}

void TBoardWidget::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  const QPoint p = event->position().toPoint();
  board_.MouseMove(p.x(), p.y(), event->buttons() & Qt::LeftButton);
}

void TBoardWidget::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  const QPoint p = event->position().toPoint();
  // Any button other than left or right is reported as middle.
  const TMouseButton button = event->button() == Qt::LeftButton    ? mbLeft
                              : event->button() == Qt::RightButton ? mbRight
                                                                   : mbMiddle;
  board_.MouseUp(button, p.x(), p.y());
}

void TBoardWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A new parent window gets its own blink timer.
  if (event->type() == QEvent::ParentChange) board_.SetParent(this);
}

}  // namespace kessaro
