#include "lists/qt/ClickTreeView.h"

#include <QMouseEvent>

namespace kessaro {

TClickTreeView::TClickTreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void TClickTreeView::mousePressEvent(QMouseEvent* event) {
  // Made explicit rather than left to the selection mode: Qt's item views keep the selection on
  // a right click over an already selected item of a multiple selection.
  if (event->button() == Qt::RightButton) {
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) setCurrentItem(item);
  }
  QTreeWidget::mousePressEvent(event);
}

}  // namespace kessaro
