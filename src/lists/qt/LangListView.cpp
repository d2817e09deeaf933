/*
 * Shows a read-only table in a tree widget with flat rows, where each cell may use the font of its
 * own language. Each row added by AddRow is a RowItem carrying its TLangListItems, and each column
 * carries its key in the header's data. CellDelegate finds a cell by taking the row's data and
 * looking up the entry with the column's key. It then paints that cell on one line, cut with an
 * ellipsis, or measures it. SetItemText changes the row's data and then signals the row as
 * changed, so the view paints and measures it again.
 */
#include "lists/qt/LangListView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cmath>

#include "lists/qt/LangListBox.h"
#include "platform/qt/QtText.h"

namespace kessaro {

namespace {

// A type of its own lets DataOf tell rows made by AddRow from any other item, for which it gives
// null.
constexpr int kRowType = QTreeWidgetItem::UserType + 1;
constexpr int kKeyRole = Qt::UserRole;
// The text of a cell starts 4 pixels into its column and ends 4 pixels before the next one (the
// row's text starts 4 pixels in, each column's text rectangle ends 8 pixels before the start of
// the next column's text).
constexpr int kCellInset = 4;

class RowItem : public QTreeWidgetItem {
 public:
  explicit RowItem(std::uint32_t tag) : QTreeWidgetItem(kRowType) { Data.Tag = tag; }
  // The view measures and paints the row again.
  void Changed() { emitDataChanged(); }
  TLangListItems Data;
};

TLangListItems* DataOf(QTreeWidgetItem* item) {
  return item != nullptr && item->type() == kRowType ? &static_cast<RowItem*>(item)->Data : nullptr;
}

class CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(TLangListView* view) : QStyledItemDelegate(view), view_(view) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The selected look does not depend on focus here.
    const std::uint16_t state =
        (option.state & QStyle::State_Selected) ? kStateSelected : kStateNormal;
    int brush = view_->Brushes().IndexOf(state);
    if (brush < 0) brush = view_->Brushes().IndexOf(kStateNormal);
    painter->save();
    if (auto color = view_->Brushes().Get(brush)) painter->fillRect(option.rect, ListColor(*color));
    // A column with no entry in this row gets only the background.
    if (const TLangListItem* cell = Cell(index)) {
      const QFont font = ListFont(view_->Fonts(), cell->Language, cell->Style);
      const QRect text = option.rect.adjusted(kCellInset, 0, -kCellInset, 0);
      painter->setFont(font);
      painter->setPen(ListColor(view_->Fonts().GetColor(state, cell->Style)));
      // The text is elided at the right to the width left after both insets; a negative width is
      // taken as 0.
      const QString shown = QFontMetrics(font).elidedText(
          DataText(cell->Language, cell->Text), Qt::ElideRight, std::max(text.width(), 0));
      painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const TLangListItem* cell = Cell(index);
    const QFont font =
        cell != nullptr ? ListFont(view_->Fonts(), cell->Language, cell->Style) : option.font;
    // The exact advance, rounded up: a width rounded down would make the cell elide its text.
    const QFontMetricsF metrics(font);
    const qreal width =
        cell != nullptr ? metrics.horizontalAdvance(DataText(cell->Language, cell->Text)) : 0;
    // For an advance of 37.2 and a line height of 15.3, the hint is 38 + 1 + 8 = 47 wide and 16 +
    // 4 = 20 tall.
    return {static_cast<int>(std::ceil(width)) + 1 + 2 * kCellInset,
            static_cast<int>(std::ceil(metrics.height())) + 4};
  }

 private:
  const TLangListItem* Cell(const QModelIndex& index) const {
    const TLangListItems* row = view_->Row(index.row());
    // Child indexes and rows not made by AddRow have no cell.
    return row != nullptr && !index.parent().isValid() ? row->Find(view_->ColumnKey(index.column()))
                                                       : nullptr;
  }

  TLangListView* view_;
};

}  // namespace

TLangListView::TLangListView(QWidget* parent) : QTreeWidget(parent) {
  setItemDelegate(new CellDelegate(this));
  setColumnCount(0);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setIndentation(0);
  // Rows may differ in height because each cell's font follows its language.
  setUniformRowHeights(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
  // The last column is not stretched, so each column keeps the width given to AddColumn.
  header()->setStretchLastSection(false);
}

int TLangListView::AddColumn(const QString& caption, std::uint32_t key, int width) {
  const int column = columnCount();
  setColumnCount(column + 1);
  headerItem()->setText(column, caption);
  headerItem()->setData(column, kKeyRole, key);
  setColumnWidth(column, width);
  return column;
}

std::uint32_t TLangListView::ColumnKey(int column) const {
  return column >= 0 && column < columnCount() ? headerItem()->data(column, kKeyRole).toUInt() : 0;
}

int TLangListView::AddRow(std::uint32_t tag) {
  addTopLevelItem(new RowItem(tag));
  return topLevelItemCount() - 1;
}

TLangListItems* TLangListView::Row(int index) {
  return index >= 0 && index < topLevelItemCount() ? DataOf(topLevelItem(index)) : nullptr;
}

const TLangListItems* TLangListView::Row(int index) const {
  return index >= 0 && index < topLevelItemCount() ? DataOf(topLevelItem(index)) : nullptr;
}

void TLangListView::SetItemText(int row, std::uint32_t key, const std::string& text,
                                std::uint16_t style, TLanguage language) {
  TLangListItems* cells = Row(row);
  if (cells == nullptr) return;
  cells->SetItemText(key, text, style, language);
  // The cast holds because Row gave non-null, which DataOf does only for a RowItem.
  static_cast<RowItem*>(topLevelItem(row))->Changed();
}

void TLangListView::DeleteRow(int index) {
  // takeTopLevelItem hands the row over, so deleting it also frees its data.
  if (index >= 0 && index < topLevelItemCount()) delete takeTopLevelItem(index);
}

void TLangListView::SetFontList(const TFontList* fonts) {
  // Null restores the general list; the viewport is repainted with the new one.
  fonts_ = fonts != nullptr ? fonts : &GeneralFontList();
  viewport()->update();
}

void TLangListView::SetBrushList(const TBrushList* brushes) {
  brushes_ = brushes != nullptr ? brushes : &GeneralBrushList();
  viewport()->update();
}

}  // namespace kessaro
