/*
 * Puts the statistics comment logic on screen at three levels: a table view per TStatsComment, a
 * group box holding a move table and a position table, and a pane that splits those boxes from a
 * read-only comment memo, plus a splitter for the statistics beside the joseki comment. Each view
 * makes itself its logic's host in its constructor and fills itself once, and the logic then calls
 * StatsChanged, BoxChanged or CommentChanged to push new texts. The user's column drags go to the
 * logic through SetColumnWidth, and splitter drags are stored in MemoHeight and JosekiSplit.
 * Resize events work out the heights again from those stored values.
 */
#include "workspace/qt/StatsCommentView.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/QtText.h"
#include "strings/StringSet.h"
#include "strings/qt/QtLanguage.h"

namespace kessaro {

// ---------------------------------------------------------------------------------------------
// One table

TStatsCommentView::TStatsCommentView(TStatsComment& logic, const char* name, QWidget* parent)
    : QWidget(parent), logic_(logic) {
  setObjectName(name);
  name_ = new QLabel(this);
  name_->setObjectName("LName");
  QFont bold = name_->font();
  bold.setBold(true);
  name_->setFont(bold);
  black_ = new QLabel(this);
  black_->setObjectName("LBPlayer");
  white_ = new QLabel(this);
  white_->setObjectName("LWPlayer");
  list_ = new QTableWidget(this);
  list_->setObjectName("ListView");
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setSectionsClickable(false);
  list_->horizontalHeader()->setHighlightSections(false);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // No vertical scroll bar: FitListHeight makes the list as tall as its rows instead.
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Width changes that StatsChanged makes itself come while filling_ is set and are not reported
  // back, so only a user's drag reaches the logic. The height is fitted again either way, since
  // ListHeight is given the header's total length.
  connect(list_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int column, int, int width) {
            if (!filling_) logic_.SetColumnWidth(static_cast<std::size_t>(column), width);
            FitListHeight();
          });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 6);
  layout->setSpacing(0);
  layout->addWidget(name_);
  layout->addWidget(black_);
  layout->addWidget(white_);
  layout->addSpacing(6);
  layout->addWidget(list_);
  // Lets eventFilter see the list's own resizes.
  list_->installEventFilter(this);
  // The view becomes the host before the first fill, so that later changes in the logic reach it.
  logic_.SetHost(this);
  StatsChanged();
}

TStatsCommentView::~TStatsCommentView() {
  // Unhooks the view, so the logic can no longer call a destroyed host.
  logic_.SetHost(nullptr);
}

void TStatsCommentView::StatsChanged() {
  // Set before any column count or width changes, because those fire sectionResized.
  filling_ = true;
  name_->setText(InterfaceText(logic_.NameText));
  black_->setText(InterfaceText(logic_.BlackPlayerText));
  white_->setText(InterfaceText(logic_.WhitePlayerText));
  // Empty player lines are hidden so that they take no room in the layout.
  black_->setVisible(!logic_.BlackPlayerText.empty());
  white_->setVisible(!logic_.WhitePlayerText.empty());

  const int columns = static_cast<int>(logic_.Columns.size());
  const int rows = static_cast<int>(logic_.Rows.size());
  // Counts are changed only when they differ. A smaller row count drops the rows past the end.
  if (list_->columnCount() != columns) list_->setColumnCount(columns);
  if (list_->rowCount() != rows) list_->setRowCount(rows);
  for (int c = 0; c < columns; ++c) {
    // The header items are replaced on every fill, and the table deletes the items they replace.
    auto* header = new QTableWidgetItem(InterfaceText(logic_.Columns[static_cast<std::size_t>(c)]));
    list_->setHorizontalHeaderItem(c, header);
  }
  for (int r = 0; r < rows; ++r) {
    const auto& cells = logic_.Rows[static_cast<std::size_t>(r)];
    // A row with fewer cells than there are columns fills only its first cells.
    for (int c = 0; c < columns && static_cast<std::size_t>(c) < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(InterfaceText(cells[static_cast<std::size_t>(c)]));
      item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                    : Qt::AlignRight | Qt::AlignVCenter);
      list_->setItem(r, c, item);
    }
  }
  // A column is as wide as the logic keeps it, and never narrower than its texts in the
  // screen's font.
  for (int c = 0; c < columns && static_cast<std::size_t>(c) < logic_.ColumnWidths.size(); ++c) {
    // Example: header hint 40, widest cell text 50 plus a margin of 12 gives 62, and a kept width
    // of 55 becomes 62. Columns that have no entry in ColumnWidths keep their current width.
    int texts = list_->horizontalHeader()->sectionSizeHint(c);
    for (int r = 0; r < rows; ++r)
      if (const QTableWidgetItem* item = list_->item(r, c))
        texts = std::max(texts, list_->fontMetrics().horizontalAdvance(item->text()) + 12);
    list_->setColumnWidth(c, std::max(logic_.ColumnWidths[static_cast<std::size_t>(c)], texts));
  }
  filling_ = false;
  // Runs after filling_ is cleared, because the row count may have changed.
  FitListHeight();
}

