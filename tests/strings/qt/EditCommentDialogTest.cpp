/*
 * Tests the Qt comment editor and the per-language string-set editor. Each test configures a logic
 * object (TEditComment or TStringSetLangEdit), wraps it in its dialog, drives widgets found by
 * object name and reads the result back through GetComment or GetStringSet. The tests check that
 * text typed into the memo is committed before a language or source switch replaces it. They also
 * check that typed text is filed under the chosen language in that language's encoding, and that
 * labels come from the shared Strings() holder. Screenshots of the dialogs are saved along the
 * way.
 */
#include "strings/qt/EditCommentDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "platform/CodePage.h"
#include "strings/qt/QtLanguage.h"
#include "support/qt/Screenshot.h"

namespace kessaro {
namespace {

using test::SaveScreenshot;

TEST(EditCommentView, ShowsTheCommentInItsLanguagesFont) {
  // Source index 1 is the one the record picks. FromUtf8 encodes the text in the code page of the
  // given language.
  AStringSet sources(2);
  sources[0].SetText(kEnglish, "Unknown");
  sources[1].SetText(kJapanese, FromUtf8(kJapanese, "基本定石事典"));
  TEditComment logic;
  logic.SetEditable(true);
  logic.SetSources(&sources);
  TEditCommentRecord record;
  record.Texts.SetText(kJapanese, FromUtf8(kJapanese, "定石：三々入りの後、白はハネで応じる。"));
  record.Texts.SetText(kRussian, FromUtf8(kRussian, "Джосеки"));
  record.Source = 1;
  record.Page = 12;
  logic.SetComment(record);
  logic.SetLanguage(kJapanese);
  TEditCommentDialog dialog(logic);
  dialog.Refresh();
  dialog.show();
  QApplication::processEvents();
  auto* memo = dialog.findChild<QPlainTextEdit*>("mmComment");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->toPlainText().toStdString(), "定石：三々入りの後、白はハネで応じる。");
  EXPECT_EQ(dialog.windowTitle(), "Edit Comment");
  EXPECT_EQ(dialog.findChild<QLabel*>("lbSource")->text(), "Source:");
  SaveScreenshot(dialog, "edit-comment.png");
  // Switching language in the list commits the memo and shows Russian.
  memo->setPlainText("  changed  twice ");
  auto* language = dialog.findChild<QComboBox*>("cmbLanguage");
  // setCurrentIndex alone does not emit Qt's activated signal, so the test emits it to act as the
  // user's choice. Index 4 shows Russian in this list.
  language->setCurrentIndex(4);
  emit language->activated(4);
  EXPECT_EQ(memo->toPlainText().toStdString(), "Джосеки");
  SaveScreenshot(dialog, "edit-comment-russian.png");
  TEditCommentRecord out;
  ASSERT_TRUE(logic.GetComment(out));
  // The committed text has runs of spaces collapsed and its ends trimmed: "  changed  twice "
  // becomes "changed twice".
  EXPECT_EQ(out.Texts.GetText(kJapanese), "changed twice");
  EXPECT_EQ(out.Source, 1);
  EXPECT_EQ(out.Page, 12);
}

// What the user typed is kept when a source is chosen or added before the memo was committed.
TEST(EditCommentView, ChoosingASourceKeepsTheTypedText) {
  AStringSet sources(2);
  sources[0].SetText(kEnglish, "Unknown");
  sources[1].SetText(kEnglish, "Kido");
  TEditComment logic;
  logic.SetEditable(true);
  logic.SetSources(&sources);
  logic.SetComment({});
  logic.SetLanguage(kEnglish);
  TEditCommentDialog dialog(logic);
  // The memo is changed without any commit; choosing the source at 609 must commit it.
  dialog.findChild<QPlainTextEdit*>("mmComment")->setPlainText("typed first");
  auto* source = dialog.findChild<QComboBox*>("cmbSource");
  source->setCurrentIndex(1);
  emit source->activated(1);
  EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("mmComment")->toPlainText(), "typed first");
  TEditCommentRecord out;
  ASSERT_TRUE(logic.GetComment(out));
  EXPECT_EQ(out.Texts.GetText(kEnglish), "typed first");
  EXPECT_EQ(out.Source, 1);
}

