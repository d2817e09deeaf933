/*
 * Shows the game comment pane as a vertical splitter with a two-column list of the logic's
 * information lines above a read-only box holding the long comment. The constructor makes the view
 * the logic's host and fills both parts at once. After that, the logic calls LinesChanged and
 * CommentChanged to refill them. The comment's height lives in the logic's MemoHeight: a splitter
 * drag writes it, and every splitter resize applies it again through the event filter and
 * ApplyMemoHeight.
 */
#include "workspace/qt/GameCommentView.h"

#include <QEvent>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "lists/qt/LangListBox.h"
#include "lists/qt/LangListView.h"
#include "platform/qt/QtText.h"
#include "strings/qt/QtLanguage.h"

namespace kessaro {

namespace {

// Column ids passed to AddColumn and SetItemText; column 0 sizes to its contents and column 1
// stretches over the rest.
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
  // When the splitter grows, the list takes the extra height and the comment keeps its own.
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);
  // The second size is the comment's height; sizes().value(1) gives 0 if the splitter has no
  // second pane.
  connect(splitter_, &QSplitter::splitterMoved, this,
          [this] { logic_.MemoHeight = splitter_->sizes().value(1); });
  // With this filter, ApplyMemoHeight runs on every resize of the splitter.
  splitter_->installEventFilter(this);

  logic_.SetHost(this);
  // The host is set before filling, so the logic's later notifications already reach this view.
  LinesChanged();
  CommentChanged();
}

TGameCommentView::~TGameCommentView() {
  // Unregisters so the logic stops calling into a destroyed view.
  logic_.SetHost(nullptr);
}

void TGameCommentView::LinesChanged() {
  // Cleared first, so each call rebuilds all rows from the logic's current lines.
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
  // CRLF pairs become single LF breaks before the text is shown.
  memo_->setPlainText(DataText(logic_.Language, logic_.LongComment).replace("\r\n", "\n"));
}

void TGameCommentView::ApplyMemoHeight() {
  // Room for both panes is the splitter's height minus its handle. With height 300, handle 5 and
  // MemoHeight 400, total is 295, memo clamps to 295 and the list gets 0. A MemoHeight of -10
  // gives memo 0. The max keeps clamp's upper bound from falling below 0.
  const int total = splitter_->height() - splitter_->handleWidth();
  const int memo = std::clamp(logic_.MemoHeight, 0, std::max(total, 0));
  splitter_->setSizes({total - memo, memo});
}

bool TGameCommentView::eventFilter(QObject* watched, QEvent* event) {
  // The splitter has its new size when it hears of it; the comment keeps the logic's height.
  if (watched == splitter_ && event->type() == QEvent::Resize) ApplyMemoHeight();
  // The event is never consumed, so the splitter still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

}  // namespace kessaro
