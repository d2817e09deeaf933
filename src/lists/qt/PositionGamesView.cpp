/*
 * Shows the games that reach one position in a window of their own and passes the user's actions
 * to the logic it owns. The logic calls back through ListChanged, which rebuilds the boxes and
 * every row, and through RowsAdded, which appends only the rows the view does not yet hold. The
 * index box, the pin button, "Open Game", a double click and scrolling to the end are the inputs.
 * While ListChanged sets the boxes, filling_ keeps their own signals from reaching the logic. The
 * workspace sees the window only through the OnOpenGame and OnListActivated hooks.
 */
#include "lists/qt/PositionGamesView.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "lists/qt/LangListView.h"
#include "strings/qt/QtLanguage.h"

namespace kessaro {
namespace {

// The list view's keys of the columns before the game information: the number takes key 0
// as in the games list; the move and the corners lie beyond every game information element.
constexpr std::uint32_t kNumberKey = 0;
// The move and corners keys sit apart from the number's key 0. Each one names its own column when
// rows are filled in.
constexpr std::uint32_t kMoveKey = 0x100;
constexpr std::uint32_t kCornersKey = 0x101;

// The design texts are built once and kept for the program's life, so the same vector is
// registered each time a view is made.
const std::vector<TDesignText>& DesignTexts() {
  static const std::vector<TDesignText> texts = {
      {sbPin, "Pin"},
      {lbGlobalSortBy, "Global sort by:"},
      {btnOpenGame, "Open Game"},
  };
  return texts;
}

}  // namespace

TPositionGamesView::TPositionGamesView(const TBaseHolder& holder, QWidget* parent)
    : QWidget(parent, Qt::Window), logic_(*this, holder) {
  Strings().RegisterDesignTexts(DesignTexts());
  setObjectName("GamesAtPosition");
  setWindowTitle(InterfaceText(Strings().Caption(actGamesAtPosition)));
  // Closing hides the window rather than deleting it, so the logic, its rows and the hooks outlive
  // a close.
  setAttribute(Qt::WA_DeleteOnClose, false);

  auto* sortBy = Control<QLabel>(lbGlobalSortBy, this);
  index_ = new QComboBox(this);
  index_->setObjectName("cbIndex");
  index_->setMinimumContentsLength(14);
  pin_ = Control<QToolButton>(sbPin, this);
  pin_->setCheckable(true);
  pin_->setToolTip("Keep this position while the net window moves on");
  view_ = new TLangListView(this);
  view_->setObjectName("GamesListView");
  total_ = Control<QLabel>(lbTotal, this);
  openGame_ = Control<QPushButton>(btnOpenGame, this);

  // The logic's headers decide how many columns there are. The first three take the fixed keys and
  // widths, and each later header takes its key from kPositionGameColumns at an offset of three.
  // For example, header 4 takes kPositionGameColumns[1] and a width of 110.
  const std::vector<std::string> headers = logic_.Headers();
  const std::uint32_t keys[] = {kNumberKey, kMoveKey, kCornersKey};
  const int widths[] = {55, 50, 60};
  for (std::size_t c = 0; c < headers.size(); ++c) {
    const bool lead = c < std::size(keys);
    view_->AddColumn(
        InterfaceText(headers[c]),
        lead ? keys[c] : static_cast<std::uint32_t>(kPositionGameColumns[c - std::size(keys)]),
        lead ? widths[c] : 110);
  }

  auto* top = new QHBoxLayout;
  top->addWidget(sortBy);
  top->addWidget(index_);
  top->addStretch(1);
  top->addWidget(pin_);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(total_, 1);
  bottom->addWidget(openGame_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(top);
  layout->addWidget(view_, 1);
  layout->addLayout(bottom);

  // The guard on filling_ keeps the view's own setCurrentIndex in ListChanged from being read back
  // as a choice by the user.
  connect(index_, &QComboBox::currentIndexChanged, this, [this](int item) {
    if (!filling_) logic_.ChooseIndex(item);
  });
  connect(pin_, &QToolButton::toggled, this, [this](bool on) {
    if (!filling_) logic_.SetPinned(on);
  });
  // The button and a double click share this action, and a double click sets the current item
  // first. When nothing is selected, SelectedRow gives -1 and nothing opens.
  auto open = [this] {
    if (const int row = SelectedRow(); row >= 0) logic_.OpenGame(static_cast<std::size_t>(row));
  };
  connect(openGame_, &QPushButton::clicked, this, open);
  connect(view_, &QTreeWidget::itemDoubleClicked, this, open);
  // The next page is read when the user scrolls to the end of the list.
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // Only the exact maximum counts. Each step that reaches the end asks the logic for more, and
    // the logic answers through RowsAdded.
    if (value == view_->verticalScrollBar()->maximum()) logic_.ShowMore();
  });
  // The first fill runs only after all the connections exist, with filling_ guarding the boxes.
  ListChanged();
}

