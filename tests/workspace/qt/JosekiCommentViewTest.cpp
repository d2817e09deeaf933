/*
 * Builds joseki nodes with comments in several scripts and checks how the joseki comment pane
 * shows and edits them. The fixture packs the comments into the node's comment set with
 * BuildComments, registers two sources, makes the pane editable and shows it. The tests work
 * through the view's widgets and its context menu, answering modal dialogs through OnNextModal
 * handlers queued before the action that opens them. The node's sfModified flag and, after Flush,
 * its annotations and parsed comments show what reached the data. Two separate tests cover the
 * logic outliving its view and the list box's cap on line height.
 */
#include "workspace/qt/JosekiCommentView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "lists/qt/LangListBox.h"
#include "platform/CodePage.h"
#include "strings/qt/EditCommentDialog.h"
#include "strings/qt/QtLanguage.h"
#include "support/qt/Modal.h"
#include "support/qt/Screenshot.h"

namespace kessaro {
namespace {

using test::OnNextModal;
using test::SaveScreenshot;

// Source picks a pane source counting from 1, and Page is added after the source's name unless it
// is 0.
TSComment Comment(TLanguage language, const char* utf8, int source, int page) {
  TSComment c;
  c.Texts = std::make_unique<TStringSet>();
  c.Texts->SetText(language, FromUtf8(language, utf8));
  c.Source = source;
  c.Page = page;
  return c;
}

// The interface strings are process-wide: a test that loads a language puts English back.
struct EnglishAgain {
  // Runs when the test ends, failed assertions included, and reloads the empty text, which
  // restores English.
  ~EnglishAgain() {
    Strings().LoadLanguageText("");
    ApplyLanguageToAllWindows();
  }
};

// A node with comments in three scripts and both annotations, as the screenshots show it.
struct JosekiPaneView : ::testing::Test {
  TSequence node;
  TJosekiComment pane;
  TJosekiCommentView view{pane};
  void SetUp() override {
    node.Kind = skNetNode;
    node.Annotations = {1, 1, 14, 8};  // shicho, tenuki, "Tesuji", "Joseki"
    TSComments list;
    list.push_back(
        Comment(kJapanese, "定石：三々入りの後、白は ハネ で応じるのが普通です。", 1, 12));
    list.push_back(Comment(kRussian, "Джосеки: вторжение в 3-3, белые отвечают ханэ.", 1, 0));
    list.push_back(
        Comment(kEnglish, "The standard answer to the 3-3 invasion; black lives small.", 2, 7));
    ASSERT_TRUE(BuildComments(list, node.CommentSet));
    FreeComments(list);
    TStringSet kido, dict;
    kido.SetText(kJapanese, FromUtf8(kJapanese, "基本定石事典"));
    dict.SetText(kEnglish, "Dictionary of Basic Joseki");
    // Source 1 is the Japanese title and source 2 the English one; the second comment, page 0,
    // shows no page, and the third shows ", 7".
    pane.Sources.push_back(kido);
    pane.Sources.push_back(dict);
    pane.SetEditable(true);
    view.resize(380, 420);
    pane.SetNode(&node);
    view.show();
    QApplication::processEvents();
  }
  void TearDown() override { pane.SetNode(nullptr); }

