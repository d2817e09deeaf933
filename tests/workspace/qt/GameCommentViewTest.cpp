/*
 * Builds game-root nodes around one game record and checks how the game comment pane and its
 * options frame show them on screen. The pane fixture fills the record with one game per script,
 * hands the node to the logic through SetNode and reads the result back from the view's widgets,
 * which are found by object name. Each check compares the widgets with the logic's own state
 * (Lines, MemoHeight, GetOrder) rather than with fixed text where it can. Screenshots are saved
 * for a person to look at, and the language test resets the process-wide strings at its end.
 */
#include "workspace/qt/GameCommentView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "lists/qt/LangListView.h"
#include "platform/CodePage.h"
#include "records/GameFunc.h"
#include "strings/qt/QtLanguage.h"
#include "support/qt/Screenshot.h"

namespace kessaro {
namespace {

using test::SaveScreenshot;

// Converts the UTF-8 literal into that language's own encoding, so each set holds the bytes a
// record in that script would hold.
PStringSet Set(TLanguage language, const std::string& utf8) {
  auto s = std::make_unique<TStringSet>();
  s->SetText(language, FromUtf8(language, utf8));
  return s;
}

// A game whose players are named only in their own script; the other fields are English.
struct Game {
  TLanguage language;
  const char *black, *white, *comment, *shot;
};
const Game kGames[] = {
    {kJapanese, "本因坊秀策", "井上幻庵因碩", "黒の妙手、耳赤の一手。", "game-comment-ja.png"},
    {kKorean, "조훈현", "이창호", "백의 실착으로 흑이 우세하다.", "game-comment-ko.png"},
    {kChinese, "聶衛平", "小林光一", "黑棋在左上角取得實地。", "game-comment-zh.png"},
    {kRussian, "Александр Динерштейн", "Илья Шикшин", "Белые захватили угол.",
     "game-comment-ru.png"},
};

// The view is built over the pane member, so the pane's state and the widgets stay tied for the
// whole test.
struct GamePaneView : ::testing::Test {
  TGameRootData data;
  TSequence root;
  TGameComment pane;
  TGameCommentView view{pane};
  void SetUp() override { Fill(kGames[0]); }
  // Detaches the node and clears root.Data, which points at this fixture's own data member, so
  // nothing holds the record once the test ends.
  void TearDown() override {
    pane.SetNode(nullptr);
    root.Data = nullptr;
  }
  // Overwrites every field it sets, so one fixture can show each game in turn; only the two
  // players and the comment take the game's language.
  void Fill(const Game& g) {
    root.Kind = skGameRoot;
    root.Data = &data;
    root.Comment = FromUtf8(g.language, g.comment);
    TGame& game = data.GameRecord;
    game.Info.GameName = Set(kEnglish, "Ear-reddening game");
    game.Info.BlackPlayer = Set(g.language, g.black);
    game.Info.WhitePlayer = Set(g.language, g.white);
    game.Info.Result = Set(kEnglish, "B+2");
    game.Info.Event = Set(kEnglish, "Castle games");
    game.Info.Place = Set(kEnglish, "Edo");
    game.Komi = 0;
    game.BoardSize = 19;
    game.NumberOfMoves = 325;
    game.Date = EncodeDateTime({{1846, 9, 11}, 0, 0, 0, 0});
  }
  TLangListView* List() { return view.findChild<TLangListView*>("ListView"); }
  QPlainTextEdit* Memo() { return view.findChild<QPlainTextEdit*>("LongComment"); }
};

TEST_F(GamePaneView, FieldsInTheirOrderEachInItsOwnScript) {
  view.resize(360, 320);
  view.show();
  for (const Game& g : kGames) {
    Fill(g);
    pane.SetNode(&root);
    QApplication::processEvents();
    // The list has exactly one row per logic line, so the loop below can pair rows and lines by
    // index.
    ASSERT_EQ(List()->RowCount(), static_cast<int>(pane.Lines.size())) << g.shot;
    for (int i = 0; i < List()->RowCount(); ++i) {
      const TGameCommentLine& line = pane.Lines[static_cast<std::size_t>(i)];
      // Column 1 holds the value and column 0 the field name.
      const TLangListItem* value = List()->Row(i)->Find(1);
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(value->Text, line.Text);
      EXPECT_EQ(value->Language, line.Element == GI_BlackPlayer || line.Element == GI_WhitePlayer
                                     ? g.language
                                     : kEnglish)
          << ElementName(line.Element);
    }
    // Row 1 is the black player, so the fields come in their order rather than alphabetically.
    EXPECT_EQ(List()->Row(1)->Find(0)->Text, ElementName(GI_BlackPlayer));
    EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8(g.comment));
    SaveScreenshot(view, g.shot);
    // Detaching before the next Fill keeps the pane from showing a record whose strings are being
    // replaced.
    pane.SetNode(nullptr);
  }
}

TEST_F(GamePaneView, SameRecordAgainKeepsTheListAndItsSelection) {
  pane.SetNode(&root);
  List()->setCurrentItem(List()->topLevelItem(2));
  TSequence move;
  move.Kind = skGameMove;
  move.Data = &data;
  move.Comment = "Move 117";
  // A move of the same record: the memo takes the move's comment while the list and its selection
  // of row 2 stay.
  pane.SetNode(&move);
  EXPECT_EQ(Memo()->toPlainText(), "Move 117");
  EXPECT_EQ(List()->currentItem(), List()->topLevelItem(2));
  data.GameRecord.Info.Place = Set(kEnglish, "Osaka");
  pane.SetNode(&move);
  // Once a field's text has changed, the same node rebuilds the list, and the selection is gone.
  EXPECT_EQ(List()->currentItem(), nullptr);
  pane.SetNode(nullptr);
  move.Data = nullptr;
}

TEST_F(GamePaneView, CommentHeightIsTheLogicsAndFollowsTheSplitter) {
  // The memo follows the logic's height: it stays at 80 whether the view is 400 or 500 pixels
  // tall.
  pane.MemoHeight = 80;
  view.resize(300, 400);
  view.show();
  QApplication::processEvents();
  EXPECT_EQ(Memo()->height(), 80);
  view.resize(300, 500);
  QApplication::processEvents();
  EXPECT_EQ(Memo()->height(), 80);
  // The user drags the splitter's handle 30 pixels up.
  auto* splitter = view.findChild<QSplitter*>("Splitter1");
  // Handle 1 sits between the splitter's first and second widgets; QSplitter never shows handle 0.
  QWidget* handle = splitter->handle(1);
  const QPoint at = handle->rect().center();
  // Sends synthetic mouse events straight to the handle, with the global position mapped from the
  // handle's own point.
  auto send = [handle](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    QMouseEvent e(type, p, handle->mapToGlobal(p), Qt::LeftButton, buttons, {});
    QApplication::sendEvent(handle, &e);
  };
  send(QEvent::MouseButtonPress, at, Qt::LeftButton);
  send(QEvent::MouseMove, at - QPoint(0, 30), Qt::LeftButton);
  // The release reports no buttons held, as a real release does.
  send(QEvent::MouseButtonRelease, at - QPoint(0, 30), Qt::NoButton);
  // Dragging up 30 pixels grows the memo from 80 to 110, and the new height goes back into the
  // logic.
  EXPECT_EQ(pane.MemoHeight, 110);
  EXPECT_EQ(Memo()->height(), 110);
}

// Control characters, bytes that no code page reads, a very long text and numbers beyond
// their ranges: every field that has text is listed, nothing crashes.
TEST_F(GamePaneView, GarbageFieldsAreShownAsFarAsTheyGo) {
  TGame& game = data.GameRecord;
  game.Info.GameName = std::make_unique<TStringSet>();
  // 14 bytes: two control bytes, "game", a tab, "name", CR, LF and DEL.
  game.Info.GameName->SetText(kEnglish, std::string("\x01\x02game\tname\r\n\x7f", 14));
  game.Info.BlackPlayer = std::make_unique<TStringSet>();
  game.Info.BlackPlayer->SetText(kJapanese, "\x81\x81\x81");
  game.Info.Event = std::make_unique<TStringSet>();
  game.Info.Event->SetText(kEnglish, std::string(60000, 'E'));
  // Komi, handicap, board size, rank and a NaN date lie outside their usual ranges; only the name
  // row and the memo are checked, the rest must merely not crash.
  game.Komi = -32768;
  game.Handicap = -100;
  game.BoardSize = 255;
  game.BlackGameRank = 0xFF;
  game.Date = std::nan("");
  root.Comment = "\x81\x81";
  view.resize(300, 300);
  view.show();
  pane.SetNode(&root);
  QApplication::processEvents();
  ASSERT_GT(List()->RowCount(), 0);
  std::string name;
  for (int i = 0; i < List()->RowCount(); ++i)
    if (List()->Row(i)->Tag == GI_GameName) name = List()->Row(i)->Find(1)->Text;
  // The 11 bytes left show tab, CR and LF dropped while the other control bytes stay.
  EXPECT_EQ(name, std::string("\x01\x02gamename\x7f", 11));
  EXPECT_FALSE(Memo()->toPlainText().isEmpty());
  SaveScreenshot(view, "game-comment-garbage.png");
}

std::vector<QString> Texts(QListWidget* list) {
  std::vector<QString> texts;
  for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text());
  return texts;
}

