#pragma once
// A tree view whose item under the mouse becomes the selected one on a click and on a right
// click, so that a context menu opened over an item acts on that item.

#include <QTreeWidget>

namespace kessaro {

class TClickTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TClickTreeView(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace kessaro
