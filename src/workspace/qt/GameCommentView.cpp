#include "workspace/qt/GameCommentView.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "lists/qt/LangListBox.h"
#include "lists/qt/LangListView.h"
#include "platform/qt/QtText.h"
#include "strings/qt/QtLanguage.h"

namespace kessaro {

namespace {

constexpr std::uint32_t kNameColumn = 0;
constexpr std::uint32_t kTextColumn = 1;

}  // namespace

TGameCommentView::TGameCommentView(TGameComment& logic, QWidget* parent)
    : QWidget(parent), logic_(logic) {
  setObjectName("GameComment");
  auto* mainPanel = new QWidget(this);
  mainPanel->setObjectName("MainPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mainPanel);
  auto* inner = new QVBoxLayout(mainPanel);
  inner->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Vertical, mainPanel);
  splitter_->setObjectName("Splitter1");
  splitter_->setChildrenCollapsible(false);
  inner->addWidget(splitter_);

  list_ = new TLangListView(splitter_);
  list_->setObjectName("ListView");
  list_->setHeaderHidden(true);
  list_->AddColumn({}, kNameColumn, 100);
  list_->AddColumn({}, kTextColumn, 100);
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  memo_ = new QPlainTextEdit(splitter_);
  memo_->setObjectName("LongComment");
  memo_->setReadOnly(true);
  splitter_->addWidget(list_);
  splitter_->addWidget(memo_);
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);
  connect(splitter_, &QSplitter::splitterMoved, this,
          [this] { logic_.MemoHeight = splitter_->sizes().value(1); });
  splitter_->installEventFilter(this);

  logic_.SetHost(this);
  LinesChanged();
  CommentChanged();
}

TGameCommentView::~TGameCommentView() {
  logic_.SetHost(nullptr);
}

void TGameCommentView::LinesChanged() {
  list_->ClearRows();
  for (const TGameCommentLine& line : logic_.Lines) {
    const int row = list_->AddRow(static_cast<std::uint32_t>(line.Element));
    // The field's name is an interface text, its value a data text of its own language.
    list_->SetItemText(row, kNameColumn, line.Name, 0, Strings().LanguageID);
    list_->SetItemText(row, kTextColumn, line.Text, 0, line.Language);
  }
}

void TGameCommentView::CommentChanged() {
  memo_->setFont(ListFont(GeneralFontList(), logic_.Language, 0));
  memo_->setPlainText(DataText(logic_.Language, logic_.LongComment).replace("\r\n", "\n"));
}

void TGameCommentView::ApplyMemoHeight() {
  const int total = splitter_->height() - splitter_->handleWidth();
  const int memo = std::clamp(logic_.MemoHeight, 0, std::max(total, 0));
  splitter_->setSizes({total - memo, memo});
}

bool TGameCommentView::eventFilter(QObject* watched, QEvent* event) {
  // The splitter has its new size when it hears of it; the comment keeps the logic's height.
  if (watched == splitter_ && event->type() == QEvent::Resize) ApplyMemoHeight();
  return QWidget::eventFilter(watched, event);
}

TGameCommentOptionsView::TGameCommentOptionsView(TGameCommentOptionsFrame& logic, QWidget* parent)
    : QWidget(parent), logic_(logic) {
  Strings().RegisterDesignTexts(TGameCommentOptionsFrame::DesignTexts());
  setObjectName("GameCommentOptionsFrame");
  src_ = new QListWidget(this);
  src_->setObjectName("SrcList");
  dst_ = new QListWidget(this);
  dst_->setObjectName("DstList");
  for (QListWidget* list : {src_, dst_})
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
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
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  using F = TGameCommentOptionsFrame;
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
