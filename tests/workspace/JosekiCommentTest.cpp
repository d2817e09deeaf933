/*
 * Tests the joseki comment pane against a recording host. The pane turns a node's stored comments
 * into lines with their source and page, shows a user move at the same point instead of the node,
 * and confirms, refuses or flushes deletes, edits, additions and annotation changes into the
 * node's comment set. Temporary position bases check that comment sources load with gaps, are
 * written only when added or changed, and that a damaged record is not stored again as sound. A
 * final test saves a three-script comment with a new source through a net window and reads it back
 * after the base is reopened.
 */
#include "workspace/JosekiComment.h"

#include <gtest/gtest.h>

#include <functional>

#include "bases/PositionBase.h"
#include "storage/Errors.h"
#include "support/ByteFixtures.h"
#include "workspace/NetWindowFixture.h"

namespace kessaro {
namespace {

const char* const kJaText = "\x92\xe8\x90\xce";              // "joseki" in Shift_JIS
const char* const kRuText = "\xc4\xe7\xee\xf1\xe5\xea\xe8";  // in Windows-1251

// Records every delete question and message. ConfirmDelete returns the settable answer, and
// without an editor RunCommentEditor returns false, so the pane gets no accepted edit.
struct RecordingHost : TJosekiCommentHost {
  bool answer = true;
  std::vector<std::string> questions, messages;
  std::function<bool(TEditComment&)> editor;
  bool ConfirmDelete(const std::string& q) override {
    questions.push_back(q);
    return answer;
  }
  bool RunCommentEditor(TEditComment& e) override { return editor ? editor(e) : false; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

// Builds one comment with a fresh string set holding a text per given language. Source and page
// are kept as given: the tests below show source 0 or a number past the sources list as Unknown,
// and page 0 as no page.
TSComment Comment(std::initializer_list<std::pair<TLanguage, const char*>> texts, int source,
                  int page) {
  TSComment c;
  c.Texts = std::make_unique<TStringSet>();
  for (auto& [language, text] : texts) c.Texts->SetText(language, text);
  c.Source = source;
  c.Page = page;
  return c;
}

// BuildComments encodes the list into the node's comment set, and the list's texts are then
// released by FreeComments. An ASSERT in a helper returns only from the helper, not from the test.
void SetComments(TSequence& node, TSComments list) {
  ASSERT_TRUE(BuildComments(list, node.CommentSet));
  FreeComments(list);
}

TStringSet English(const char* text) {
  TStringSet s;
  s.SetText(kEnglish, text);
  return s;
}

// Members are destroyed in reverse order, so the node goes before the pane; TearDown detaches the
// pane while the node is still alive.
struct PaneFixture : ::testing::Test {
  RecordingHost host;
  TJosekiComment pane{&host};
  TSequence node;
  void SetUp() override {
    node.Kind = skNetNode;
    node.Point = MakeMove(3, 3);
    // The lines below expect this entry to appear as source 1.
    pane.Sources.push_back(English("Kido"));
    pane.SetEditable(true);
  }
  void TearDown() override { pane.SetNode(nullptr); }
};

// Each line is the text, CRLF, then "Source: " with the name and ", page" when the page is not 0.
// The empty-text comment at index 3 gets no line, so ListMap maps the four lines to comment
// indices 0, 1, 2 and 4.
TEST_F(PaneFixture, LinesCarryTheirSourceLine) {
  TSComments list;
  list.push_back(Comment({{kEnglish, "hane first"}}, 1, 12));
  list.push_back(Comment({{kEnglish, "no page"}}, 1, 0));
  list.push_back(Comment({{kRussian, kRuText}}, 9, 3));  // a source beyond the list
  list.push_back(Comment({{kEnglish, ""}}, 1, 5));       // no text: no line
  list.push_back(Comment({{kJapanese, kJaText}}, 0, 0));
  SetComments(node, std::move(list));
  pane.SetNode(&node);
  ASSERT_EQ(pane.LineCount(), 4);
  EXPECT_EQ(pane.Lines[0].Text, "hane first\r\nSource: Kido, 12");
  EXPECT_EQ(pane.Lines[1].Text, "no page\r\nSource: Kido");
  EXPECT_EQ(pane.Lines[2].Text, std::string(kRuText) + "\r\nSource: Unknown, 3");
  EXPECT_EQ(pane.Lines[2].Language, kRussian);
  EXPECT_EQ(pane.Lines[3].Language, kJapanese);
  EXPECT_EQ(pane.ListMap, (std::vector<std::int32_t>{0, 1, 2, 4}));
}

// The pane shows the sibling user move at the same point instead of the net node. Its annotation
// bytes {1, 0, 11, 8} become the controls {true, false, 11, 8}.
TEST_F(PaneFixture, UserMoveAtTheSamePointIsShownInstead) {
  TSequence user;
  user.Kind = skUserMove;
  user.Point = node.Point;
  user.Annotations = {1, 0, 11, 8};
  node.NextSibling = &user;
  pane.SetNode(&node);
  EXPECT_EQ(pane.Node(), &user);
  EXPECT_EQ(pane.Annotation.Controls, (TAnnotationControls{true, false, 11, 8}));
  // Unlinked so that the fixture's node no longer points at the local user move once it goes out
  // of scope.
  node.NextSibling = nullptr;
}

TEST_F(PaneFixture, DeleteAsksAndCancelKeeps) {
  TSComments list;
  list.push_back(Comment({{kEnglish, "one"}}, 1, 0));
  list.push_back(Comment({{kEnglish, "two"}}, 0, 0));
  SetComments(node, std::move(list));
  pane.SetNode(&node);
  host.answer = false;
  pane.DeleteComment(0);
  EXPECT_EQ(host.questions, std::vector<std::string>{"Delete comment?"});
  EXPECT_EQ(pane.LineCount(), 2);
  EXPECT_EQ(node.Flags & sfModified, 0);
  host.answer = true;
  pane.DeleteComment(0);
  ASSERT_EQ(pane.LineCount(), 1);
  EXPECT_EQ(pane.Lines[0].Text, "two\r\nSource: Unknown");
  EXPECT_EQ(pane.ListMap, std::vector<std::int32_t>{0});
  EXPECT_NE(node.Flags & sfModified, 0);
}

// Text of blanks counts as empty. The comment stays in Comments with its source 1 and page 4, but
// it no longer gets a line.
TEST_F(PaneFixture, EmptiedCommentKeepsItsSourceButLosesItsLine) {
  TSComments list;
  list.push_back(Comment({{kEnglish, "text"}}, 1, 4));
  SetComments(node, std::move(list));
  pane.SetNode(&node);
  host.editor = [](TEditComment& e) {
    EXPECT_EQ(e.Language(), kEnglish);
    EXPECT_EQ(e.MemoText(), "text");
    e.SetMemoText("  ");
    return true;
  };
  pane.EditComment(0);
  EXPECT_EQ(pane.LineCount(), 0);
  ASSERT_EQ(pane.Comments.size(), 1u);
  EXPECT_EQ(pane.Comments[0].Source, 1);
  EXPECT_EQ(pane.Comments[0].Page, 4);
}

// In read-only mode the controls refuse the change and are reset to the stored move index 3, and
// an editor that returns true still adds nothing.
TEST_F(PaneFixture, ReadOnlyPaneChangesNothing) {
  SetComments(node, {});
  node.Annotations = {0, 1, 3, 2};
  pane.SetEditable(false);
  pane.SetNode(&node);
  EXPECT_FALSE(pane.AddEnabled());
  EXPECT_FALSE(pane.DeleteEnabled(0));
  TAnnotationControls changed = pane.Annotation.Controls;
  changed.MoveIndex = 5;
  EXPECT_FALSE(pane.Annotation.ControlsChanged(changed));
  EXPECT_EQ(pane.Annotation.Controls.MoveIndex, 3);  // put back
  host.editor = [](TEditComment& e) {
    e.SetMemoText("added");
    return true;
  };
  pane.AddComment();
  EXPECT_TRUE(pane.Comments.empty());
  EXPECT_EQ(node.Flags & sfModified, 0);
}

// Flush writes the controls as the annotation bytes {1, 1, 11, 12} and encodes the added comment.
// Once the last comment is deleted, a second flush leaves the node with no comment set at all.
TEST_F(PaneFixture, FlushWritesCommentsAndAnnotationsAndFreesAnEmptySet) {
  SetComments(node, {});
  pane.SetNode(&node);
  TAnnotationControls c{true, true, 11, 12};
  ASSERT_TRUE(pane.Annotation.ControlsChanged(c));
  host.editor = [](TEditComment& e) {
    e.SetMemoText("new");
    e.SourceChosen(1);
    e.SetPage(7);
    return true;
  };
  pane.AddComment();
  ASSERT_EQ(pane.LineCount(), 1);
  EXPECT_EQ(pane.Lines[0].Text, "new\r\nSource: Kido, 7");
  ASSERT_TRUE(pane.Flush());
  EXPECT_EQ(node.Annotations, (std::array<std::uint8_t, 4>{1, 1, 11, 12}));
  TSComments back;
  ParseComments(node.CommentSet.get(), back);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Texts->GetText(kEnglish), "new");
  EXPECT_EQ(back[0].Source, 1);
  FreeComments(back);

  host.answer = true;
  pane.DeleteComment(0);
  ASSERT_TRUE(pane.Flush());
  EXPECT_EQ(node.CommentSet, nullptr);
}

// The node starts with no comment set. Switching to another node writes the pending addition into
// it first, as the parse below shows.
TEST_F(PaneFixture, SwitchingNodeFlushesTheEditFirst) {
  TSequence other;
  other.Point = MakeMove(5, 5);
  pane.SetNode(&node);
  host.editor = [](TEditComment& e) {
    e.SetMemoText("kept");
    return true;
  };
  pane.AddComment();
  pane.SetNode(&other);
  TSComments back;
  ParseComments(node.CommentSet.get(), back);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Texts->GetText(kEnglish), "kept");
  FreeComments(back);
}

// One text of 70000 characters is refused with one message, and the old line and the node's flags
// stay as they were.
TEST_F(PaneFixture, TooLongEditIsRefusedWithAMessage) {
  TSComments list;
  list.push_back(Comment({{kEnglish, "short"}}, 0, 0));
  SetComments(node, std::move(list));
  pane.SetNode(&node);
  host.editor = [](TEditComment& e) {
    e.SetMemoText(std::string(70000, 'x'));
    return true;
  };
  pane.EditComment(0);
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(pane.Lines[0].Text, "short\r\nSource: Unknown");
  EXPECT_EQ(node.Flags & sfModified, 0);
}

// Each text fits, but the node's English texts together would not: the edit is refused whole,
// so that no flush can fail on it later and drop it.
TEST_F(PaneFixture, EditsOverflowingTheNodesCommentSetAreRefused) {
  // Editing comment 0 to 40000 characters fits alone and is accepted without a message. Adding
  // another 40000-character text, or editing comment 1 to one, would overflow the set and is
  // refused.
  TSComments list;
  list.push_back(Comment({{kEnglish, "short"}}, 0, 0));
  list.push_back(Comment({{kEnglish, "other"}}, 0, 0));
  SetComments(node, std::move(list));
  pane.SetNode(&node);
  host.editor = [](TEditComment& e) {
    e.SetMemoText(std::string(40000, 'x'));
    return true;
  };
  pane.EditComment(0);
  ASSERT_TRUE(host.messages.empty());
  pane.AddComment();
  EXPECT_EQ(host.messages.size(), 1u);
  pane.EditComment(1);
  EXPECT_EQ(host.messages.size(), 2u);
  ASSERT_EQ(pane.LineCount(), 2);
  EXPECT_EQ(pane.Lines[1].Text, "other\r\nSource: Unknown");
  ASSERT_TRUE(pane.Flush());
  TSComments back;
  ParseComments(node.CommentSet.get(), back);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].Texts->GetText(kEnglish).size(), 40000u);
  EXPECT_EQ(back[1].Texts->GetText(kEnglish), "other");
  FreeComments(back);
}

