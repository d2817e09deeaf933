/*
 * Keeps the comment pane's working copy of one node's annotation and comments. SetNode picks the
 * node, or its user-move twin, parses its comment set into Comments and builds the list lines;
 * edits then change Comments and flag the node modified. Flush rebuilds the node's set from
 * Comments and writes it with the annotation. It runs before another node is shown, before editing
 * is switched and on Reload. Sources holds the source names, with item 0 as the unknown source,
 * and is read from and written to the position base's letter base.
 */
#include "workspace/JosekiComment.h"

#include "bases/PositionBase.h"
#include "strings/StringsHolder.h"

namespace kessaro {

namespace {

// Item 0 of the sources is drawn like every source name, as a data text: English "Unknown".
TStringSet UnknownSource() {
  TStringSet set;
  set.SetText(kEnglish, "Unknown");
  return set;
}

}  // namespace

TJosekiComment::TJosekiComment(TJosekiCommentHost* host) : host_(host) {
  // A change of the annotation flags the node modified only while the pane is editable, so that
  // Flush then writes it.
  Annotation.OnChange = [this] { MarkModified(); };
  Sources.push_back(UnknownSource());
}

TJosekiComment::~TJosekiComment() {
  FreeComments(Comments);
}

void TJosekiComment::SetVisible(bool visible) {
  visible_ = visible;
  if (host_ != nullptr) host_->ShowPane(visible);
}

void TJosekiComment::SetEditable(bool on) {
  // Flush runs before the flag changes, so edits made while editable reach the node.
  Flush();
  editable_ = on;
  Annotation.SetEditable(on);
}

void TJosekiComment::MarkModified() {
  if (editable_ && node_ != nullptr) node_->Flags |= sfModified;
}

void TJosekiComment::NotifyChanged() {
  if (host_ != nullptr) host_->Changed();
}

void TJosekiComment::SetNode(TSequence* node) {
  if (node == nullptr) {
    Flush();
    node_ = nullptr;
    Annotation.SetValue(0);
    FreeComments(Comments);
    Lines.clear();
    LineParts.clear();
    ListMap.clear();
    NotifyChanged();
    return;
  }
  // The user's own move at the same point, when there is one, carries the comments.
  TSequence* shown = node;
  // Only the node and its later siblings are searched, matched by point and by the black flag.
  for (TSequence* s = node; s != nullptr; s = s->NextSibling) {
    if (s->Kind == skUserMove && s->Point == node->Point &&
        (s->Flags & sfBlack) == (node->Flags & sfBlack)) {
      shown = s;
      break;
    }
  }
  // The same node is not parsed again, which keeps unflushed edits; Reload clears node_ to force a
  // reparse.
  if (shown == node_) return;
  Flush();
  node_ = shown;
  FreeComments(Comments);
  Annotation.SetValue(AnnotationWord(shown->Annotations));
  ParseComments(shown->CommentSet.get(), Comments);
  RebuildLines();
  NotifyChanged();
}

TCommentLineParts TJosekiComment::LineOf(const TSComment& comment, const TLangText& text) const {
  std::size_t index = 0;
  // Source 0, a negative source or one past the end of the list all read as item 0; with three
  // sources, Source 5 gives index 0.
  if (comment.Source > 0 && static_cast<std::size_t>(comment.Source) < Sources.size()) {
    index = static_cast<std::size_t>(comment.Source);
  }
  const TStringSet& source = Sources[index];
  TLangText name{text.Language, source.GetText(text.Language)};
  if (name.Text.empty()) name = source.BestText();
  // A gap in the source numbers has no name: it reads as the unknown source.
  if (name.Text.empty()) name = Sources[0].BestText();
  TCommentLineParts parts;
  parts.TextLanguage = text.Language;
  parts.Text = text.Text;
  parts.SourceLabel = Strings().Output(outSource) + ": ";
  parts.SourceLanguage = name.Language;
  parts.SourceName = name.Text;
  // Page 0 adds nothing; page 12 appends ", 12" after the source name.
  if (comment.Page != 0) parts.SourcePage = ", " + std::to_string(comment.Page);
  return parts;
}

void TJosekiComment::RebuildLines() {
  Lines.clear();
  LineParts.clear();
  ListMap.clear();
  for (std::size_t i = 0; i < Comments.size(); ++i) {
    const TSComment& c = Comments[i];
    // A comment without a non-empty best text gets no line, so ListMap maps lines back to
    // comments: texts at 0 and 2 with a source-only comment at 1 give ListMap [0, 2].
    if (!c.Texts) continue;
    TLangText text = c.Texts->BestText();
    if (text.Text.empty()) continue;
    TCommentLineParts parts = LineOf(c, text);
    Lines.push_back({text.Language, 0,
                     text.Text + "\r\n" + parts.SourceLabel + parts.SourceName + parts.SourcePage});
    LineParts.push_back(std::move(parts));
    ListMap.push_back(static_cast<std::int32_t>(i));
  }
}

void TJosekiComment::RelabelLines() {
  RebuildLines();
  NotifyChanged();
}

bool TJosekiComment::Flush() {
  if (node_ == nullptr || (node_->Flags & sfModified) == 0) return true;
  PStringSet built;
  // The new set starts as a copy of the node's and replaces it only when BuildComments succeeds;
  // on failure the node keeps its set and its annotations.
  if (node_->CommentSet) built = std::make_unique<TStringSet>(*node_->CommentSet);
  if (!BuildComments(Comments, built)) return false;
  node_->Annotations = AnnotationBytes(Annotation.GetValue());
  if (built && built->Empty()) built.reset();
  node_->CommentSet = std::move(built);
  return true;
}

void TJosekiComment::Reload() {
  // An edit that cannot go into the node stays shown rather than being replaced.
  if (node_ == nullptr || !Flush()) return;
  // Clearing node_ first makes SetNode's same-node check fail, so the node is parsed again.
  TSequence* node = std::exchange(node_, nullptr);
  SetNode(node);
}

void TJosekiComment::LoadSources(TPositionBase* base) {
  // Only item 0 survives, and the snapshot is reset with it before either early return.
  Sources.resize(1);
  loadedSources_ = Sources;
  if (base == nullptr || !base->LetterBase().Active()) return;
  std::uint32_t maxID = std::min<std::uint32_t>(base->LetterBase().MaxID(), kMaxCommentSources);
  // Trailing empty identifiers add nothing; inner ones keep the numbering.
  std::uint32_t last = 0;
  std::vector<TStringSet> loaded(maxID);
  for (std::uint32_t id = 1; id <= maxID; ++id) {
    base->LetterBase().Read(id, loaded[id - 1]);
    // last ends as the highest non-empty identifier: with five identifiers of which 2 and 5 are
    // empty, last is 4, and items 1 to 4 are added with item 2 empty.
    if (!loaded[id - 1].Empty()) last = id;
  }
  for (std::uint32_t id = 1; id <= last; ++id) Sources.push_back(std::move(loaded[id - 1]));
  loadedSources_ = Sources;
}

void TJosekiComment::SaveSources(TPositionBase* base) {
  if (base == nullptr || !base->LetterBase().Active()) return;
  for (std::size_t i = 1; i < Sources.size(); ++i) {
    // A gap stays a gap: nothing was stored under that number.
    if (Sources[i].Empty()) continue;
    // Items past the loaded snapshot are new and are written; earlier ones are written only when
    // they differ from it.
    if (i < loadedSources_.size() && Sources[i] == loadedSources_[i]) continue;
    base->LetterBase().Write(static_cast<std::uint32_t>(i), &Sources[i]);
  }
  loadedSources_ = Sources;
}

TEditComment TJosekiComment::MakeEditor(const TSComment* comment, TLanguage language) {
  TEditComment editor;
  editor.SetEditable(editable_);
  editor.SetSources(&Sources);
  TEditCommentRecord record;
  if (comment != nullptr) {
    // With no comment, as AddComment passes, the editor starts from an empty record.
    if (comment->Texts) record.Texts = *comment->Texts;
    record.Source = comment->Source;
    record.Page = comment->Page;
  }
  editor.SetComment(record);
  editor.SetLanguage(language);
  return editor;
}

bool TJosekiComment::TakeBack(TEditComment& editor, TSComment& comment) {
  TEditCommentRecord record;
  if (!editor.GetComment(record)) {
    if (host_ != nullptr) host_->ShowMessage(Strings().Output(outCommentTooLong));
    return false;
  }
  comment.Texts = record.Texts.Count() > 0 ? std::make_unique<TStringSet>(record.Texts) : nullptr;
  comment.Source = record.Source;
  comment.Page = record.Page;
  return true;
}

bool TJosekiComment::CommentsFit() {
  PStringSet scratch;
  if (BuildComments(Comments, scratch)) return true;
  if (host_ != nullptr) host_->ShowMessage(Strings().Output(outCommentTooLong));
  return false;
}

void TJosekiComment::EditComment(int line) {
  if (!EditEnabled(line) || host_ == nullptr) return;
  auto index = static_cast<std::size_t>(ListMap[static_cast<std::size_t>(line)]);
  TEditComment editor =
      MakeEditor(&Comments[index], Lines[static_cast<std::size_t>(line)].Language);
  // editable_ is checked again after the modal editor returns, so a result is kept only if the
  // pane is still editable.
  if (!host_->RunCommentEditor(editor) || !editable_) return;
  TSComment edited;
  if (!TakeBack(editor, edited)) return;
  // A result with no text and source 0 deletes the comment; a page alone does not keep it.
  if (edited.Texts || edited.Source != 0) {
    // An edit that makes the node's comments too long is refused whole, so that Flush never
    // fails on it and the edit is never half stored.
    std::swap(Comments[index], edited);
    if (!CommentsFit()) {
      std::swap(Comments[index], edited);
      return;
    }
  } else {
    Comments.erase(Comments.begin() + static_cast<std::ptrdiff_t>(index));
  }
  RebuildLines();
  MarkModified();
  NotifyChanged();
}

void TJosekiComment::AddComment() {
  if (!editable_ || host_ == nullptr) return;
  // A new comment opens in the first language of the language order.
  TEditComment editor = MakeEditor(nullptr, LanguageOrder().Get(0));
  if (!host_->RunCommentEditor(editor) || !editable_) return;
  TSComment added;
  if (!TakeBack(editor, added)) return;
  if (!added.Texts && added.Source == 0) return;
  Comments.push_back(std::move(added));
  // pop_back undoes the add when the comments no longer fit, leaving the lines and the node's flag
  // as they were.
  if (!CommentsFit()) {
    Comments.pop_back();
    return;
  }
  RebuildLines();
  MarkModified();
  NotifyChanged();
}

void TJosekiComment::DeleteComment(int line) {
  if (!DeleteEnabled(line) || host_ == nullptr) return;
  if (!host_->ConfirmDelete(Strings().Output(outDeleteCommentQuestion))) return;
  auto index = static_cast<std::size_t>(ListMap[static_cast<std::size_t>(line)]);
  Comments.erase(Comments.begin() + static_cast<std::ptrdiff_t>(index));
  // RebuildLines renumbers ListMap after the erase, and MarkModified lets the next Flush drop the
  // comment from the node.
  RebuildLines();
  MarkModified();
  NotifyChanged();
}

}  // namespace kessaro
