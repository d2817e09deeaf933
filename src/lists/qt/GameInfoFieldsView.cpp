/*
 * Shows a TGameCommentOptionsFrame as two lists: on the left the fields not shown, on the right
 * the fields shown. Move buttons sit between the lists, and up and down buttons sit beside the
 * right list. The frame holds every line and its selection, and the view keeps none of its own.
 * Each button copies both lists' selections into the frame's Selected flags, runs the frame's
 * operation, then rebuilds both lists from the frame and focuses one of them.
 */
#include "lists/qt/GameInfoFieldsView.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "strings/qt/QtLanguage.h"

namespace kessaro {

TGameCommentOptionsView::TGameCommentOptionsView(TGameCommentOptionsFrame& logic, QWidget* parent)
    : QWidget(parent), logic_(logic) {
  Strings().RegisterDesignTexts(TGameCommentOptionsFrame::DesignTexts());
  setObjectName("GameCommentOptionsFrame");
  src_ = new QListWidget(this);
  src_->setObjectName("SrcList");
  dst_ = new QListWidget(this);
  dst_->setObjectName("DstList");
  // Extended selection lets several lines move at once; Run reads each row's selected flag.
  for (QListWidget* list : {src_, dst_})
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The four move buttons are kept as members because Refresh enables them by the frame's answers;
  // up and down are never disabled.
  right_ = Control<QPushButton>(btnMoveRight, this);
  allRight_ = Control<QPushButton>(btnMoveAllRight, this);
  left_ = Control<QPushButton>(btnMoveLeft, this);
  allLeft_ = Control<QPushButton>(btnMoveAllLeft, this);
  auto* up = Control<QPushButton>(btnMoveUp, this);
  auto* down = Control<QPushButton>(btnMoveDown, this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Control<QLabel>(lbNonvisibleGameInfoFields, this), 0, 0);
  grid->addWidget(Control<QLabel>(lbVisibleGameInfoFields, this), 0, 2);
  grid->addWidget(src_, 1, 0);
  grid->addWidget(dst_, 1, 2);
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  for (QPushButton* b : {right_, allRight_, left_, allLeft_}) moves->addWidget(b);
  moves->addStretch();
  grid->addLayout(moves, 1, 1);
  auto* order = new QVBoxLayout;
  order->addStretch();
  order->addWidget(up);
  order->addWidget(down);
  order->addStretch();
  grid->addLayout(order, 1, 3);
  // Only the two list columns take extra width; the button columns keep their natural size.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  using F = TGameCommentOptionsFrame;
  // Each button pairs a frame operation with the list focused afterwards: the left list for moves
  // to the right, the right list for the others.
  connect(right_, &QPushButton::clicked, this, [this] { Run(&F::MoveRight, src_); });
  connect(allRight_, &QPushButton::clicked, this, [this] { Run(&F::MoveAllRight, src_); });
  connect(left_, &QPushButton::clicked, this, [this] { Run(&F::MoveLeft, dst_); });
  connect(allLeft_, &QPushButton::clicked, this, [this] { Run(&F::MoveAllLeft, dst_); });
  connect(up, &QPushButton::clicked, this, [this] { Run(&F::MoveUp, dst_); });
  connect(down, &QPushButton::clicked, this, [this] { Run(&F::MoveDown, dst_); });
  Refresh();
}

void TGameCommentOptionsView::Run(void (TGameCommentOptionsFrame::*operation)(),
                                  QListWidget* focus) {
  auto take = [](QListWidget* list, std::vector<TGameCommentOptionsFrame::Line>& lines) {
    // Row i is taken as line i because Refresh builds the rows from the lines in order, so they
    // match one to one; a line without a row counts as unselected.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const QListWidgetItem* item = list->item(static_cast<int>(i));
      lines[i].Selected = item != nullptr && item->isSelected();
    }
  };
  take(src_, logic_.Src);
  take(dst_, logic_.Dst);
  (logic_.*operation)();
  Refresh();
  focus->setFocus();
}

void TGameCommentOptionsView::Refresh() {
  auto show = [](QListWidget* list, const std::vector<TGameCommentOptionsFrame::Line>& lines) {
    list->clear();
    for (const TGameCommentOptionsFrame::Line& line : lines) {
      // After clear no row is current, so only the first selected line becomes the current one.
      auto* item = new QListWidgetItem(InterfaceText(GameInfoDisplayName(line.Element)), list);
      // The current item is set without touching the selection, which may hold several lines.
      if (line.Selected && list->currentRow() < 0)
        list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
      item->setSelected(line.Selected);
    }
  };
  show(src_, logic_.Src);
  show(dst_, logic_.Dst);
  right_->setEnabled(logic_.RightEnabled());
  allRight_->setEnabled(logic_.RightEnabled());
  left_->setEnabled(logic_.LeftEnabled());
  allLeft_->setEnabled(logic_.LeftEnabled());
}

}  // namespace kessaro