// A stored comment written without quotes fills its language's whole entry; quoted again it
// would not fit. The pane shows it, refuses to add to it, and an annotation edit it cannot
// flush stays in the pane through a reload instead of being replaced by the node's state.
TEST_F(PaneFixture, EditTheNodeCannotTakeStaysInThePane) {
  node.CommentSet = std::make_unique<TStringSet>();
  // Three prefix characters plus kMaxTextLength - 3 filler characters make exactly kMaxTextLength.
  node.CommentSet->SetText(kEnglish, "#1@" + std::string(TStringSet::kMaxTextLength - 3, 'x'));
  const TStringSet stored = *node.CommentSet;
  pane.SetNode(&node);
  ASSERT_EQ(pane.LineCount(), 1);
  host.editor = [](TEditComment& e) {
    e.SetMemoText("more");
    return true;
  };
  pane.AddComment();
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(pane.LineCount(), 1);

  const TAnnotationControls edited{false, true, 2, 0};
  ASSERT_TRUE(pane.Annotation.ControlsChanged(edited));
  // The changed annotation cannot be flushed with this comment, so Flush fails and Reload keeps
  // the edited controls rather than the node's state.
  EXPECT_FALSE(pane.Flush());
  pane.Reload();
  EXPECT_EQ(pane.Annotation.Controls, edited);
  EXPECT_EQ(pane.LineCount(), 1);
  EXPECT_EQ(*node.CommentSet, stored) << "nothing damaged is written back";
  node.Flags = 0;
}