void TStatsCommentView::FitListHeight() {
  // Rows as high as the font needs, the list as high as the designed one or its rows.
  const int row = list_->fontMetrics().height() + 4;
  for (int r = 0; r < list_->rowCount(); ++r) list_->setRowHeight(r, row);
  const int frame = 2 * list_->frameWidth();
  // Example: header 20, three rows of 18 and a frame of 2 give 76. ListHeight gets the inner
  // width, this content height and the header's length, and decides the fixed height.
  const int rows = list_->horizontalHeader()->sizeHint().height() + list_->rowCount() * row + frame;
  list_->setFixedHeight(
      logic_.ListHeight(list_->width() - frame, rows, list_->horizontalHeader()->length()));
}

bool TStatsCommentView::eventFilter(QObject* watched, QEvent* event) {
  // The list learns its width from the layout, which may come after this view's resize.
  if (watched == list_ && event->type() == QEvent::Resize) FitListHeight();
  // The event is never consumed, so the list still handles its resize.
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The box

TSequenceStatsCommentView::TSequenceStatsCommentView(TSequenceStatsComment& logic, const char* name,
                                                     QWidget* parent)
    : QGroupBox(parent), logic_(logic) {
  setObjectName(name);
  // Each table hosts its own part of the box's logic.
  move_ = new TStatsCommentView(logic_.MoveStats, "MoveStats", this);
  pos_ = new TStatsCommentView(logic_.PosStats, "PosStats", this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(move_);
  layout->addWidget(pos_);
  // The stretch keeps both tables at the top when the box is taller than they are.
  layout->addStretch(1);
  logic_.SetHost(this);
  BoxChanged();
}

TSequenceStatsCommentView::~TSequenceStatsCommentView() {
  logic_.SetHost(nullptr);
}

void TSequenceStatsCommentView::BoxChanged() {
  setTitle(InterfaceText(logic_.Caption));
  move_->setVisible(logic_.MoveShown);
  pos_->setVisible(logic_.PosShown);
  // BoxShown hides the whole box, whatever MoveShown and PosShown say.
  setVisible(logic_.BoxShown);
}

// ---------------------------------------------------------------------------------------------
// The pane

TNetyCommentView::TNetyCommentView(TNetyComment& logic, QWidget* parent)
    : QWidget(parent), logic_(logic) {
  setObjectName("NetyComment");
  auto* mainPanel = new QWidget(this);
  mainPanel->setObjectName("MainPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mainPanel);
  auto* inner = new QVBoxLayout(mainPanel);
  inner->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Vertical, mainPanel);
  splitter_->setObjectName("Splitter1");
  // Neither pane can be dragged down to nothing.
  splitter_->setChildrenCollapsible(false);
  inner->addWidget(splitter_);

  auto* stats = new QWidget(splitter_);
  stats->setObjectName("StatsPanel");
  auto* statsLayout = new QVBoxLayout(stats);
  statsLayout->setContentsMargins(0, 0, 0, 0);
  // The box is made without a parent, and the layout gives it to the statistics panel.
  statsLayout->addWidget(
      new TSequenceStatsCommentView(logic_.CurSequenceStatsComment, "CurSequenceStatsComment"));
  auto* next =
      new TSequenceStatsCommentView(logic_.NextSequenceStatsComment, "NextSequenceStatsComment");
  statsLayout->addWidget(next);
  statsLayout->addStretch(1);
  memo_ = new QPlainTextEdit(splitter_);
  memo_->setObjectName("LongComment");
  memo_->setReadOnly(true);
  splitter_->addWidget(stats);
  splitter_->addWidget(memo_);
  // Extra height goes to the statistics, and the memo keeps its size.
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);
  connect(splitter_, &QSplitter::splitterMoved, this,
          [this] { logic_.MemoHeight = splitter_->sizes().value(1); });
  // The splitter's resizes apply MemoHeight again (see eventFilter).
  splitter_->installEventFilter(this);
  logic_.SetHost(this);
  CommentChanged();
}

TNetyCommentView::~TNetyCommentView() {
  logic_.SetHost(nullptr);
}

void TNetyCommentView::CommentChanged() {
  // A net node's comment has no language of its own.
  memo_->setPlainText(DataText(kNoLanguage, logic_.LongComment).replace("\r\n", "\n"));
  // A node without a comment leaves the room to the statistics and the panes beside them.
  memo_->setVisible(!logic_.LongComment.empty());
  ApplyMemoHeight();
}

void TNetyCommentView::ApplyMemoHeight() {
  // Example: splitter 300 high with a 5 pixel handle gives total 295. MemoHeight 400 is clamped to
  // 295, and -10 to 0. A negative total clamps to the range 0..0.
  const int total = splitter_->height() - splitter_->handleWidth();
  const int memo = std::clamp(logic_.MemoHeight, 0, std::max(total, 0));
  splitter_->setSizes({total - memo, memo});
}

bool TNetyCommentView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == splitter_ && event->type() == QEvent::Resize) ApplyMemoHeight();
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Beside the joseki comment

