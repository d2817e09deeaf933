#pragma once
// The joseki comment pane: the annotations and the multilingual comments (with their sources
// and pages) of the net node shown, one list line per comment with a text. Edits go into the
// pane's own list and reach the node only through Flush, which runs before the node is saved
// and before the pane shows another node, so that no edit is lost.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lists/FontList.h"
#include "records/BoardFormTypes.h"
#include "records/CommentParsing.h"
#include "strings/EditComment.h"
#include "workspace/Annotation.h"
#include "workspace/Pane.h"

namespace kessaro {

class TPositionBase;

// The parts of a list line, each in its own code page: the comment's text, the interface's
// "Source: ", the source name (possibly in another language than the text) and ", page". A
// view converts each part and joins them; the text and the source line are on two lines.
struct TCommentLineParts {
  TLanguage TextLanguage = kNoLanguage;
  std::string Text;
  std::string SourceLabel;  // the interface code page
  TLanguage SourceLanguage = kNoLanguage;
  std::string SourceName;
  std::string SourcePage;  // ASCII; empty for page 0
};

class TJosekiCommentHost : public TPaneHost {
 public:
  // "Delete comment?" with OK and Cancel; true for OK.
  virtual bool ConfirmDelete(const std::string& question) = 0;
  // Runs the comment editor modally; true for OK.
  virtual bool RunCommentEditor(TEditComment& editor) = 0;
  // Shows a message (a refused edit).
  virtual void ShowMessage(const std::string& text) = 0;
  // The list lines or the annotation controls changed.
  virtual void Changed() {}
};

// Highest source number loaded; the letter base's identifiers come from a file.
constexpr std::uint32_t kMaxCommentSources = 0xFFFF;

class TJosekiComment : public TJosekiCommentPane {
 public:
  explicit TJosekiComment(TJosekiCommentHost* host = nullptr);
  ~TJosekiComment() override;
  TJosekiComment(const TJosekiComment&) = delete;
  TJosekiComment& operator=(const TJosekiComment&) = delete;

  void SetHost(TJosekiCommentHost* host) { host_ = host; }
  // Shown or hidden by the workspace; the host shows or hides the view.
  void SetVisible(bool visible) override;
  bool Visible() const override { return visible_; }
  // Flushes pending edits first, so that switching to read-only loses nothing.
  void SetEditable(bool on) override;
  bool Editable() const { return editable_; }
  // Flushes the node shown before it shows another one (or none).
  void SetNode(TSequence* node) override;
  TSequence* Node() const override { return node_; }
  // Writes the annotations and comments into the node when it is marked modified; an empty
  // comment set is freed. False (node untouched) when the comments do not fit the node's set.
  bool Flush() override;
  // Shows the node's comments again after they changed elsewhere; a pending edit is flushed
  // first, so it is part of what is shown. When it cannot be flushed, the pane keeps it.
  void Reload() override;

  // Sources 1 and up from the position base's letter base, by identifier: a missing or empty
  // one stays as an empty item so that every comment keeps naming its own source.
  void LoadSources(TPositionBase* base) override;
  // Writes the sources added or changed since LoadSources under their numbers; a source as it
  // was loaded is not written again, so that a record read damaged is never stored as sound.
  void SaveSources(TPositionBase* base) override;

  // Menu states for the selected line (-1: none).
  bool EditEnabled(int line) const { return line >= 0 && line < LineCount(); }
  bool AddEnabled() const { return editable_; }
  bool DeleteEnabled(int line) const { return editable_ && EditEnabled(line); }
  void EditComment(int line);
  void AddComment();
  void DeleteComment(int line);

  int LineCount() const { return static_cast<int>(Lines.size()); }
  // Builds the lines again with the interface texts in force (after a language file is loaded).
  void RelabelLines();

  TAnnotation Annotation;
  TSComments Comments;
  std::vector<std::int32_t> ListMap;
  std::vector<TLangListBoxItem> Lines;
  std::vector<TCommentLineParts> LineParts;  // one per line
  AStringSet Sources;

 private:
  void MarkModified();
  void RebuildLines();
  // The text's line with the parts of its source line.
  TCommentLineParts LineOf(const TSComment& comment, const TLangText& text) const;
  TEditComment MakeEditor(const TSComment* comment, TLanguage language);
  // Takes the editor's result back into the comment; false when it was refused.
  bool TakeBack(TEditComment& editor, TSComment& comment);
  // Whether the comments still fit the node's comment set (each language's texts together);
  // when not, the refusal is shown.
  bool CommentsFit();
  void NotifyChanged();

  TJosekiCommentHost* host_;
  AStringSet loadedSources_;  // as LoadSources read them, to write only what changed
  bool editable_ = false;
  bool visible_ = false;
  TSequence* node_ = nullptr;
};

}  // namespace kessaro