// Comments changed elsewhere are shown by a reload, together with the pane's pending edit.
TEST_F(PaneFixture, ReloadShowsTheNodeWithThePendingEdit) {
  TSComments list;
  list.push_back(Comment({{kEnglish, "before"}}, 0, 0));
  SetComments(node, std::move(list));
  pane.SetNode(&node);
  TSComments elsewhere;
  elsewhere.push_back(Comment({{kEnglish, "changed elsewhere"}}, 1, 0));
  // The node's comments are replaced behind the pane, which still shows "before" until Reload.
  SetComments(node, std::move(elsewhere));
  pane.Reload();
  ASSERT_EQ(pane.LineCount(), 1);
  EXPECT_EQ(pane.Lines[0].Text, "changed elsewhere\r\nSource: Kido");

  host.editor = [](TEditComment& e) {
    e.SetMemoText("mine");
    return true;
  };
  pane.AddComment();
  // Reload writes the pending addition into the node before reading it, so the parsed set holds
  // both comments.
  pane.Reload();
  ASSERT_EQ(pane.LineCount(), 2);
  EXPECT_EQ(pane.Lines[1].Text, "mine\r\nSource: Unknown");
  TSComments back;
  ParseComments(node.CommentSet.get(), back);
  EXPECT_EQ(back.size(), 2u);
  FreeComments(back);
}