namespace {

// Keeps the user's split between statistics and joseki comment, and hides itself when both panes
// are hidden.
class TJosekiSplitter : public QSplitter {
 public:
  TJosekiSplitter(TNetyComment& logic, QWidget* parent)
      : QSplitter(Qt::Vertical, parent), logic_(logic) {
    setObjectName("JosekiSplitter");
    setChildrenCollapsible(true);
    // A drag stores both pane heights.
    connect(this, &QSplitter::splitterMoved, this, [this] {
      const QList<int> s = sizes();
      logic_.JosekiSplit = {s.value(0), s.value(1)};
    });
  }

 protected:
  // Shown while either pane is: the panes area has no room for an empty splitter.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // These are the show and hide events of the two panes, which MakeJosekiSplitter filters.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
      bool any = false;
      for (int i = 0; i < count(); ++i) any = any || !widget(i)->isHidden();
      setVisible(any);
    }
    return QSplitter::eventFilter(watched, event);
  }

  void resizeEvent(QResizeEvent* event) override {
    QSplitter::resizeEvent(event);
    // The kept heights, as shares of the room there is now; a kept 0 stays closed.
    const TJosekiSplit& kept = logic_.JosekiSplit;
    // The split is restored only once, on the first resize that has a height and non-negative kept
    // values. Later resizes keep Qt's own sharing.
    if (restored_ || kept.Statistics < 0 || kept.Comment < 0 || height() <= 0) return;
    restored_ = true;
    // Example: kept 100 and 300, height 205, handle 5. The room is 200, the statistics get 200 ×
    // 0.25 = 50 and the comment 150. If both kept values are 0, the divisor is 1 and the comment
    // takes all the room.
    const double total = std::max(kept.Statistics + kept.Comment, 1);
    const int room = height() - handleWidth();
    const int statistics = static_cast<int>(room * (kept.Statistics / total));
    setSizes({statistics, room - statistics});
  }

 private:
  TNetyComment& logic_;
  bool restored_ = false;
};

}  // namespace

// The splitter filters the panes' show and hide events. Its first visibility is set here because
// panes already hidden send no such event.
QWidget* MakeJosekiSplitter(TNetyComment& logic, QWidget* statistics, QWidget* comment,
                            QWidget* parent) {
  auto* splitter = new TJosekiSplitter(logic, parent);
  splitter->addWidget(statistics);
  splitter->addWidget(comment);
  statistics->installEventFilter(splitter);
  comment->installEventFilter(splitter);
  splitter->setVisible(!statistics->isHidden() || !comment->isHidden());
  splitter->setStretchFactor(0, 0);
  // Extra height goes to the comment, and the statistics keep theirs.
  splitter->setStretchFactor(1, 1);
  return splitter;
}

}  // namespace kessaro