// The frame starts with three visible fields; every other field is in the hidden list on the left.
struct OptionsView : ::testing::Test {
  TGameCommentOptionsFrame frame;
  TGameCommentOptionsView view{frame};
  QListWidget *src = nullptr, *dst = nullptr;
  void SetUp() override {
    frame.SetOrder({GI_Result, GI_Komi, GI_Date});
    view.Refresh();
    view.resize(520, 360);
    view.show();
    // Waits until the window is active, because the checks below read keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    src = view.findChild<QListWidget*>("SrcList");
    dst = view.findChild<QListWidget*>("DstList");
  }
  QPushButton* Button(const char* name) { return view.findChild<QPushButton*>(name); }
};

TEST_F(OptionsView, MovesThroughTheButtons) {
  SaveScreenshot(view, "game-comment-options.png");
  EXPECT_EQ(Texts(dst), (std::vector<QString>{"Result", "Komi", "Date"}));
  const QString a = src->item(0)->text(), b = src->item(1)->text(), c = src->item(2)->text();
  src->item(0)->setSelected(true);
  src->item(2)->setSelected(true);
  QTest::mouseClick(Button("btnMoveRight"), Qt::LeftButton);
  // The two selected hidden fields are appended to the visible ones in the order c, a.
  EXPECT_EQ(Texts(dst), (std::vector<QString>{"Result", "Komi", "Date", c, a}));
  EXPECT_TRUE(src->hasFocus());
  EXPECT_EQ(src->selectedItems().size(), 1);
  // The field left at the top of the hidden list takes the selection, and focus stays on that
  // list.
  EXPECT_EQ(src->item(0)->text(), b);
  EXPECT_TRUE(src->item(0)->isSelected());

  // Up with two lines selected keeps both selected; the one at the top stays.
  dst->clearSelection();
  dst->item(0)->setSelected(true);
  dst->item(2)->setSelected(true);
  QTest::mouseClick(Button("btnMoveUp"), Qt::LeftButton);
  // Result is already at the top and stays; Date, selected at index 2, moves up past Komi.
  EXPECT_EQ(Texts(dst), (std::vector<QString>{"Result", "Date", "Komi", c, a}));
  EXPECT_TRUE(dst->item(0)->isSelected() && dst->item(1)->isSelected());
  QTest::mouseClick(Button("btnMoveDown"), Qt::LeftButton);
  // Down moves both selected lines: Result and Date each go one place down past Komi.
  EXPECT_EQ(Texts(dst), (std::vector<QString>{"Komi", "Result", "Date", c, a}));

  // "<" with the last line selected: it goes to the end of the hidden fields.
  dst->clearSelection();
  dst->item(4)->setSelected(true);
  QTest::mouseClick(Button("btnMoveLeft"), Qt::LeftButton);
  EXPECT_EQ(src->item(src->count() - 1)->text(), a);
  EXPECT_TRUE(dst->hasFocus());
  // The selection passes to the line above the removed one, now at index 3, with focus on the
  // visible list.
  EXPECT_TRUE(dst->item(3)->isSelected());

  QTest::mouseClick(Button("btnMoveAllLeft"), Qt::LeftButton);
  EXPECT_EQ(dst->count(), 0);
  EXPECT_FALSE(Button("btnMoveLeft")->isEnabled());
  EXPECT_FALSE(Button("btnMoveAllLeft")->isEnabled());
  QTest::mouseClick(Button("btnMoveAllRight"), Qt::LeftButton);
  // Moving all fields right restores exactly the default order, 23 fields.
  EXPECT_EQ(dst->count(), 23);
  EXPECT_EQ(frame.GetOrder(), DefaultInfoOrder());
  QTest::mouseClick(Button("btnMoveAllRight"), Qt::LeftButton);
  // A second press leaves the hidden list empty and disables the single ">" button.
  EXPECT_EQ(src->count(), 0);
  EXPECT_FALSE(Button("btnMoveRight")->isEnabled());
}