// A position base made writable in its constructor, so the tests can write source records.
class WritableBase : public TPositionBase {
 public:
  WritableBase() { SetReadOnly(false); }
};

std::string FreshBase(const std::string& name) {
  for (const char* ext : {".pos", ".str", ".sid", ".sbk", ".ltr", ".lid", ".lbk"})
    test::TempPath(name + ext);
  return test::TempPath(name);
}

// Records 1 and 3 load as a sources list of size 4, indexed by record number, with slot 2 empty.
// Saving keeps the gap, keeps 3 and stores the edit of 1.
TEST(JosekiCommentBase, SourceGapSurvivesLoadAndSave) {
  const std::string name = FreshBase("Gap");
  WritableBase base;
  ASSERT_TRUE(base.Open(name));
  TStringSet first = English("First"), third = English("Third");
  base.LetterBase().Write(1, &first);
  base.LetterBase().Write(3, &third);  // 2 is a gap
  TJosekiComment pane;
  pane.LoadSources(&base);
  ASSERT_EQ(pane.Sources.size(), 4u);
  EXPECT_TRUE(pane.Sources[2].Empty());
  EXPECT_EQ(pane.Sources[3].GetText(kEnglish), "Third");
  pane.Sources[1].SetText(kEnglish, "First edited");
  pane.SaveSources(&base);
  ASSERT_TRUE(base.Reopen());
  TStringSet read;
  base.LetterBase().Read(3, read);
  EXPECT_EQ(read.GetText(kEnglish), "Third");
  base.LetterBase().Read(1, read);
  EXPECT_EQ(read.GetText(kEnglish), "First edited");
  base.LetterBase().Read(2, read);
  EXPECT_TRUE(read.Empty());
}