// A new text typed before its language is chosen stays in the memo and is filed under the
// chosen language, encoded from what the user sees: 定石 typed while Russian is shown (whose
// code page lacks it) reaches Japanese whole.
TEST(EditCommentView, TypedTextFollowsTheChosenLanguage) {
  // Run once from a language whose code page lacks the typed text and once from one that has it.
  // Index 1 of cmbLanguage is Japanese.
  for (TLanguage shown : {kEnglish, kRussian}) {
    TEditComment logic;
    logic.SetEditable(true);
    logic.SetComment({});
    logic.SetLanguage(shown);
    TEditCommentDialog dialog(logic);
    dialog.show();
    auto* memo = dialog.findChild<QPlainTextEdit*>("mmComment");
    memo->setPlainText("定石");
    auto* language = dialog.findChild<QComboBox*>("cmbLanguage");
    language->setCurrentIndex(1);
    emit language->activated(1);
    EXPECT_EQ(memo->toPlainText().toStdString(), "定石") << shown;
    // The memo switches to the data font of the chosen language.
    EXPECT_EQ(memo->font().family(), DataFont(kJapanese).family()) << shown;
    EXPECT_EQ(language->currentIndex(), 1);
    if (shown == kEnglish) SaveScreenshot(dialog, "edit-comment-typed-japanese.png");
    TEditCommentRecord out;
    ASSERT_TRUE(logic.GetComment(out));
    // Only Japanese holds text; nothing is filed under the language that was shown while typing.
    EXPECT_EQ(out.Texts.GetLanguages(), TIDs{kJapanese}) << shown;
    EXPECT_EQ(ToUtf8(kJapanese, out.Texts.GetText(kJapanese)), "定石") << shown;
  }
}

// The source editor's tree and memo are labelled from the interface strings; a name typed
// before its language is clicked moves to that language.
TEST(StringSetLangEditView, FieldsAreLabelledAndTypedTextFollowsTheLanguage) {
  TStringSetLangEdit logic;
  logic.SetCaptionName("Source");
  // Passing nullptr starts the editor with no texts.
  logic.SetStringSet(nullptr);
  TStringSetLangEditDialog dialog(logic);
  dialog.resize(420, 220);
  dialog.show();
  auto* tree = dialog.findChild<QTreeWidget*>("LangTree");
  auto* memo = dialog.findChild<QPlainTextEdit*>("Memo");
  auto* languageLabel = dialog.findChild<QLabel*>("lbLanguage");
  auto* memoLabel = dialog.findChild<QLabel*>("lbSource");
  ASSERT_NE(languageLabel, nullptr);
  ASSERT_NE(memoLabel, nullptr);
  EXPECT_EQ(languageLabel->text(), "Language:");
  // Each label is the buddy of the field it names, so its shortcut focuses that field.
  EXPECT_EQ(languageLabel->buddy(), tree);
  EXPECT_EQ(memoLabel->text(), "Source:");
  EXPECT_EQ(memoLabel->buddy(), memo);
  memo->setPlainText("基本定石事典");
  // Top-level item 1 of the language tree is Japanese; 744 relies on Korean being item 2.
  QTreeWidgetItem* japanese = tree->topLevelItem(1);
  ASSERT_EQ(japanese->text(0), "Japanese");
  tree->setCurrentItem(japanese);
  emit tree->itemClicked(japanese, 0);
  EXPECT_EQ(memo->toPlainText().toStdString(), "基本定石事典");
  QApplication::processEvents();
  SaveScreenshot(dialog, "string-set-editor-typed.png");
  // Accepting the dialog commits the memo before the result is read.
  dialog.accept();
  TStringSet out;
  ASSERT_TRUE(logic.GetStringSet(out));
  EXPECT_EQ(out.GetLanguages(), TIDs{kJapanese});
  EXPECT_EQ(ToUtf8(kJapanese, out.GetText(kJapanese)), "基本定石事典");
}