// The current item comes first and then the first selected item. The result is the top-level
// index, which matches the logic's row index because rows are added in order, or -1 when there is
// neither.
int TPositionGamesView::SelectedRow() const {
  QTreeWidgetItem* item = view_->currentItem();
  if (item == nullptr && !view_->selectedItems().empty()) item = view_->selectedItems().front();
  return item == nullptr ? -1 : view_->indexOfTopLevelItem(item);
}

void TPositionGamesView::ListChanged() {
  filling_ = true;
  const std::vector<std::string> items = logic_.IndexItems();
  // The box is refilled only when the count of items changes. With the same count, the present
  // texts are kept and only the current item is set.
  if (index_->count() != static_cast<int>(items.size())) {
    index_->clear();
    for (const std::string& item : items) index_->addItem(InterfaceText(item));
  }
  index_->setCurrentIndex(logic_.IndexItem());
  pin_->setChecked(logic_.Pinned());
  filling_ = false;

  // The rows are cleared and then refilled through RowsAdded, which starts from the now empty view
  // and adds every row.
  view_->ClearRows();
  RowsAdded();
}

void TPositionGamesView::RowsAdded() {
  // Rows run from the count the view already holds up to the logic's count. After ShowMore, only
  // the new page is appended. If the logic holds fewer rows than the view, nothing is added.
  for (auto i = static_cast<std::size_t>(view_->topLevelItemCount()); i < logic_.RowCount(); ++i) {
    const TPositionGameRow& game = logic_.Row(i);
    const int row = view_->AddRow(game.Entry.Game);
    // The number, the move and the corners are plain digits, so they are set with the English
    // language whatever the game's own texts use.
    view_->SetItemText(row, kNumberKey, std::to_string(game.Number), 0, kEnglish);
    view_->SetItemText(row, kMoveKey, std::to_string(game.Entry.MoveNumber), 0, kEnglish);
    view_->SetItemText(row, kCornersKey, std::to_string(game.Corners), 0, kEnglish);
    // Fields beyond kPositionGameColumnCount have no column and are skipped. A row with fewer
    // fields leaves its remaining cells empty.
    for (std::size_t f = 0; f < game.Fields.size() && f < kPositionGameColumnCount; ++f)
      view_->SetItemText(row, kPositionGameColumns[f], game.Fields[f].Text, 0,
                         game.Fields[f].Language);
  }
  total_->setText(InterfaceText(logic_.TotalText()));
  // "Open Game" is enabled only while there is at least one row.
  openGame_->setEnabled(logic_.RowCount() > 0);
}

// Without a hook the request is dropped.
void TPositionGamesView::OpenGame(const TGame& game, int moveNumber, const TBoardTurn& turn) {
  if (OnOpenGame) OnOpenGame(game, moveNumber, turn);
}

// Only a change that leaves the window active calls the hook, and losing activation does not. The
// base handler still runs afterwards.
void TPositionGamesView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && OnListActivated)
    OnListActivated();
  QWidget::changeEvent(event);
}

}  // namespace kessaro