// A source record whose text was damaged on disk is shown as read (the string base reports the
// damage), and saving the sources does not store it again as a sound record.
TEST(JosekiCommentBase, DamagedSourceRecordIsShownButNotWrittenBack) {
  const std::string name = FreshBase("Damaged");
  {
    WritableBase base;
    ASSERT_TRUE(base.Open(name));
    TStringSet first = English("FirstSource"), second = English("SecondSource");
    base.LetterBase().Write(1, &first);
    base.LetterBase().Write(2, &second);
  }
  const std::string letters = name + ".ltr";
  test::TBytes bytes = test::ReadFileBytes(letters);
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t at = text.find("FirstSource");
  ASSERT_NE(at, std::string::npos);
  // The flip turns the leading 'F' into 'f', which is why the line below reads "firstSource".
  test::FlipByte(letters, at, 0x20);

  RecordingHost host;
  TSequence node;
  node.Kind = skNetNode;
  TSComments list;
  list.push_back(Comment({{kEnglish, "hane"}}, 1, 4));
  list.push_back(Comment({{kEnglish, "cut"}}, 2, 0));
  SetComments(node, std::move(list));
  {
    WritableBase base;
    ASSERT_TRUE(base.Open(name + ".pos"));
    TJosekiComment pane(&host);
    pane.LoadSources(&base);
    // Records 1 and 2 give three slots. The damaged text is still shown, and the letter base
    // reports ErrCorrupt for it.
    ASSERT_EQ(pane.Sources.size(), 3u);
    pane.SetNode(&node);
    ASSERT_EQ(pane.LineCount(), 2);
    EXPECT_EQ(pane.Lines[0].Text, "hane\r\nSource: firstSource, 4");
    EXPECT_EQ(pane.Lines[1].Text, "cut\r\nSource: SecondSource");
    EXPECT_NE(base.LetterBase().TakeErrors() & ErrCorrupt, 0u);
    pane.SaveSources(&base);
    pane.SetNode(nullptr);
  }
  // Still damaged: read again, the record is still reported.
  WritableBase base;
  ASSERT_TRUE(base.Open(name + ".pos"));
  TStringSet read;
  base.LetterBase().Read(1, read);
  EXPECT_NE(base.LetterBase().TakeErrors() & ErrCorrupt, 0u);
}

TEST(JosekiCommentBase, OnlyAddedAndChangedSourcesAreWritten) {
  const std::string name = FreshBase("Changed");
  WritableBase base;
  ASSERT_TRUE(base.Open(name));
  TStringSet first = English("First"), second = English("Second");
  base.LetterBase().Write(1, &first);
  base.LetterBase().Write(2, &second);
  TJosekiComment pane;
  pane.LoadSources(&base);
  // What is stored changes behind the pane's back; an unchanged source does not overwrite it.
  TStringSet other = English("Other");
  base.LetterBase().Write(1, &other);
  pane.Sources[2].SetText(kEnglish, "Second edited");
  pane.Sources.push_back(English("Third"));
  pane.SaveSources(&base);
  TStringSet read;
  base.LetterBase().Read(1, read);
  EXPECT_EQ(read.GetText(kEnglish), "Other");
  base.LetterBase().Read(2, read);
  EXPECT_EQ(read.GetText(kEnglish), "Second edited");
  base.LetterBase().Read(3, read);
  EXPECT_EQ(read.GetText(kEnglish), "Third");
}

