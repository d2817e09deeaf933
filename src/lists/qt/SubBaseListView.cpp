/*
 * Shows the games list window: it builds the controls, keeps them in step with the owned
 * TSubBaseList and turns clicks, typed search texts and header actions into calls on that logic.
 * Before each logic call that may depend on the search boxes, TakeTexts hands over what is typed.
 * The logic answers through ListChanged, which sets the boxes, switches the controls of the range
 * and direction modes and rebuilds the rows from the logic's games. The host callbacks are
 * forwarded to hooks set by the workspace. TLoadGameListProgressView is a small always-on-top
 * window that shows loading progress and reports a press of Stop back to its caller.
 */
#include "lists/qt/SubBaseListView.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "lists/qt/LangListView.h"
#include "platform/CodePage.h"
#include "records/GameFunc.h"
#include "strings/qt/QtLanguage.h"

namespace kessaro {
namespace {

// The window may not be narrower than this, which leaves room for the top row of paging, index,
// sort and search controls.
constexpr int kMinimumWidth = 630;

// This holds the design texts of both windows in the file, since both register the same list.
const std::vector<TDesignText>& DesignTexts() {
  static const std::vector<TDesignText> texts = {
      {frmSubBaseList, "Games List"},
      {sbPrev, "<"},
      {sbNext, ">"},
      {lbGlobalSortBy, "Global sort by:"},
      {lbSearchWord, "Search word:"},
      {lbSearchFrom, "Search from:"},
      {lbSearchTo, "to:"},
      {lbTotal, "Total "},
      {cbAutoClose, "Auto close"},
      {btnOpenGame, "Open Game"},
      {frmLoadGameListProgress, "Games Loading...."},
      {lbGamesLoaded, "Games Loaded:"},
      {btnStop, "&Stop"},
  };
  return texts;
}

// A speed button with a picture of the style and a hint.
QToolButton* SpeedButton(TControlID id, QWidget* parent, QStyle::StandardPixmap picture,
                         const char* hint) {
  // The button shows the style's standard icon, so the picture follows the platform style and not
  // an image file.
  auto* button = new QToolButton(parent);
  button->setIcon(parent->style()->standardIcon(picture));
  button->setAutoRaise(true);
  // With a null hint the button keeps whatever tooltip LabelControl gave it.
  LabelControl(button, id);
  if (hint != nullptr) button->setToolTip(hint);
  return button;
}

// For the editable boxes this is the text being typed, not an item chosen from the history.
QString BoxText(const QComboBox* box) {
  return box->currentText();
}

}  // namespace

// Registering the design texts comes before any control is made, so every Control call finds its
// caption.
TSubBaseListView::TSubBaseListView(QWidget* parent) : QWidget(parent, Qt::Window) {
  Strings().RegisterDesignTexts(DesignTexts());
  setObjectName("SubBaseList");
  setWindowTitle(CaptionText(frmSubBaseList));
  setMinimumWidth(kMinimumWidth);
  // Closing only hides the window. The destructor, which fires OnWindowsChanged, runs only when
  // the owner deletes it.
  setAttribute(Qt::WA_DeleteOnClose, false);

  prev_ = Control<QToolButton>(sbPrev, this);
  prev_->setToolTip("Previous games");
  next_ = Control<QToolButton>(sbNext, this);
  next_->setToolTip("Next games");
  auto* sortBy = Control<QLabel>(lbGlobalSortBy, this);
  index_ = new QComboBox(this);
  index_->setObjectName("cbIndex");
  index_->setMinimumContentsLength(14);
  // Of the two sort buttons, ListChanged shows only one, depending on the logic's direction.
  downSort_ = SpeedButton(sbDownSort, this, QStyle::SP_ArrowDown, "Backward sorting");
  upSort_ = SpeedButton(sbUpSort, this, QStyle::SP_ArrowUp, "Backward sorting");
  word_ = Control<QLabel>(lbSearchWord, this);
  searchFrom_ = Control<QLabel>(lbSearchFrom, this);
  searchTo_ = Control<QLabel>(lbSearchTo, this);
  from_ = new QComboBox(this);
  from_->setObjectName("FromEdit");
  from_->setEditable(true);
  // Typed texts are not added to the list, because its items come only from the shared search
  // history in FillHistory.
  from_->setInsertPolicy(QComboBox::NoInsert);
  from_->setMinimumContentsLength(16);
  to_ = new QComboBox(this);
  to_->setObjectName("ToEdit");
  to_->setEditable(true);
  to_->setInsertPolicy(QComboBox::NoInsert);
  to_->setMinimumContentsLength(16);
  search_ = SpeedButton(sbSearch, this, QStyle::SP_FileDialogContentsView, nullptr);
  // The two range buttons swap like the sort buttons. down_ turns range mode on and up_ turns it
  // off.
  down_ = SpeedButton(sbDown, this, QStyle::SP_TitleBarUnshadeButton, nullptr);
  up_ = SpeedButton(sbUp, this, QStyle::SP_TitleBarShadeButton, nullptr);
  view_ = new TLangListView(this);
  view_->setObjectName("GamesListView");
  // Extended selection lets SelectedRows return several rows, while SelectedRow and opening use
  // only one.
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->header()->setSectionsMovable(true);
  total_ = Control<QLabel>(lbTotal, this);
  autoClose_ = Control<QCheckBox>(cbAutoClose, this);
  openGame_ = Control<QPushButton>(btnOpenGame, this);

  // The search boxes in a grid, so that "to:" and its box stand under "Search from:" and its.
  auto* left = new QHBoxLayout;
  left->addWidget(prev_);
  left->addWidget(next_);
  left->addSpacing(8);
  left->addWidget(sortBy);
  left->addWidget(index_);
  left->addWidget(downSort_);
  left->addWidget(upSort_);
  left->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(search_);
  buttons->addWidget(down_);
  buttons->addWidget(up_);
  auto* top = new QGridLayout;
  top->setVerticalSpacing(2);
  top->addLayout(left, 0, 0);
  // The word label and "Search from:" share one cell. ListChanged shows exactly one of them,
  // depending on range mode.
  top->addWidget(word_, 0, 1, Qt::AlignRight);
  top->addWidget(searchFrom_, 0, 1, Qt::AlignRight);
  top->addWidget(searchTo_, 1, 1, Qt::AlignRight);
  top->addWidget(from_, 0, 2);
  top->addWidget(to_, 1, 2);
  top->addLayout(buttons, 0, 3, Qt::AlignLeft);
  // Only the column of the search boxes grows when the window widens.
  top->setColumnStretch(2, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(total_, 1);
  bottom->addWidget(autoClose_);
  bottom->addWidget(openGame_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(top);
  layout->addWidget(view_, 1);
  layout->addLayout(bottom);

  connect(prev_, &QToolButton::clicked, this, [this] { logic_.PriorPage(); });
  connect(next_, &QToolButton::clicked, this, [this] { logic_.NextPage(); });
  // TakeTexts runs before the logic changes, so the typed texts are not lost when the logic calls
  // ListChanged and the boxes are reset from the logic's texts.
  connect(downSort_, &QToolButton::clicked, this, [this] {
    TakeTexts();
    logic_.SetBackward(true);
  });
  connect(upSort_, &QToolButton::clicked, this, [this] {
    TakeTexts();
    logic_.SetBackward(false);
  });
  // When ListChanged sets the box itself the handler returns at once. A user's choice moves the
  // focus to the from box for the next search.
  connect(index_, &QComboBox::currentIndexChanged, this, [this](int item) {
    if (filling_) return;
    TakeTexts();
    logic_.ChooseIndex(item);
    from_->setFocus();
  });
  auto search = [this] {
    TakeTexts();
    logic_.Search();
  };
  connect(search_, &QToolButton::clicked, this, search);
  // Pressing Enter in either editable box starts the same search as the search button.
  connect(from_->lineEdit(), &QLineEdit::returnPressed, this, search);
  connect(to_->lineEdit(), &QLineEdit::returnPressed, this, search);
  connect(down_, &QToolButton::clicked, this, [this] {
    TakeTexts();
    logic_.SetRangeMode(true);
  });
  connect(up_, &QToolButton::clicked, this, [this] {
    TakeTexts();
    logic_.SetRangeMode(false);
  });
  connect(autoClose_, &QCheckBox::toggled, this, [this](bool on) { logic_.SetAutoClose(on); });
  connect(openGame_, &QPushButton::clicked, this, [this] {
    if (const int row = SelectedRow(); row >= 0) logic_.OpenGame(row);
  });
  // Before opening, the selection is narrowed to the clicked item, so that SelectedRow and
  // SelectedRows agree with the game opened.
  connect(view_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    const int row = view_->indexOfTopLevelItem(item);
    view_->clearSelection();
    item->setSelected(true);
    logic_.OpenGame(row);
  });
  // Section 0 is "Number", whose key 0 is not a sort element, so clicks on it are ignored. Other
  // columns sort by the element kept as their key, and the rows are then rebuilt from the sorted
  // games.
  connect(view_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (column <= 0) return;
    logic_.Games().SortBy(static_cast<TGameInfoElement>(view_->ColumnKey(column)));
    Rebuild();
  });
  // "Number" stays the first column.
  connect(view_->header(), &QHeaderView::sectionMoved, this, [this](int, int, int) {
    QHeaderView* header = view_->header();
    // When "Number" has been dragged elsewhere it is moved back to visual position 0. The second
    // sectionMoved signal this sends finds it in place and does nothing.
    if (header->visualIndex(0) != 0) header->moveSection(header->visualIndex(0), 0);
  });

  ApplyLanguage(this, true);
  // With an empty width table, every column starts 80 wide.
  SetColumns(ShortElementOrder(), {});
  ListChanged();
}

// The hook lets the workspace update its list of windows once this one is gone.
TSubBaseListView::~TSubBaseListView() {
  if (OnWindowsChanged) OnWindowsChanged();
}

// Widths are looked up by element, not by column position, and 80 is used past the table's end.
// For example, with widths {60, 0, 120}, "Number" is 60 wide, element 2 is 120 wide and element 5
// is 80 wide.
void TSubBaseListView::SetColumns(const TGameInfoElementOrder& order,
                                  const std::vector<std::uint32_t>& widths) {
  columns_ = order;
  logic_.SetColumns(columns_);
  auto width = [&](std::size_t e) { return e < widths.size() ? static_cast<int>(widths[e]) : 80; };
  // The columns are removed and rebuilt, so any moved column order is lost. The logic already has
  // the new order when Rebuild asks it for rows.
  view_->clear();
  view_->setColumnCount(0);
  view_->AddColumn(OutputText(outNumber), 0, width(0));
  for (TGameInfoElement e : columns_) {
    const std::string& name = Strings().GameInfoFieldName(e);
    view_->AddColumn(InterfaceText(name.empty() ? ElementName(e) : name), e, width(e));
  }
  Rebuild();
}

// The table is taken by value and returned. Only entries whose key lies inside it are overwritten,
// so entries for hidden elements keep the values passed in.
std::vector<std::uint32_t> TSubBaseListView::ColumnWidths(std::vector<std::uint32_t> table) const {
  for (int c = 0; c < view_->columnCount(); ++c) {
    const std::uint32_t key = view_->ColumnKey(c);
    if (key < table.size()) table[key] = static_cast<std::uint32_t>(view_->columnWidth(c));
  }
  return table;
}

int TSubBaseListView::SelectedRow() const {
  QTreeWidgetItem* item = view_->currentItem();
  if (item == nullptr && !view_->selectedItems().empty()) item = view_->selectedItems().front();
  return item == nullptr ? -1 : view_->indexOfTopLevelItem(item);
}

std::vector<int> TSubBaseListView::SelectedRows() const {
  std::vector<int> rows;
  for (QTreeWidgetItem* item : view_->selectedItems())
    if (const int row = view_->indexOfTopLevelItem(item); row >= 0) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TSubBaseListView::TakeTexts() {
  logic_.SetFromText(BoxText(from_).toStdString());
  // The to text is passed only in range mode. Otherwise the logic gets an empty string, whatever
  // the hidden box holds.
  logic_.SetToText(logic_.RangeMode() ? BoxText(to_).toStdString() : std::string());
}

// clear() would also wipe the edit text, so the typed text is saved first and put back after the
// history items.
void TSubBaseListView::FillHistory(QComboBox* box, const TSearchHistory& history) {
  const QString text = box->currentText();
  box->clear();
  for (const std::string& t : history.Texts()) box->addItem(QString::fromStdString(t));
  box->setEditText(text);
}

// One view row is added for each game in the logic's list. A missing row stays empty but still
// takes its index, so view rows and logic rows keep the same numbering.
void TSubBaseListView::Rebuild() {
  view_->ClearRows();
  const TGamesList& games = logic_.Games();
  for (int i = 0; i < games.Count(); ++i) {
    const int row = view_->AddRow();
    if (const TLangListItems* items = games.RowAt(i)) *view_->Row(row) = *items;
  }
}

void TSubBaseListView::ListChanged() {
  filling_ = true;
  const std::vector<std::string> items = logic_.IndexItems();
  if (index_->count() != static_cast<int>(items.size())) {
    index_->clear();
    for (const std::string& item : items) index_->addItem(InterfaceText(item));
  }
  index_->setCurrentIndex(logic_.IndexItem());
  FillHistory(from_, SharedFromHistory());
  FillHistory(to_, SharedToHistory());
  // The logic's texts replace the ones FillHistory put back, so after any change the boxes show
  // what the logic holds.
  from_->setEditText(QString::fromStdString(logic_.FromText()));
  to_->setEditText(QString::fromStdString(logic_.ToText()));
  filling_ = false;

  // In range mode the view shows the "Search from:"/"to:" labels, the to box and up_. Otherwise it
  // shows the word label and down_.
  const bool range = logic_.RangeMode();
  word_->setVisible(!range);
  searchFrom_->setVisible(range);
  searchTo_->setVisible(range);
  to_->setVisible(range);
  down_->setVisible(!range);
  up_->setVisible(range);
  downSort_->setVisible(!logic_.Backward());
  upSort_->setVisible(logic_.Backward());
  search_->setEnabled(logic_.SearchEnabled());
  prev_->setEnabled(logic_.PriorEnabled());
  next_->setEnabled(logic_.NextEnabled());
  // Until the logic has a total, the label shows the plain "Total " caption.
  total_->setText(
      InterfaceText(logic_.TotalText().empty() ? Strings().Caption(lbTotal) : logic_.TotalText()));
  Rebuild();
}

void TSubBaseListView::LoadingBegins() {
  if (OnLoadingBegins) OnLoadingBegins();
}

void TSubBaseListView::LoadingEnds() {
  if (OnLoadingEnds) OnLoadingEnds();
}

// Without a hook, the result false means loading goes on.
bool TSubBaseListView::LoadingProgress(int count) {
  return OnProgress ? OnProgress(count) : false;
}

void TSubBaseListView::OpenGame(const TGame& game) {
  if (OnOpenGame) OnOpenGame(game);
}

void TSubBaseListView::ListActivated() {
  if (OnListActivated) OnListActivated();
}

void TSubBaseListView::WindowsChanged() {
  if (OnWindowsChanged) OnWindowsChanged();
}

void TSubBaseListView::CloseWindow() {
  close();
}

void TSubBaseListView::changeEvent(QEvent* event) {
  // The logic is told each time the window becomes the active one, and not when it loses
  // activation.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) logic_.Activated();
  QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------

TLoadGameListProgressView::TLoadGameListProgressView(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // The design texts are registered here as well, so the progress window gets its captions even
  // when no list view was made before it.
  Strings().RegisterDesignTexts(DesignTexts());
  setObjectName("LoadGameListProgress");
  setWindowTitle(CaptionText(frmLoadGameListProgress));
  // The window is drawn at 220/255, about 86% opacity.
  setWindowOpacity(220.0 / 255.0);
  auto* loaded = Control<QLabel>(lbGamesLoaded, this);
  count_ = new QLabel("0", this);
  count_->setObjectName("lbGamesLoadedNum");
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setTextVisible(false);
  auto* stop = Control<QPushButton>(btnStop, this);
  connect(stop, &QPushButton::clicked, this, [this] { logic_.Stop(); });
  auto* row = new QHBoxLayout;
  row->addWidget(loaded);
  row->addWidget(count_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(bar_);
  layout->addWidget(stop, 0, Qt::AlignHCenter);
  setFixedWidth(240);
  ApplyLanguage(this, true);
}

bool TLoadGameListProgressView::Show(int maximum, int count) {
  logic_.SetMaximum(maximum);
  logic_.SetCount(count);
  // The bar's maximum is kept at least 1, because a Qt bar with range 0 to 0 shows a busy
  // indicator. The value is clamped to it, so a count of 150 against a maximum of 100 shows a full
  // bar.
  bar_->setMaximum(std::max(1, logic_.Maximum()));
  bar_->setValue(std::min(logic_.Count(), bar_->maximum()));
  count_->setText(QString::fromStdString(logic_.CountText()));
  // Only the first Show sizes and centres the window on the primary screen's free area, so later
  // calls do not move it.
  if (!isVisible()) {
    adjustSize();
    if (const QScreen* s = QGuiApplication::primaryScreen())
      move(s->availableGeometry().center() - rect().center());
    show();
  }
  // The stop flag is taken as it is read, so each press of Stop is reported once.
  return logic_.TakeStop();
}

}  // namespace kessaro
