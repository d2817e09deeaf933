/*
 * Shows a TCandidatesPane's table in Qt and passes the user's actions back to it. The view
 * registers as the pane's host on construction and clears that on destruction. The pane calls
 * TableChanged to have the legend, sort order, category button and all rows rebuilt from Table(),
 * and HighlightRow to mark the row whose letter is pointed at. Clicks, the pointer over a row, the
 * pointer leaving the view and the Categories button go back to the pane as PlayRow, HoverRow and
 * SetCategoriesShown. The chart column is painted by a delegate that reads the pane's table itself
 * at paint time.
 */
#include "workspace/qt/CandidatesView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "display/BoardProperties.h"
#include "strings/qt/QtLanguage.h"
#include "workspace/Annotation.h"

namespace kessaro {

namespace {

// Column indices in display order. The category columns take kStatCategories consecutive slots
// after kOpponent, so kStrongest and every later column shift with that count; if there were 4
// categories, kFirstCategory would be 6 and kStrongest 10. kColumns is the total.
enum TColumn : int {
  kLetter,
  kMove,
  kGames,
  kSummed,
  kMover,
  kOpponent,
  kFirstCategory,
  kStrongest = kFirstCategory + static_cast<int>(kStatCategories),
  kYears,
  kChart,
  kAnnotation,
  kColumns
};

QColor ColourOf(TColor c) {
  // TColor holds red in the low byte, then green, then blue: 0x0000FF gives pure red and 0xFF0000
  // pure blue.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// The board's colour under the letters of the legend and the letter column.
const QColor kBoardColour(220, 179, 92);
// The row of the letter the pointer rests on.
const QColor kPointedRow(255, 236, 150);

// The games per year of a row as bars over the table's years; the marked year a red line.
class TYearsDelegate : public QStyledItemDelegate {
 public:
  TYearsDelegate(const TCandidatesPane& logic, QObject* parent)
      : QStyledItemDelegate(parent), logic_(logic) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The base paint draws the background and selection first; the bars go on top of them.
    QStyledItemDelegate::paint(painter, option, index);
    const TCandidatesTable& t = logic_.Table();
    // Nothing is drawn for a row outside the table, or when FirstYear is 0, which the table uses
    // for having no year range.
    if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= t.Rows.size() ||
        t.FirstYear == 0)
      return;
    const TCandidateYears& y = t.Rows[static_cast<std::size_t>(index.row())].Years;
    const QRect r = option.rect.adjusted(2, 2, -2, -2);
    // The span counts years inclusively: 1990 to 1999 gives 10 slots.
    const int span = t.LastYear - t.FirstYear + 1;
    // most starts at 1, so a row with no years never divides by zero below.
    std::uint32_t most = 1;
    for (const auto& [year, count] : y.PerYear) most = std::max(most, count);
    painter->save();
    // xOf maps a year to the left edge of its slot; with a span of 10 and a rectangle 80 pixels
    // wide, year FirstYear + 3 starts 24 pixels in.
    const auto xOf = [&](int year) { return r.left() + (year - t.FirstYear) * r.width() / span; };
    for (const auto& [year, count] : y.PerYear) {
      // A bar's height is proportional to the row's busiest year, which fills the whole height;
      // any year with games is at least 1 pixel high. The count is multiplied before dividing, so
      // rounding happens once per bar.
      const int h =
          std::max(1, static_cast<int>(count * static_cast<std::uint32_t>(r.height()) / most));
      // Each bar reaches the next year's slot and is at least 1 pixel wide when slots are narrower
      // than a pixel.
      const int x = xOf(year), w = std::max(1, xOf(year + 1) - x);
      painter->fillRect(QRect(x, r.bottom() - h + 1, w, h), QColor(40, 90, 160));
    }
    // The marked year is drawn only when the table asks for it and it lies within the table's year
    // range.
    if (t.MarkShown && kMarkedYear >= t.FirstYear && kMarkedYear <= t.LastYear) {
      painter->setPen(QPen(QColor(200, 30, 30), 1));
      const int x = xOf(kMarkedYear);
      painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
  }

 private:
  // Held by reference: the pane must outlive this delegate, which the table owns.
  const TCandidatesPane& logic_;
};

QTableWidgetItem* Item(const QString& text, bool right = false) {
  auto* item = new QTableWidgetItem(text);
  // Cells can be selected but not edited; right alignment is for the number columns.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QString Number(std::uint64_t n) {
  return QString::number(static_cast<qulonglong>(n));
}

}  // namespace

TCandidatesView::TCandidatesView(TCandidatesPane& logic, QWidget* parent)
    : QWidget(parent), logic_(logic) {
  setObjectName("CandidatesTable");
  legend_ = new QLabel(this);
  legend_->setObjectName("lbCandidatesLegend");
  legend_->setTextFormat(Qt::RichText);
  legend_->setWordWrap(true);
  sortOrder_ = new QLabel(this);
  sortOrder_->setObjectName("lbCandidatesSortOrder");
  categories_ = new QToolButton(this);
  categories_->setObjectName("btnCandidateCategories");
  categories_->setCheckable(true);
  categories_->setText(OutputText(outCandidateCategories));
  table_ = new QTableWidget(0, kColumns, this);
  table_->setObjectName("tvCandidates");
  table_->verticalHeader()->hide();
  // Each row is the font height plus 6 pixels.
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setMouseTracking(true);
  table_->viewport()->setMouseTracking(true);  // cellEntered while no button is down
  // The delegate is parented to the table, so the table deletes it.
  table_->setItemDelegateForColumn(kChart, new TYearsDelegate(logic_, table_));
  // Labels follow TColumn's order: the letter and chart columns have empty headers, and the
  // category headers are the Latin-1 category names rather than translated texts.
  QStringList headers = {QString(),
                         OutputText(outCandidateMove),
                         OutputText(outCandidateGames),
                         OutputText(outCandidateSummed),
                         OutputText(outCandidateMover),
                         OutputText(outCandidateOpponent)};
  for (std::size_t c = 0; c < kStatCategories; ++c)
    headers << QString::fromLatin1(kStatCategoryNames[c]);
  headers << OutputText(outCandidateStrongest) << OutputText(outCandidateYears) << QString()
          << OutputText(outCandidateAnnotation);
  table_->setHorizontalHeaderLabels(headers);
  // Every column fits its contents except the chart, which is fixed at 90 pixels; the last column,
  // Annotation, stretches over the rest.
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(kChart, QHeaderView::Fixed);
  table_->setColumnWidth(kChart, 90);
  table_->horizontalHeader()->setStretchLastSection(true);

  auto* top = new QHBoxLayout;
  top->addWidget(legend_, 1);
  top->addWidget(categories_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(top);
  layout->addWidget(sortOrder_);
  layout->addWidget(table_, 1);

  // The button reports to the pane; the pane's state comes back through TableChanged, which sets
  // the button with its signals blocked.
  connect(categories_, &QToolButton::toggled, this,
          [this](bool on) { logic_.SetCategoriesShown(on); });
  // Queued: playing a row makes the table anew, which must not happen inside its own signal.
  connect(
      table_, &QTableWidget::cellClicked, this,
      [this](int row, int) { logic_.PlayRow(static_cast<std::size_t>(row)); },
      Qt::QueuedConnection);
  // The row under the pointer makes its letter blink on the board.
  connect(table_, &QTableWidget::cellEntered, this, [this](int row, int) { logic_.HoverRow(row); });
  // The view registers as host before its first fill so that the pane can call back at once;
  // TableChanged then shows whatever table the pane already holds.
  logic_.SetHost(this);
  TableChanged();
}

// The letter column is skipped because it keeps its board colour. Every other cell of the chosen
// row gets kPointedRow, and all other rows lose any background. A row of -1, or one past the
// table, clears them all and scrolls nowhere.
void TCandidatesView::HighlightRow(int row) {
  // A background of its own: a selection would not show while the board window is active.
  for (int r = 0; r < table_->rowCount(); ++r)
    for (int c = kLetter + 1; c < table_->columnCount(); ++c)
      if (QTableWidgetItem* item = table_->item(r, c))
        item->setBackground(r == row ? QBrush(kPointedRow) : QBrush());
  if (row >= 0 && row < table_->rowCount()) table_->scrollToItem(table_->item(row, kLetter));
}

void TCandidatesView::leaveEvent(QEvent* event) {
  // Leaving the view reports -1, meaning that no row is pointed at.
  logic_.HoverRow(-1);
  QWidget::leaveEvent(event);
}

TCandidatesView::~TCandidatesView() {
  // The host is cleared so that the pane never calls a destroyed view.
  logic_.SetHost(nullptr);
}

// Rebuilds everything from the pane's current table; it serves both as the first fill and as the
// answer to every change.
void TCandidatesView::TableChanged() {
  const TCandidatesTable& t = logic_.Table();
  QString legend = OutputText(outCandidateLetters);
  // Each legend item is a sample letter "a" in the item's colour on the board's colour, followed
  // by the item's HTML-escaped text.
  for (const TLegendItem& item : t.Legend)
    legend += QString(" <span style=\"background:%1;color:%2\">&nbsp;<b>a</b>&nbsp;</span> %3")
                  .arg(kBoardColour.name(), ColourOf(IndexColor(item.ColourIndex, false)).name(),
                       InterfaceText(item.Text).toHtmlEscaped());
  legend_->setText(legend);
  sortOrder_->setText(InterfaceText(t.SortOrder));
  // Signals are blocked so that setting the button from the pane's state does not send toggled
  // back into SetCategoriesShown.
  categories_->blockSignals(true);
  categories_->setChecked(logic_.CategoriesShown());
  categories_->blockSignals(false);
  // A category no candidate was played in takes no room.
  for (std::size_t c = 0; c < kStatCategories; ++c) {
    bool played = false;
    // played turns true once any row has a nonzero count in category c. The column is hidden when
    // categories are switched off or when no row played it.
    for (const TCandidateRow& r : t.Rows) played = played || r.ByCategory[c] != 0;
    table_->setColumnHidden(kFirstCategory + static_cast<int>(c),
                            !logic_.CategoriesShown() || !played);
  }
  // The years text and the chart show only when the table knows years.
  table_->setColumnHidden(kYears, !t.YearsKnown);
  table_->setColumnHidden(kChart, !t.YearsKnown);

  // The selection is cleared before the row count changes and every cell is set anew.
  table_->clearSelection();
  table_->setRowCount(static_cast<int>(t.Rows.size()));
  for (std::size_t i = 0; i < t.Rows.size(); ++i) {
    const TCandidateRow& r = t.Rows[i];
    const int row = static_cast<int>(i);
    // The letter cell is bold and centred, in the row's colour on the board's colour, like the
    // legend's samples.
    QTableWidgetItem* letter = Item(QString::fromLatin1(r.Letter.c_str()));
    letter->setForeground(ColourOf(IndexColor(r.ColourIndex, false)));
    letter->setBackground(kBoardColour);
    QFont bold = letter->font();
    bold.setBold(true);
    letter->setFont(bold);
    letter->setTextAlignment(Qt::AlignCenter);
    table_->setItem(row, kLetter, letter);
    // The move is followed by a filled circle for Black and a hollow one otherwise.
    table_->setItem(row, kMove,
                    Item(QString::fromLatin1(r.Move.c_str()) +
                         (r.Black ? QStringLiteral(" \u25CF") : QStringLiteral(" \u25CB"))));
    // A row without statistics leaves its counts, shares and strongest cell empty.
    const bool stats = r.HasStats;
    table_->setItem(row, kGames, Item(stats ? Number(r.Games) : QString(), true));
    table_->setItem(row, kSummed, Item(stats ? Number(r.SummedGames) : QString(), true));
    table_->setItem(
        row, kMover,
        Item(stats ? QString::fromLatin1(PerMilleText(r.MoverShare()).c_str()) : QString(), true));
    table_->setItem(
        row, kOpponent,
        Item(stats ? QString::fromLatin1(PerMilleText(r.OpponentShare()).c_str()) : QString(),
             true));
    // A zero count in a category shows as an empty cell rather than 0.
    for (std::size_t c = 0; c < kStatCategories; ++c)
      table_->setItem(
          row, kFirstCategory + static_cast<int>(c),
          Item(stats && r.ByCategory[c] != 0 ? Number(r.ByCategory[c]) : QString(), true));
    // A missing strongest player on either side shows as "-", so a row with neither reads "- / -".
    const std::string strongestText =
        (r.StrongestMover.empty() ? std::string("-") : r.StrongestMover) + " / " +
        (r.StrongestOpponent.empty() ? std::string("-") : r.StrongestOpponent);
    const QString strongest = stats ? QString::fromLatin1(strongestText.c_str()) : QString();
    table_->setItem(row, kStrongest, Item(strongest));
    QString years;
    // First 1990, last 1999 and 3 undated games read "1990-1999, 3" followed by the unknown-year
    // text. With no dated games there is no range and no comma, only "3" and that text.
    if (!r.Years.PerYear.empty()) years = QString("%1-%2").arg(r.Years.First()).arg(r.Years.Last());
    if (r.Years.Unknown != 0)
      years += (years.isEmpty() ? QString() : QStringLiteral(", ")) +
               QString::number(r.Years.Unknown) + " " + OutputText(outCandidateUnknownYear);
    table_->setItem(row, kYears, Item(years));
    QString perYear;
    // The chart cell has no text of its own; its tooltip lists one "year: count" line per year,
    // with the last newline trimmed.
    for (const auto& [year, count] : r.Years.PerYear)
      perYear += QString("%1: %2\n").arg(year).arg(count);
    QTableWidgetItem* chart = Item(QString());
    chart->setToolTip(perYear.trimmed());
    table_->setItem(row, kChart, chart);
    QString annotation;
    // An annotation of 0, or any value at or above kMoveAnnotationCount, leaves the cell empty.
    if (r.MoveAnnotation != 0 && r.MoveAnnotation < kMoveAnnotationCount)
      annotation = QString::fromLatin1(MoveAnnotationNames()[r.MoveAnnotation]);
    table_->setItem(row, kAnnotation, Item(annotation));
  }
}

}  // namespace kessaro