// A comment in three scripts with a new source, added in the pane on a net window's node and
// saved by the window as it steps away; with the position base closed and opened again, a new
// window's node shows it whole.
TEST(JosekiCommentWindow, ThreeScriptsAndANewSourceSavedByTheNetWindowComeBack) {
  test::TNetWindowFixture files;
  ASSERT_TRUE(files.Build("joseki-comment-window", test::TranspositionNet(), {}));
  const TBoardPoint dc = MakeBoardPoint(3, 2);
  RecordingHost host;
  {
    test::TRecordingBoardHost boardHost;
    auto form = files.Open(boardHost);
    TJosekiComment pane(&host);
    pane.LoadSources(&files.Base);
    pane.SetEditable(true);
    // What the workspace does before the window saves a node whose comments changed.
    form->OnCommentChanged = [&pane](TBoardForm&, TSequence* node) {
      if (pane.Node() == node) {
        EXPECT_TRUE(pane.Flush());
      }
    };
    ASSERT_EQ(form->PlayMove(dc), 1);
    pane.SetNode(form->Current());
    host.editor = [](TEditComment& e) {
      // AddSource runs this string editor to name the new source, which becomes source 1 after the
      // existing entry.
      e.RunEditor = [](TStringSetLangEdit& s) {
        s.SetMemoText("Kido 1975");
        return true;
      };
      e.AddSource();
      e.SetLanguage(kJapanese);
      e.SetMemoText(kJaText);
      e.SetLanguage(kRussian);
      e.SetMemoText(kRuText);
      e.SetLanguage(kEnglish);
      e.SetMemoText("Joseki");
      e.SetPage(12);
      return true;
    };
    pane.AddComment();
    ASSERT_EQ(pane.LineCount(), 1);
    // Stepping back is where the window saves the changed node, calling OnCommentChanged on the
    // way.
    form->Back(1);
    pane.SetNode(form->Current());
    pane.SaveSources(&files.Base);
  }
  files.Base.Close();
  ASSERT_TRUE(files.Base.Open(files.Folder + "/Data"));

  test::TRecordingBoardHost boardHost;
  auto form = files.Open(boardHost);
  ASSERT_EQ(form->PlayMove(dc), 1);
  TJosekiComment pane(&host);
  pane.LoadSources(&files.Base);
  pane.SetNode(form->Current());
  ASSERT_EQ(pane.Comments.size(), 1u);
  const TSComment& c = pane.Comments[0];
  ASSERT_NE(c.Texts, nullptr);
  // The languages come back in the order they were set, and the new source is reloaded as
  // Sources[1].
  EXPECT_EQ(c.Texts->GetLanguages(), (TIDs{kJapanese, kRussian, kEnglish}));
  EXPECT_EQ(c.Texts->GetText(kJapanese), kJaText);
  EXPECT_EQ(c.Texts->GetText(kRussian), kRuText);
  EXPECT_EQ(c.Texts->GetText(kEnglish), "Joseki");
  EXPECT_EQ(c.Source, 1);
  EXPECT_EQ(c.Page, 12);
  ASSERT_EQ(pane.Sources.size(), 2u);
  EXPECT_EQ(pane.Sources[1].GetText(kEnglish), "Kido 1975");
  ASSERT_EQ(pane.LineCount(), 1);
  EXPECT_EQ(pane.Lines[0].Text, "Joseki\r\nSource: Kido 1975, 12");
  pane.SetNode(nullptr);
}

}  // namespace
}  // namespace kessaro