// Both editors are dialogs: Tab in a memo moves on to the next control instead of typing a tab
// that the stored text would collapse anyway.
TEST(EditCommentView, TabInAMemoMovesOn) {
  TEditComment logic;
  logic.SetEditable(true);
  logic.SetComment({});
  logic.SetLanguage(kEnglish);
  TEditCommentDialog dialog(logic);
  TStringSetLangEdit sourceLogic;
  TStringSetLangEditDialog sourceDialog(sourceLogic);
  for (QDialog* d : {static_cast<QDialog*>(&dialog), static_cast<QDialog*>(&sourceDialog)}) {
    d->show();
    QApplication::setActiveWindow(d);
    // Key clicks reach the memo only once its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    auto* memo = d->findChild<QPlainTextEdit*>();
    memo->setFocus();
    QTest::keyClicks(memo, "typed");
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(memo->toPlainText(), "typed") << d->objectName().toStdString();
    // Tab must move focus out of the memo and leave its text unchanged.
    EXPECT_NE(d->focusWidget(), memo) << d->objectName().toStdString();
    d->hide();
  }
}

TEST(EditCommentView, LabelsComeFromTheLoadedLanguage) {
  // The load goes into the shared holder, so 728 loads an empty text to return later tests to the
  // start state.
  Strings().LoadLanguageText(FromUtf8(kRussian,
                                      "[Language]\r\n\"ID\" = \"1049\"\r\n"
                                      "[Button]\r\n\"OK\" = \"Да\"\r\n\"Add Source\" = \"Доб.\"\r\n"
                                      "[Form]\r\n\"Edit Comment\" = \"Комментарий\"\r\n"
                                      "[Label]\r\n\"Source\" = \"Источник:\"\r\n"
                                      "[Output]\r\n\"Edit\" = \"Правка\"\r\n"
                                      "\"Source\" = \"Источник\"\r\n"));
  TEditComment logic;
  logic.SetEditable(true);
  TEditCommentDialog dialog(logic);
  EXPECT_EQ(dialog.windowTitle(), "Комментарий");
  EXPECT_EQ(dialog.findChild<QLabel*>("lbSource")->text(), "Источник:");
  EXPECT_EQ(dialog.findChild<QLabel*>("lbPage")->text(), "Page:");  // not in the file
  EXPECT_EQ(dialog.findChild<QPushButton*>("btnOK")->text(), "Да");
  EXPECT_EQ(dialog.findChild<QPushButton*>("btnAddSource")->text(), "Доб.");
  // The source editor that "+" opens is captioned "Edit" and "Source" in the language.
  QString caption;
  // The hook runs in place of showing the source editor: it builds the dialog only to read its
  // labels and returns false.
  logic.RunEditor = [&caption](TStringSetLangEdit& editor) {
    TStringSetLangEditDialog sourceDialog(editor);
    caption = sourceDialog.windowTitle();
    EXPECT_EQ(sourceDialog.findChild<QPushButton*>("OKButton")->text(), "Да");
    return false;
  };
  dialog.findChild<QPushButton*>("btnAddSource")->click();
  // The caption joins the "Edit" and "Source" outputs with a space.
  EXPECT_EQ(caption, "Правка Источник");
  Strings().LoadLanguageText("");
}

TEST(StringSetLangEditView, ClickingALanguageShowsItsText) {
  TStringSet set;
  set.SetText(kEnglish, "Dictionary of Basic Joseki");
  set.SetText(kJapanese, FromUtf8(kJapanese, "基本定石事典"));
  set.SetText(kKorean, FromUtf8(kKorean, "기본 정석 사전"));
  TStringSetLangEdit logic;
  logic.SetCaptionName("Source");
  logic.SetStringSet(&set);
  TStringSetLangEditDialog dialog(logic);
  dialog.resize(420, 220);
  dialog.show();
  auto* tree = dialog.findChild<QTreeWidget*>("LangTree");
  QTreeWidgetItem* korean = tree->topLevelItem(2);
  ASSERT_EQ(korean->text(0), "Korean");
  tree->setCurrentItem(korean);
  emit tree->itemClicked(korean, 0);
  EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("Memo")->toPlainText(), "기본 정석 사전");
  QApplication::processEvents();
  SaveScreenshot(dialog, "string-set-editor.png");
}

}  // namespace
}  // namespace kessaro
