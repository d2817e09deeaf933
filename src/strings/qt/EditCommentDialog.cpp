/*
 * Builds two Qt dialogs over logic objects: a comment editor with language, source and page
 * choices, and an editor of a string set with one text per language, which the comment editor
 * opens from its add and edit buttons. Each dialog shows the logic's state in its widgets and
 * hands every change back to it, converting memo text between language bytes and Qt strings with
 * DataText and DataBytes. Before an action makes the logic show something else, TakeMemo passes on
 * what the user typed. KeepTyped then restores that text when the logic reports the memo holds a
 * new text.
 */
#include "strings/qt/EditCommentDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "strings/qt/QtLanguage.h"

namespace kessaro {

namespace {

// Looks the language up in the language table; a language not listed there gets charset 1.
std::uint8_t CharsetOf(TLanguage language) {
  for (const TLangInfo& info : LanguageTable()) {
    if (info.LangID == language) return info.Charset;
  }
  return 1;
}

QLabel* Label(TControlID id, QWidget* parent) {
  auto* label = new QLabel(parent);
  LabelControl(label, id);
  return label;
}

QPushButton* Button(TControlID id, QWidget* parent) {
  auto* button = new QPushButton(parent);
  LabelControl(button, id);
  return button;
}

// A button of the string-set editor: its own component name, the caption of an identifier.
QPushButton* Button(const char* name, TControlID captionId, QWidget* parent) {
  // Unlike the other Button, the component name comes from the caller and not from the identifier,
  // and the caption is read once here.
  auto* button = new QPushButton(CaptionText(captionId), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

QFont DataFont(TLanguage language) {
  // The application font with only its family changed to the one InterfaceFontFamily picks for the
  // language's charset, kDefaultFontName passed along.
  QFont font = QApplication::font();
  font.setFamily(InterfaceFontFamily(CharsetOf(language), kDefaultFontName));
  return font;
}

TStringSetLangEditDialog::TStringSetLangEditDialog(TStringSetLangEdit& logic, QWidget* parent)
    : QDialog(parent), logic_(logic) {
  // Runs before Label and Button read captions, so on a first construction those captions are
  // filled from the design texts instead of being empty.
  Strings().RegisterDesignTexts(EditCommentDesignTexts());
  setObjectName("StringSetLangEdit");
  setWindowTitle(InterfaceText(logic_.Caption()));
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("LangTree");
  tree_->setHeaderHidden(true);
  // The click handler hands an item's text back to NodeClicked, so the items must carry the names
  // exactly as LanguageNames gives them.
  for (const std::string& name : TStringSetLangEdit::LanguageNames()) {
    new QTreeWidgetItem(tree_, {QString::fromStdString(name)});
  }
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo");
  memo_->setReadOnly(logic_.ReadOnly);
  memo_->setTabChangesFocus(true);  // blanks collapse on commit: Tab moves on, as in a dialog
  auto* ok = Button("OKButton", btnOK, this);
  auto* cancel = Button("CancelButton", btnCancel, this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The typed text is read before TakeMemo and NodeClicked change the logic, so KeepTyped can
  // carry it into the newly chosen language; ShowLanguage redraws last.
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    const QString typed = memo_->toPlainText();
    TakeMemo();
    logic_.NodeClicked(item->text(0).toStdString());
    KeepTyped(typed);
    ShowLanguage();
  });
  auto* languageLabel = Label(lbLanguage, this);
  languageLabel->setBuddy(tree_);
  auto* memoLabel = Label(lbSource, this);
  memoLabel->setBuddy(memo_);
  auto* layout = new QGridLayout(this);
  layout->addWidget(languageLabel, 0, 0);
  layout->addWidget(memoLabel, 0, 1);
  layout->addWidget(tree_, 1, 0);
  layout->addWidget(memo_, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons, 2, 0, 1, 2);
  tree_->setCurrentItem(tree_->topLevelItem(0));
  ShowLanguage();
}

void TStringSetLangEditDialog::ShowLanguage() {
  memo_->setFont(DataFont(logic_.Language()));
  // shown_ keeps the text as displayed, so TakeMemo writes to the logic only when the user
  // actually changed the memo.
  shown_ = DataText(logic_.Language(), logic_.MemoText());
  memo_->setPlainText(shown_);
  memo_->setToolTip(QString::fromStdString(logic_.MemoHint()));
}

void TStringSetLangEditDialog::TakeMemo() {
  const QString text = memo_->toPlainText();
  if (text != shown_) logic_.SetMemoText(DataBytes(logic_.Language(), text));
}

void TStringSetLangEditDialog::KeepTyped(const QString& typed) {
  if (logic_.MemoHoldsNewText()) logic_.SetMemoText(DataBytes(logic_.Language(), typed));
}

// QDialog::accept and reject both end here, including Escape and closing the window, so the typed
// text reaches the logic on every way out.
void TStringSetLangEditDialog::done(int result) {
  TakeMemo();
  QDialog::done(result);
}

TEditCommentDialog::TEditCommentDialog(TEditComment& logic, QWidget* parent)
    : QDialog(parent), logic_(logic) {
  Strings().RegisterDesignTexts(EditCommentDesignTexts());
  setObjectName("EditComment");
  setWindowTitle(CaptionText(frmEditComment));
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("mmComment");
  memo_->setTabChangesFocus(true);
  language_ = new QComboBox(this);
  language_->setObjectName("cmbLanguage");
  for (const std::string& name : TEditComment::LanguageListNames()) {
    language_->addItem(QString::fromStdString(name));
  }
  source_ = new QComboBox(this);
  source_->setObjectName("cmbSource");
  add_ = Button(btnAddSource, this);
  edit_ = Button(btnEditSource, this);
  page_ = new QSpinBox(this);
  page_->setObjectName("sePage");
  // The upper bound is the largest int, so any non-negative page number can be entered.
  page_->setRange(0, 0x7FFFFFFF);
  auto* ok = Button(btnOK, this);
  auto* cancel = Button(btnCancel, this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(memo_, 0, 0, 1, 6);
  grid->addWidget(Label(lbLanguage, this), 1, 0);
  grid->addWidget(language_, 1, 1, 1, 5);
  grid->addWidget(Label(lbSource, this), 2, 0);
  grid->addWidget(source_, 2, 1, 1, 3);
  grid->addWidget(add_, 2, 4);
  grid->addWidget(edit_, 2, 5);
  grid->addWidget(Label(lbPage, this), 3, 0);
  grid->addWidget(page_, 3, 1);
  grid->addWidget(ok, 4, 4);
  grid->addWidget(cancel, 4, 5);

  // OK takes the typed text before accepting, so the caller reads the final memo from the logic.
  connect(ok, &QPushButton::clicked, this, [this] {
    TakeMemo();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Same order as the language tree: read typed text, commit it, switch language, restore it if
  // the logic expects a new text, then refresh.
  connect(language_, &QComboBox::activated, this, [this](int position) {
    const QString typed = memo_->toPlainText();
    TakeMemo();
    logic_.LanguageChosen(position);
    KeepTyped(typed);
    Refresh();
  });
  // Every action that shows the logic again first takes what the user typed.
  connect(source_, &QComboBox::activated, this, [this](int index) {
    TakeMemo();
    logic_.SourceChosen(index);
    Refresh();
  });
  connect(page_, &QSpinBox::valueChanged, this, [this](int value) {
    // Refresh calls setValue, which emits valueChanged; without the refreshing_ flag every refresh
    // would write the page back into the logic.
    if (!refreshing_) logic_.SetPage(value);
  });
  // Opens the string-set dialog modally over the editor the logic supplies and reports whether the
  // user accepted.
  auto runSourceEditor = [this](TStringSetLangEdit& editor) {
    TStringSetLangEditDialog dialog(editor, this);
    return dialog.exec() == QDialog::Accepted;
  };
  connect(add_, &QPushButton::clicked, this, [this] {
    TakeMemo();
    logic_.AddSource();
    Refresh();
  });
  connect(edit_, &QPushButton::clicked, this, [this] {
    TakeMemo();
    logic_.EditSource();
    Refresh();
  });
  // A RunEditor the logic already has is left in place; ownsRunEditor_ marks the one installed
  // here so the destructor clears only that one, since it captures this dialog.
  if (!logic_.RunEditor) {
    logic_.RunEditor = runSourceEditor;
    ownsRunEditor_ = true;
  }
  resize(420, 300);
  Refresh();
}

TEditCommentDialog::~TEditCommentDialog() {
  // The logic outlives the dialog; the source editor it runs must not.
  if (ownsRunEditor_) logic_.RunEditor = nullptr;
}

void TEditCommentDialog::TakeMemo() {
  const QString text = memo_->toPlainText();
  if (text != shown_) logic_.SetMemoText(DataBytes(logic_.Language(), text));
}

void TEditCommentDialog::KeepTyped(const QString& typed) {
  if (logic_.MemoHoldsNewText()) logic_.SetMemoText(DataBytes(logic_.Language(), typed));
}

void TEditCommentDialog::Refresh() {
  refreshing_ = true;
  memo_->setReadOnly(logic_.MemoReadOnly());
  memo_->setFont(DataFont(logic_.Language()));
  shown_ = DataText(logic_.Language(), logic_.MemoText());
  memo_->setPlainText(shown_);
  language_->setCurrentIndex(logic_.LanguagePosition());
  source_->clear();
  for (const TEditComment::SourceItem& item : logic_.SourceItems()) {
    source_->addItem(DataText(item.Language, item.Text));
    // Each entry is drawn in the font of its own language through the item's FontRole data.
    source_->setItemData(source_->count() - 1, DataFont(item.Language), Qt::FontRole);
  }
  // An index past the list falls back to 0, e.g. index 3 with two sources shows the first; on an
  // empty list the box stays at -1.
  source_->setCurrentIndex(logic_.SourceIndex() < source_->count() ? logic_.SourceIndex() : 0);
  // Guards the lookup below: with no sources the current index is -1 and SourceItems must not be
  // indexed.
  if (source_->currentIndex() >= 0) {
    source_->setFont(
        DataFont(logic_.SourceItems()[static_cast<std::size_t>(source_->currentIndex())].Language));
  }
  page_->setValue(logic_.Page());
  add_->setEnabled(logic_.AddSourceEnabled());
  edit_->setEnabled(logic_.EditSourceEnabled());
  refreshing_ = false;
}

}  // namespace kessaro
