#include "strings/EditComment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CodePage.h"

namespace kessaro {
namespace {

TEST(EditCommentTest, MemoIsTrimmedAndBlankRunsCollapseToOne) {
  struct Case {
    const char* memo;
    const char* stored;
  } cases[] = {
      {"  a  b\r\n\r\n", "a b"},
      {"a   b", "a b"},  // three blanks: one, not two
      {"\r\n a \r\n b \r\n", "a \r\n b"},
      {"   \r\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanMemoText(c.memo), c.stored) << c.memo;
}

TEST(EditCommentTest, SwitchingLanguageCommitsAndAnEmptiedLanguageIsRemoved) {
  TEditComment editor;
  editor.SetEditable(true);
  TEditCommentRecord record;
  record.Texts.SetText(kEnglish, "old");
  record.Texts.SetText(kRussian, "\xcf\xf0\xe8");
  editor.SetComment(record);
  editor.SetLanguage(kEnglish);
  EXPECT_EQ(editor.MemoText(), "old");
  EXPECT_EQ(editor.LanguagePosition(), 0);
  editor.SetMemoText("  new  text\r\n");
  ASSERT_TRUE(editor.LanguageChosen(4));  // position 4: Russian
  EXPECT_EQ(editor.Language(), kRussian);
  editor.SetMemoText("");
  editor.LanguageChosen(1);  // Japanese
  TEditCommentRecord out;
  ASSERT_TRUE(editor.GetComment(out));
  EXPECT_EQ(out.Texts.GetText(kEnglish), "new text");
  EXPECT_EQ(out.Texts.GetLanguages(), TIDs{kEnglish});
}

// A language's text as "language=text", the text in UTF-8.
std::string Entry(TLanguage language, const std::string& bytes) {
  return std::to_string(language) + "=" + ToUtf8(language, bytes);
}

std::string Entries(const TStringSet& set) {
  std::string out;
  for (TLanguage language : set.GetLanguages())
    out += (out.empty() ? "" : " ") + Entry(language, set.GetText(language));
  return out;
}

// Choosing a language in the list after typing a new text: the text moves to the chosen
// language (in its code page) when that language has none; a stored text is never overwritten
// or relabelled, and an edit of it stays with its language.
TEST(EditCommentTest, TypedTextMovesToTheChosenLanguage) {
  struct Case {
    const char* what;
    TLanguage shown;
    const char* stored;  // the shown language's text before editing
    const char* typed;   // nullptr: the memo is left as shown
    std::vector<int> chosen;
    const char* memo;   // the memo after the choices, as Entry
    const char* texts;  // what the editor gives back, as Entries
  };
  const std::vector<Case> cases = {
      {"new, Japanese", kEnglish, "", "定石", {1}, "1041=定石", "1049=Дж 1041=定石"},
      {"new, Korean, Japanese", kEnglish, "", "定石", {2, 1}, "1041=定石", "1049=Дж 1041=定石"},
      {"new, Russian with a text", kEnglish, "", "mine", {4}, "1049=Дж", "1049=Дж 1033=mine"},
      {"stored edited, Chinese", kEnglish, "old", "new", {3}, "1028=", "1049=Дж 1033=new"},
      {"stored looked at, Japanese", kEnglish, "old", nullptr, {1}, "1041=", "1049=Дж 1033=old"},
      {"blanks typed, Japanese", kEnglish, "", " \r\n", {1}, "1041=", "1049=Дж"},
      {"new, no language shown", kLanguageMinus1, "", "mine", {}, "65535=mine", "1049=Дж 0=mine"},
  };
  for (const Case& c : cases) {
    TEditComment editor;
    editor.SetEditable(true);
    TEditCommentRecord record;
    record.Texts.SetText(kRussian, FromUtf8(kRussian, "Дж"));
    if (*c.stored != 0) record.Texts.SetText(c.shown, c.stored);
    editor.SetComment(record);
    if (c.shown != kLanguageMinus1) editor.SetLanguage(c.shown);
    // The view hands over the memo in the shown language's code page.
    if (c.typed != nullptr) editor.SetMemoText(FromUtf8(c.shown, c.typed));
    for (int position : c.chosen) ASSERT_TRUE(editor.LanguageChosen(position)) << c.what;
    EXPECT_EQ(Entry(editor.Language(), editor.MemoText()), c.memo) << c.what;
    TEditCommentRecord out;
    ASSERT_TRUE(editor.GetComment(out)) << c.what;
    EXPECT_EQ(Entries(out.Texts), c.texts) << c.what;
  }
}

TEST(EditCommentTest, TypedSourceNameMovesToTheClickedLanguage) {
  TStringSet set;
  set.SetText(kKorean, "K");
  TStringSetLangEdit editor;
  editor.SetStringSet(&set);
  editor.SetMemoText("Kido");
  ASSERT_TRUE(editor.NodeClicked("Japanese"));
  EXPECT_EQ(Entry(editor.Language(), editor.MemoText()), "1041=Kido");
  ASSERT_TRUE(editor.NodeClicked("Korean"));  // a language with a text: the memo is filed
  EXPECT_EQ(editor.MemoText(), "K");
  TStringSet out;
  ASSERT_TRUE(editor.GetStringSet(out));
  EXPECT_EQ(Entries(out), "1042=K 1041=Kido");
}

TEST(EditCommentTest, ReadOnlyEditorStoresNothing) {
  AStringSet sources(1);
  sources[0].SetText(kEnglish, "Unknown");
  TEditComment editor;
  editor.SetSources(&sources);
  TEditCommentRecord record;
  record.Texts.SetText(kEnglish, "kept");
  editor.SetComment(record);
  editor.SetLanguage(kEnglish);
  editor.SetMemoText("changed");
  EXPECT_TRUE(editor.MemoReadOnly());
  editor.LanguageChosen(1);  // Japanese, which has no text: nothing moves either
  EXPECT_EQ(editor.MemoText(), "");
  EXPECT_FALSE(editor.AddSourceEnabled());
  bool opened = false;
  editor.RunEditor = [&](TStringSetLangEdit& e) {
    opened = true;
    EXPECT_TRUE(e.ReadOnly);
    e.SetMemoText("Kido");
    return true;
  };
  editor.AddSource();
  EXPECT_TRUE(opened);
  EXPECT_EQ(sources.size(), 1u);
  TEditCommentRecord out;
  editor.GetComment(out);
  EXPECT_EQ(out.Texts.GetText(kEnglish), "kept");
}

TEST(EditCommentTest, PlusAddsASourceAndEEditsIt) {
  AStringSet sources(1);
  sources[0].SetText(kEnglish, "Unknown");
  TEditComment editor;
  editor.SetEditable(true);
  editor.SetSources(&sources);
  EXPECT_FALSE(editor.EditSourceEnabled());
  std::string typed = "Kido 1970";
  editor.RunEditor = [&](TStringSetLangEdit& e) {
    EXPECT_EQ(e.Caption(), "Edit Source");
    EXPECT_FALSE(e.ReadOnly);
    e.SetMemoText(typed);
    return true;
  };
  editor.AddSource();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(editor.SourceIndex(), 1);
  EXPECT_EQ(editor.SourceItems()[1].Text, "Kido 1970");
  EXPECT_TRUE(editor.EditSourceEnabled());
  typed = "Kido 1971";
  editor.EditSource();
  EXPECT_EQ(sources[1].GetText(kEnglish), "Kido 1971");
  EXPECT_EQ(editor.SourceItems()[1].Text, "Kido 1971");
  // An empty new source is discarded.
  typed = "   ";
  editor.AddSource();
  EXPECT_EQ(sources.size(), 2u);
}

TEST(EditCommentTest, LanguageTreeUnknownEditsLanguageZero) {
  TStringSetLangEdit editor;
  TStringSet set;
  set.SetText(kEnglish, "name");
  editor.SetStringSet(&set);
  EXPECT_EQ(editor.MemoText(), "name");
  EXPECT_EQ(editor.LanguageNames().back(), "Unknown");
  editor.SetMemoText("  name  two ");
  ASSERT_TRUE(editor.NodeClicked("Unknown"));
  EXPECT_EQ(editor.Language(), kNoLanguage);
  EXPECT_EQ(editor.MemoHint(), "Unknown");
  editor.SetMemoText("none");
  TStringSet out;
  ASSERT_TRUE(editor.GetStringSet(out));
  EXPECT_EQ(out.GetText(kEnglish), "name two");
  EXPECT_EQ(out.GetText(kNoLanguage), "none");
}

TEST(EditCommentTest, TooLongTextIsRefusedAndNothingIsStoredHalf) {
  TEditComment editor;
  editor.SetEditable(true);
  TEditCommentRecord record;
  record.Texts.SetText(kEnglish, "short");
  editor.SetComment(record);
  editor.SetLanguage(kEnglish);
  editor.SetMemoText(std::string(70000, 'x'));
  TEditCommentRecord out;
  out.Page = 7;
  EXPECT_FALSE(editor.GetComment(out));
  EXPECT_EQ(out.Page, 7);
  EXPECT_FALSE(editor.SetLanguage(kJapanese));  // the memo keeps the text for the user
  EXPECT_EQ(editor.Language(), kEnglish);
}

}  // namespace
}  // namespace kessaro