TEST_F(OptionsView, LanguageFileRelabelsTheFrameAndItsFields) {
  std::vector<std::string> names;
  for (int e = 0; e < kGameInfoElementCount; ++e)
    names.push_back(ElementName(static_cast<TGameInfoElement>(e)));
  // The English names are registered first, so a language file can translate the field names by
  // their English keys.
  Strings().SetGameInfoFieldNames(names);
  Strings().LoadLanguageText(
      "[Language]\r\n\"ID\" = \"1031\"\r\n"
      "[Button]\r\n\"Move Up\" = \"Hoch\"\r\n"
      "[Label]\r\n\"Visible Game Info Fields\" = \"Sichtbare Felder:\"\r\n"
      "[Game Info Field]\r\n\"Result\" = \"Ergebnis\"\r\n");
  ApplyLanguageToAllWindows();
  EXPECT_EQ(Button("btnMoveUp")->text(), "Hoch");
  EXPECT_EQ(view.findChild<QLabel*>("lbVisibleGameInfoFields")->text(), "Sichtbare Felder:");
  // A label the file does not name keeps its English text.
  EXPECT_EQ(view.findChild<QLabel*>("lbNonvisibleGameInfoFields")->text(),
            "Nonvisible game info fields:");
  // The list items are relabelled only when the view refreshes.
  view.Refresh();
  EXPECT_EQ(dst->item(0)->text(), "Ergebnis");
  // The game comment pane names its fields in the language too.
  TGameRootData data;
  data.GameRecord.Info.Result = Set(kEnglish, "W+R");
  TSequence root;
  root.Kind = skGameRoot;
  root.Data = &data;
  TGameComment pane;
  pane.SetNode(&root);
  const auto result =
      std::find_if(pane.Lines.begin(), pane.Lines.end(),
                   [](const TGameCommentLine& l) { return l.Element == GI_Result; });
  ASSERT_NE(result, pane.Lines.end());
  EXPECT_EQ(result->Name, "Ergebnis");
  root.Data = nullptr;
  // The strings are process-wide, so English and the default names are put back for later tests.
  Strings().LoadLanguageText("");
  Strings().SetGameInfoFieldNames({});
  ApplyLanguageToAllWindows();
}

}  // namespace
}  // namespace kessaro
