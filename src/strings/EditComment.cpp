/*
 * Keeps the two multilingual editors' memo in step with a working TStringSet that holds one text
 * per language. The memo shows the current language's text, and every stored text passes through
 * CleanMemoText first. Switching language does one of two things. It either commits the memo under
 * the shown language and loads the chosen one, or, when the memo holds a new text and both
 * languages are empty, recodes the memo and moves it to the chosen language without storing
 * anything. TEditComment adds a caller-owned source list with one cached item per source;
 * AddSource and EditSource keep both in step by running a TStringSetLangEdit through the RunEditor
 * callback.
 */
#include "strings/EditComment.h"

#include "platform/CodePage.h"

namespace kessaro {

std::string CleanMemoText(std::string_view memo) {
  // Every byte at or below the space code counts as trimmable, so tabs, CR and LF go at both ends;
  // reading it as unsigned keeps bytes of 128 and up.
  auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t begin = 0, end = memo.size();
  while (begin < end && isTrimmed(memo[begin])) ++begin;
  while (end > begin && isTrimmed(memo[end - 1])) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    // Only runs of plain spaces collapse, so "a   b" becomes "a b", while a tab or line break
    // between words is copied as it is.
    if (memo[i] == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(memo[i]);
  }
  // Trimming already took the line breaks at both ends; nothing else can put one there.
  return out;
}

bool CommitMemo(std::string_view memo, TLanguage language, TStringSet& set) {
  return set.SetText(language, CleanMemoText(memo));
}

bool MemoMoves(std::string_view memo, TLanguage shown, TLanguage chosen, const TStringSet& set) {
  // Choosing the language already shown never moves the memo; the caller then commits and reloads
  // it.
  if (chosen == shown) return false;
  const std::string text = CleanMemoText(memo);
  // The memo moves only when its cleaned text is not empty and neither the shown nor the chosen
  // language stores a text.
  return !text.empty() && set.GetText(shown).empty() && set.GetText(chosen).empty();
}

std::string RecodeMemo(std::string_view memo, TLanguage from, TLanguage to) {
  // The conversion goes through UTF-8: the text is decoded with the source language's code page,
  // then encoded with the target's.
  return FromUtf8(to, ToUtf8(from, memo));
}

const std::vector<TDesignText>& EditCommentDesignTexts() {
  // Built once, on the first call.
  static const std::vector<TDesignText> texts = {
      {frmEditComment, "Edit Comment"},
      {lbLanguage, "Language:"},
      {lbSource, "Source:"},
      {lbPage, "Page:"},
      {btnAddSource, "+"},
      {btnEditSource, "E"},
      {btnOK, "OK"},
      {btnCancel, "Cancel"},
  };
  return texts;
}

TStringSetLangEdit::TStringSetLangEdit() = default;

std::string TStringSetLangEdit::Caption() const {
  const std::string& edit = Strings().Output(outEdit);
  // With the name "X" the caption is the Edit output, a space, then "X".
  return captionName_.empty() ? edit : edit + " " + captionName_;
}

void TStringSetLangEdit::SetStringSet(const TStringSet* set) {
  set_.Assign(set);
  // Each new set starts at English, and any memo text not yet committed is dropped.
  language_ = kEnglish;
  memo_ = set_.GetText(language_);
}

bool TStringSetLangEdit::GetStringSet(TStringSet& set) {
  // In read-only mode nothing is committed, so memo edits are dropped. A failed commit returns
  // false and leaves set untouched.
  if (!ReadOnly && !CommitMemo(memo_, language_, set_)) return false;
  set = set_;
  return true;
}

std::vector<std::string> TStringSetLangEdit::LanguageNames() {
  std::vector<std::string> names;
  // The loop starts at table entry 1, so entry 0 never becomes a tree node.
  for (int i = 1; i < kLanguageTableSize; ++i) names.emplace_back(LanguageTable()[i].Name);
  return names;
}

bool TStringSetLangEdit::NodeClicked(std::string_view name) {
  for (const TLangInfo& info : LanguageTable()) {
    if (name == info.Name) {
      // A read-only editor never moves the memo; it only switches the shown language.
      if (!ReadOnly && MemoMoves(memo_, language_, info.LangID, set_)) {
        memo_ = RecodeMemo(memo_, language_, info.LangID);
        language_ = info.LangID;
      } else {
        // If ShowLanguage's commit fails, the old language stays shown, yet the click still counts
        // as handled.
        ShowLanguage(info.LangID);
      }
      return true;
    }
  }
  return false;
}

bool TStringSetLangEdit::MemoHoldsNewText() const {
  return set_.GetText(language_).empty() && !CleanMemoText(memo_).empty();
}

void TStringSetLangEdit::ShowLanguage(TLanguage language) {
  // A text too long to store stays in the memo rather than being lost.
  if (!ReadOnly && !CommitMemo(memo_, language_, set_)) return;
  language_ = language;
  memo_ = set_.GetText(language_);
}

std::string TStringSetLangEdit::MemoHint() const {
  for (const TLangInfo& info : LanguageTable()) {
    // Returns the first table name with this ID, or an empty string when there is none.
    if (info.LangID == language_) return info.Name;
  }
  return {};
}

void TEditComment::SetSources(AStringSet* sources) {
  sources_ = sources;
  items_.clear();
  if (sources_ == nullptr) return;
  // Items are filled in the same order as the sources, so an index into items_ matches the same
  // index into sources_.
  for (const TStringSet& s : *sources_) {
    TLangText best = s.BestText();
    items_.push_back({best.Text, best.Language});
  }
}

void TEditComment::SetComment(const TEditCommentRecord& record) {
  set_ = record.Texts;
  source_ = record.Source;
  page_ = record.Page;
  // While no language is shown yet, the memo keeps whatever it holds.
  if (language_ != kLanguageMinus1) memo_ = set_.GetText(language_);
}

bool TEditComment::Commit() {
  // A comment that is not editable never writes back, so its commit always succeeds.
  if (!editable_) return true;
  if (language_ != kLanguageMinus1) return CommitMemo(memo_, language_, set_);
  // Text typed while no language was shown is filed under "Unknown", after any text it holds.
  const std::string typed = CleanMemoText(memo_);
  if (typed.empty()) return true;
  const std::string unknown = set_.GetText(kNoLanguage);
  // For example, "a" already under Unknown plus a typed "b" is stored as "a\r\nb".
  return set_.SetText(kNoLanguage, unknown.empty() ? typed : unknown + "\r\n" + typed);
}

bool TEditComment::GetComment(TEditCommentRecord& record) {
  if (!Commit()) return false;
  record.Texts = set_;
  record.Source = source_;
  record.Page = page_;
  return true;
}

bool TEditComment::SetLanguage(TLanguage language) {
  if (!Commit()) return false;
  language_ = language;
  memo_ = set_.GetText(language_);
  return true;
}

bool TEditComment::LanguageChosen(int position) {
  // Position p maps to table entry p + 1, so the last valid position is kLanguageTableSize - 2.
  if (position < 0 || position + 1 >= kLanguageTableSize) return false;
  const TLanguage chosen = LanguageTable()[static_cast<std::size_t>(position) + 1].LangID;
  // When the memo does not move, SetLanguage commits and reloads; a failed commit leaves language_
  // unchanged and returns false.
  if (!editable_ || !MemoMoves(memo_, language_, chosen, set_)) return SetLanguage(chosen);
  memo_ = RecodeMemo(memo_, language_, chosen);
  language_ = chosen;
  return true;
}

bool TEditComment::MemoHoldsNewText() const {
  return set_.GetText(language_).empty() && !CleanMemoText(memo_).empty();
}

std::vector<std::string> TEditComment::LanguageListNames() {
  std::vector<std::string> names;
  const TLanguageOrder& order = LanguageOrder();
  // Names follow LanguageOrder's sequence, not the table's; an ID with no table entry is skipped.
  for (int i = 0; i < order.Count(); ++i) {
    for (const TLangInfo& info : LanguageTable()) {
      if (info.LangID == order.Get(i)) {
        names.emplace_back(info.Name);
        break;
      }
    }
  }
  return names;
}

int TEditComment::LanguagePosition() const {
  for (int i = 1; i < kLanguageTableSize; ++i) {
    // This is the inverse of LanguageChosen: table entry i is list position i - 1.
    if (LanguageTable()[static_cast<std::size_t>(i)].LangID == language_) return i - 1;
  }
  return -1;
}

void TEditComment::AddSource() {
  if (!RunEditor) return;
  TStringSetLangEdit editor;
  editor.SetCaptionName(Strings().Output(outSource));
  editor.ReadOnly = !editable_;
  editor.SetStringSet(nullptr);
  // The new set is kept only when the user confirms, the comment is editable and a source list
  // exists.
  if (!RunEditor(editor) || !editable_ || sources_ == nullptr) return;
  TStringSet added;
  if (!editor.GetStringSet(added) || added.Count() == 0) return;
  sources_->push_back(added);
  TLangText best = added.BestText();
  items_.push_back({best.Text, best.Language});
  // The added source becomes the chosen one, at the last position.
  source_ = static_cast<std::int32_t>(sources_->size()) - 1;
}

void TEditComment::EditSource() {
  if (!RunEditor || !EditSourceEnabled()) return;
  // A source index past the end of the list does nothing.
  if (static_cast<std::size_t>(source_) >= sources_->size()) return;
  auto index = static_cast<std::size_t>(source_);
  TStringSetLangEdit editor;
  editor.SetCaptionName(Strings().Output(outSource));
  editor.ReadOnly = !editable_;
  editor.SetStringSet(&(*sources_)[index]);
  if (!RunEditor(editor) || !editable_) return;
  TStringSet edited;
  if (!editor.GetStringSet(edited)) return;
  (*sources_)[index] = edited;
  TLangText best = edited.BestText();
  // The item is refreshed only when items_ has an entry at this index.
  if (index < items_.size()) items_[index] = {best.Text, best.Language};
}

}  // namespace kessaro