  QComboBox* MoveList() { return view.findChild<QComboBox*>("cmbAnnotationMove"); }
  // Opens the context menu over the first line; the menu's items are then found by name.
  QAction* MenuItem(const char* name) {
    view.List()->setCurrentRow(0);
    // Emits the signal directly instead of a right click, then closes the menu; its actions are
    // still found by object name.
    emit view.List()->customContextMenuRequested(QPoint(4, 4));
    auto* item = view.findChild<QAction*>(name);
    if (auto* menu = view.findChild<QMenu*>("pmnComment")) menu->close();
    return item;
  }
};

TEST_F(JosekiPaneView, ShowsEveryLineAndBothAnnotations) {
  ASSERT_EQ(view.List()->Count(), 3);
  EXPECT_EQ(view.List()->item(1)->text().toStdString(),
            "Джосеки: вторжение в 3-3, белые отвечают ханэ.\r\nSource: "
            "基本定石事典");
  auto* position = view.findChild<QComboBox*>("cmbAnnotationPosition");
  ASSERT_TRUE(MoveList() && position);
  EXPECT_EQ(MoveList()->currentText(), "Tesuji");
  EXPECT_EQ(position->currentText(), "Joseki");
  // Each line, comment plus its source line, is more than 16 pixels tall.
  for (int i = 0; i < 3; ++i) EXPECT_GT(view.List()->LineHeight(i), 2 * 8) << i;
  SaveScreenshot(view, "joseki-pane.png");
  view.resize(640, 300);
  QApplication::processEvents();
  SaveScreenshot(view, "joseki-pane-wide.png");
}

TEST_F(JosekiPaneView, UserChangeOfAnAnnotationReachesTheNode) {
  // Down moves the move annotation from index 14 to 15.
  QTest::keyClick(MoveList(), Qt::Key_Down);
  EXPECT_EQ(MoveList()->currentText(), "Very Good Move");
  // The node is flagged at once, but the annotations are written only by Flush.
  EXPECT_NE(node.Flags & sfModified, 0);
  ASSERT_TRUE(pane.Flush());
  EXPECT_EQ(node.Annotations[2], 15);
  EXPECT_EQ(node.Annotations[3], 8);  // the other controls as they were
}

TEST_F(JosekiPaneView, ReadOnlyPanePutsAnAnnotationChangeBack) {
  // While read-only the combo snaps back to its value and the check box keeps the node's state, so
  // the node is never flagged.
  pane.SetEditable(false);
  QTest::keyClick(MoveList(), Qt::Key_Down);
  EXPECT_EQ(MoveList()->currentText(), "Tesuji");
  auto* shicho = view.findChild<QCheckBox*>("cbShichoDepends");
  QTest::mouseClick(shicho, Qt::LeftButton, {}, QPoint(6, shicho->height() / 2));
  EXPECT_TRUE(shicho->isChecked());
  EXPECT_EQ(node.Flags & sfModified, 0);
}

TEST_F(JosekiPaneView, LanguageFileRelabelsThePaneAndChangesNoAnnotation) {
  EnglishAgain english;
  Strings().LoadLanguageText(FromUtf8(kRussian,
                                      "[Language]\r\n\"ID\" = \"1049\"\r\n"
                                      "[Label]\r\n\"Annotation Move\" = \"Аннотация хода:\"\r\n"
                                      "[Check Box]\r\n\"Shicho Depends\" = \"Зависит от сичо\"\r\n"
                                      "[Combo Box]\r\n\"Annotation Move\" = \"Нет\\nПлохой\"\r\n"
                                      "[Output]\r\n\"Edit Comment\" = \"Правка\"\r\n"
                                      "\"Source\" = \"Источник\"\r\n"));
  ApplyLanguageToAllWindows();
  EXPECT_EQ(view.findChild<QLabel*>("lbAnnotationMove")->text(), "Аннотация хода:");
  EXPECT_EQ(view.findChild<QCheckBox*>("cbShichoDepends")->text(), "Зависит от сичо");
  // Two lines replace the move list's items; the node's index 14 has no item now, and nothing
  // was taken from the relabelled list.
  EXPECT_EQ(MoveList()->itemText(1), "Плохой");
  EXPECT_EQ(MoveList()->currentIndex(), -1);
  EXPECT_EQ(node.Flags & sfModified, 0);
  EXPECT_EQ(pane.Annotation.Controls.MoveIndex, 14);
  // The menu's actions take their labels from the loaded text as well.
  QAction* edit = MenuItem("pmniEditComment");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "Правка");
  // The "Source" prefix is baked into each line, so lines are rebuilt only when asked.
  pane.RelabelLines();
  EXPECT_EQ(view.List()->item(2)->text(),
            "The standard answer to the 3-3 invasion; black lives small.\r\nИсточник: "
            "Dictionary of Basic Joseki, 7");
  QApplication::processEvents();  // the frame lays the longer label out again
  auto* label = view.findChild<QLabel*>("lbAnnotationMove");
  EXPECT_GE(label->width(), label->sizeHint().width());
  SaveScreenshot(view, "joseki-pane-russian.png");
  // A pane built after the load labels itself.
  TJosekiComment other;
  // A view created after the load reads the current strings at construction; an entry the file
  // lacks stays English.
  TJosekiCommentView later(other);
  EXPECT_EQ(later.findChild<QLabel*>("lbAnnotationMove")->text(), "Аннотация хода:");
  EXPECT_EQ(later.findChild<QLabel*>("lbAnnotationPosition")->text(),
            "Annotation \nfor position :");
}

TEST_F(JosekiPaneView, DeleteAsksTheInterfaceQuestionAndCancelKeeps) {
  QString asked;
  // Queues the handler before the trigger, because the message box runs its own modal loop and the
  // test gets control back only through the handler.
  auto answer = [&asked](QMessageBox::StandardButton button) {
    OnNextModal<QMessageBox>([&asked, button](QMessageBox* box) {
      asked = box->text();
      box->button(button)->click();
    });
  };
  QAction* del = MenuItem("pmniDeleteComment");
  ASSERT_TRUE(del != nullptr && del->isEnabled());
  answer(QMessageBox::Cancel);
  del->trigger();
  EXPECT_EQ(asked, "Delete comment?");
  EXPECT_EQ(view.List()->Count(), 3);
  answer(QMessageBox::Ok);
  MenuItem("pmniDeleteComment")->trigger();
  EXPECT_EQ(view.List()->Count(), 2);
  EXPECT_NE(node.Flags & sfModified, 0);
}

TEST_F(JosekiPaneView, TooLongEditShowsTheInterfaceMessageAndStoresNothing) {
  QString message;
  OnNextModal<TEditCommentDialog>([&message](TEditCommentDialog* dialog) {
    dialog->findChild<QPlainTextEdit*>("mmComment")->setPlainText(QString(70000, 'x'));
    // Installed inside the editor's handler, before its OK press, because that press opens the
    // message box modally.
    OnNextModal<QMessageBox>([&message](QMessageBox* box) {
      message = box->text();
      box->accept();
    });
    dialog->findChild<QPushButton*>("btnOK")->click();
  });
  MenuItem("pmniEditComment")->trigger();
  EXPECT_EQ(message, OutputText(outCommentTooLong));
  EXPECT_EQ(node.Flags & sfModified, 0);
  // The first line still begins with its original text, so the 70000 characters were not stored.
  EXPECT_EQ(view.List()->item(0)->text().left(3), "定石：");
}

// Bytes that Shift_JIS cannot read are shown as replacement characters; closing the editor
// without touching that text, or after editing another language, stores them as they were.
TEST_F(JosekiPaneView, UnreadableBytesSurviveTheEditor) {
  const std::string unreadable = std::string("\x92\xe8\x90\xce", 4) + "\x81";
  ASSERT_NE(ToUtf8(kJapanese, unreadable).find("\xEF\xBF\xBD"), std::string::npos);
  TSComments list;
  list.push_back(TSComment{std::make_unique<TStringSet>(), 1, 3});
  list[0].Texts->SetText(kJapanese, unreadable);
  pane.SetNode(nullptr);
  ASSERT_TRUE(BuildComments(list, node.CommentSet));
  FreeComments(list);
  pane.SetNode(&node);
  ASSERT_EQ(view.List()->Count(), 1);
  EXPECT_TRUE(view.List()->item(0)->text().contains(QChar(0xFFFD)));

  // The first edit presses OK untouched; the unreadable Japanese text must not be rewritten from
  // its replacement characters.
  OnNextModal<TEditCommentDialog>(
      [](TEditCommentDialog* d) { d->findChild<QPushButton*>("btnOK")->click(); });
  MenuItem("pmniEditComment")->trigger();
  OnNextModal<TEditCommentDialog>([](TEditCommentDialog* d) {
    auto* language = d->findChild<QComboBox*>("cmbLanguage");
    language->setCurrentIndex(4);
    // setCurrentIndex alone does not emit activated, so the signal is raised by hand as a user's
    // choice would.
    emit language->activated(4);  // Russian
    d->findChild<QPlainTextEdit*>("mmComment")->setPlainText("Джосеки");
    d->findChild<QPushButton*>("btnOK")->click();
  });
  MenuItem("pmniEditComment")->trigger();
  ASSERT_TRUE(pane.Flush());
  TSComments back;
  ParseComments(node.CommentSet.get(), back);
  ASSERT_EQ(back.size(), 1u);
  // The Japanese bytes come back exactly as stored next to the new Russian text, and the source is
  // unchanged.
  EXPECT_EQ(back[0].Texts->GetText(kJapanese), unreadable);
  EXPECT_EQ(back[0].Texts->GetText(kRussian), FromUtf8(kRussian, "Джосеки"));
  EXPECT_EQ(back[0].Source, 1);
  FreeComments(back);
}

TEST(JosekiCommentViewLife, LogicOutlivesItsView) {
  TSequence node;
  node.Kind = skNetNode;
  TJosekiComment pane;
  {
    TJosekiCommentView view(pane);
    pane.SetNode(&node);
  }
  // The view is already destroyed, so detaching must not reach it.
  pane.SetNode(nullptr);  // no host left to tell
  SUCCEED();
}

TEST(LangListBoxView, LongLineStopsAt255Pixels) {
  TLangListBox box;
  box.resize(200, 300);
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line\r\n";
  box.AddLine(std::string("one"), kEnglish, 0);
  box.AddLine(text, kEnglish, 0);
  EXPECT_LT(box.LineHeight(0), 40);
  // Thirty lines would be far taller, and the height stops at 255 pixels, while a single line
  // stays under 40.
  EXPECT_EQ(box.LineHeight(1), 255);
}

}  // namespace
}  // namespace kessaro
