/*
 * Keeps the interface texts of the program: captions, hints, outputs, game-info field names and a
 * word dictionary, each addressed by an enum ID or a word. Each identifier's name gives its file
 * key. The lowercase letters it begins with pick the section, and the rest, split into words, is
 * the key, so the language file and the ID tables stay in step without a separate list. Defaults
 * come from the constructor, RegisterDesignTexts and the first ApplyLanguage of each form.
 * LoadLanguageText replaces the current texts and falls back to those defaults, and
 * LanguageFileText writes the same format back. ApplyLanguage pushes current texts and the
 * language font into a form's component tree, and ApplyLanguageToAllForms does so for every
 * registered form.
 */
#include "strings/StringsHolder.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <utility>

#include "platform/AtomicWrite.h"
#include "platform/CodePage.h"
#include "platform/UserHome.h"
#include "strings/StringSet.h"

namespace kessaro {

namespace {

// Each ID name becomes one string literal, in enum order, so kControlNames[id] is the name of
// control id; the static_asserts below stop the build when an ID is added without its name.
#define KESSARO_ID_NAME(name) #name,
constexpr const char* kControlNames[] = {KESSARO_CONTROL_IDS(KESSARO_ID_NAME)};
constexpr const char* kOutputNames[] = {KESSARO_OUTPUT_IDS(KESSARO_ID_NAME)};
#undef KESSARO_ID_NAME
static_assert(std::size(kControlNames) == kControlIDCount);
static_assert(std::size(kOutputNames) == kOutputIDCount);

// The outputs with texts of their own; the others show their words.
constexpr std::pair<TOutputID, const char*> kBuiltInOutputs[] = {
    {errWhileBuildingIndex, "Error while building index"},
    {errCannotOpenRegistry, "Cann't open registry"},
    {outSpaceTenuki, "Space - tenuki"},
    {outEndOfVar, "End of var."},
    {outNoTenuki, "no tenuki"},
    {outGamesFound, "games found"},
    {outCm, "cm"},
    {outInch, "inch"},
    {outDeleteCommentQuestion, "Delete comment?"},
    {outCommentTooLong,
     "The comment is too long: a text may hold at most 65535 bytes. Nothing was changed."},
    {outOriginalVariations, "Original variations"},
    {outBaseModificationDate, "Base modification date"},
    {outAverageVariationLength, "Average variation length"},
    {outTotalVariations, "Total variations"},
    {outTotalMovesNumber, "Total moves number"},
    {outTreeModificationDate, "Tree modification date"},
    {errDiskFull, "Please free some disk space \r\nto save: "},
    {errDamagedFiles,
     "These database files failed their checks and were not loaded; what they hold is left "
     "out:"},
    {errSettingsMovedAside,
     "The settings file could not be read. The program runs with default settings and writes "
     "a new settings file at exit; the unreadable file was moved aside to:"},
    {errSettingsNotSaved, "Settings changed now will not be kept: this file cannot be written:"},
    {errNoJosekiNet,
     "No joseki net was found, so there is nothing to show yet. Build a database from a folder "
     "of your SGF game files, or choose a home that holds one. The joseki net is looked for "
     "in:"},
    {outFirstRunBuild, "Build from SGF Files..."},
    {outFirstRunChooseHome, "Choose Home..."},
    {outFirstRunLater, "Later"},
    {outChooseSgfFolder, "Folder of SGF Game Files"},
    {outChooseHome, "Home Folder"},
    {errNoSgfFiles, "No .sgf or .mgt files were found in:"},
    {outBuildingDatabase, "Building the joseki database..."},
    {whyNoJosekiNet, "no joseki net was loaded (Preferences > Options names its folders)"},
    {whyNoUserBase, "no user game base was loaded"},
    {whyNoBoardWindow, "no board window is active"},
    {whyOneWindow, "only one window is open"},
    {whyNoWindow, "no window is open"},
    {whyNothingToPrint, "the active window shows nothing to print"},
    {errCannotWritePdf, "The PDF file could not be written."},
    {outBlackWins, "Black wins"},
    {outWhiteWins, "White wins"},
    {outTotalGames, "Total games"},
    {outPro, "Pro"},
    {outProSemiPro, "Pro/SemiPro"},
    {outStrongAma, "Strong Ama"},
    {outAmaDan, "Ama Dan"},
    {outKyu, "Kyu"},
    {outOther, "Other"},
    {outStrongestBlackPlayer, "Strongest black player - "},
    {outStrongestWhitePlayer, "Strongest white player - "},
    {outStatisticForMove, "Statistic for move"},
    {outStatisticForPosition, "Statistic for position"},
    {outCurrentMove, "Current Move"},
    {outNextMove, "Next Move"},
    {outCandidateMove, "Move"},
    {outCandidateGames, "Games"},
    {outCandidateSummed, "Summed"},
    {outCandidateMover, "Mover %"},
    {outCandidateOpponent, "Opponent %"},
    {outCandidateStrongest, "Strongest"},
    {outCandidateYears, "Years"},
    {outCandidateAnnotation, "Annotation"},
    {outCandidateUnknownYear, "unknown year"},
    {outCandidateCategories, "Categories"},
    {outCandidateLetters, "Letters:"},
    {outCandidateSortedBy, "Sorted by"},
    {outCandidateThen, "then"},
    {outLegendPro, "professional"},
    {outLegendStrong, "amateur 7 dan+"},
    {outLegendPlain, "others"},
    {outLegendBadMove, "bad move"},
    {outLegendUserMove, "your move"},
    {outSortNetOrder, "net order"},
    {outSortWinRate, "win rate"},
    {outSortDecidedWinRate, "win rate of decided games"},
    {outSortGames, "games"},
    {outSortScore, "score"},
    {outSortStrongest, "strongest player"},
    {outSortAnnotation, "annotation"},
    {outRecordUnreadable, "(record could not be read)"},
    {outPreviewPage, " Page %d (%d)"},
    {outDrillBlackToPlay, "Black to play"},
    {outDrillWhiteToPlay, "White to play"},
    {outDrillRight, "Right"},
    {outDrillWrong, "Wrong. Good answers:"},
    {outDrillLineEnds, "End of the line: Next (down arrow)"},
    {outDrillNothing, "Nothing to drill now"},
    {outDrillDueToday, "Due today"},
    {outDrillReviewedToday, "Reviewed today"},
    {outDrillRetention, "Retention, 30 days"},
    {outDrillMostMissed, "Answered wrong most often"},
    {outDrillEmptyCorner, "empty corner"},
    {outDrillSummaryTab, "Summary"},
    {outDrillSettingsTab, "Settings"},
    {outDrillBand, "Players"},
    {outDrillBandPro, "professionals"},
    {outDrillBandStrong, "strong amateurs"},
    {outDrillBandAll, "all players"},
    {outDrillShare, "Share (%)"},
    {outDrillMinGames, "Games at least"},
    {outDrillSource, "Positions"},
    {outDrillSourceBranch, "this branch"},
    {outDrillSourceMostPlayed, "most played"},
    {outDrillSourceAnnotated, "annotated"},
    {outDrillDepth, "Depth"},
    {outDrillSwapColours, "Swap colours"},
    {outDrillRetentionSetting, "Retention (%)"},
    {outDrillSettingsNext, "Used from the next question."},
};

// Prefix is the lowercase lead of the identifier names that belong to a section, and Name is its
// bracketed header in the file. Only control and output sections are matched by prefix, so the
// empty prefixes of the other three sections never claim an ID. The order must agree with the
// index constants below.
constexpr std::array<TSectionElement, kSectionCount> kSections = {{
    {"", "Language"},
    {"btn", "Button"},
    {"frm", "Form"},
    {"act", "Action"},
    {"mi", "MenuItem"},
    {"tb", "Toolbar"},
    {"lb", "Label"},
    {"gb", "Group Box"},
    {"cb", "Check Box"},
    {"cmb", "Combo Box"},
    {"rg", "Radio Group"},
    {"rbtn", "Radio Button"},
    {"err", "Error"},
    {"msg", "Message"},
    {"out", "Output"},
    {"", "Game Info Field"},
    {"", "Dictionary"},
}};
// LoadLanguageText relies on this order: every section up to kLastOutputSection holds keyed texts,
// and those from kFirstOutputSection on set outputs rather than controls.
constexpr int kLanguageSection = 0;
constexpr int kFirstControlSection = 1;
constexpr int kLastControlSection = 11;
constexpr int kFirstOutputSection = 12;
constexpr int kLastOutputSection = 14;
constexpr int kGameInfoSection = 15;
constexpr int kDictionarySection = 16;

const std::string kCrLf = "\r\n";
const std::string kHintSuffix = " Hint";

// ASCII only and independent of the locale, so bytes of other code pages pass through unchanged.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
  return LowerCase(haystack).find(LowerCase(needle)) != std::string::npos;
}

// What a key of a control or output section sets.
struct KeyTarget {
  // id is a control ID in control sections and an output ID in output sections; hint is set only
  // for the " Hint" key of a control.
  int id;
  bool hint;
};

// Per section, the keys that the section's identifiers answer to.
const std::array<std::multimap<std::string, KeyTarget, std::less<>>, kSectionCount>& KeyTable() {
  // Built once, on the first call. Each control of a section gets two keys, its words and its
  // words plus " Hint", so btnSaveAs answers to "Save As" and "Save As Hint". It is a multimap, so
  // when several IDs give the same words, one file line sets all of them.
  static const auto table = [] {
    std::array<std::multimap<std::string, KeyTarget, std::less<>>, kSectionCount> t;
    for (int s = kFirstControlSection; s <= kLastControlSection; ++s)
      for (int id = 0; id < kControlIDCount; ++id)
        if (NamePrefix(kControlNames[id]) == kSections[s].Prefix) {
          const std::string words = ControlWords(static_cast<TControlID>(id));
          t[s].emplace(words, KeyTarget{id, false});
          t[s].emplace(words + kHintSuffix, KeyTarget{id, true});
        }
    for (int s = kFirstOutputSection; s <= kLastOutputSection; ++s)
      for (int id = 0; id < kOutputIDCount; ++id)
        if (NamePrefix(kOutputNames[id]) == kSections[s].Prefix)
          t[s].emplace(OutputWords(static_cast<TOutputID>(id)), KeyTarget{id, false});
    return t;
  }();
  return table;
}

// Every byte up to the space counts as blank, control characters included; the unsigned cast keeps
// bytes of 0x80 and above from counting.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A text that begins with a double quote is the quoted string up to its closing quote (a
// doubled quote standing for one); a quote that never closes takes the rest of the text.
std::string Unquote(std::string_view s) {
  // Text that does not start with a quote is returned as it is, inner quotes included. Example:
  // "a""b" x yields a"b, and the text after the closing quote is dropped.
  if (s.empty() || s.front() != '"') return std::string(s);
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] != '"') {
      out += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == '"') {
      out += '"';
      ++i;
    } else {
      break;
    }
  }
  return out;
}

// The inverse of Unquote: for any s, Unquote(Quote(s)) gives back s, because each quote is doubled
// and the whole is enclosed.
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Every line break (CR LF, CR or LF) becomes CR LF.
std::string NormaliseBreaks(std::string_view s) {
  // A CR directly followed by LF counts as one break. Example: "a\rb\n\r\nc" becomes
  // "a\r\nb\r\n\r\nc".
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += kCrLf;
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += kCrLf;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Line breaks written as backslash-n, the file's one-line form of a text.
std::string EncodeBreaks(std::string_view s) {
  // Normalising first means every break is CR LF here, so each one becomes the two characters
  // backslash and n, and the value fits on one line.
  const std::string normal = NormaliseBreaks(s);
  std::string out;
  for (std::size_t i = 0; i < normal.size(); ++i) {
    if (normal[i] == '\r' && i + 1 < normal.size() && normal[i + 1] == '\n') {
      out += "\\n";
      ++i;
    } else {
      out += normal[i];
    }
  }
  return out;
}

// Turns each backslash-n into CR LF, then normalises any raw CR or LF that was left, so the result
// holds CR LF breaks only.
std::string DecodeBreaks(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += kCrLf;
      ++i;
    } else {
      out += s[i];
    }
  }
  return NormaliseBreaks(out);
}

// A text that would show as garbage: control characters other than tab and line breaks, or
// bytes that the interface language's code page does not map.
bool IsUnreadable(std::uint16_t language, const std::string& text) {
  // Control characters other than tab, CR and LF make a text unreadable, and so does DEL. Pure
  // ASCII is always readable. Any other text counts as unreadable when its conversion through the
  // language's code page gains the replacement sequence that the text did not already hold.
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7F) return true;
  }
  if (IsPlainAscii(text)) return false;
  static const std::string replacement = "\xEF\xBF\xBD";
  return ToUtf8(language, text).find(replacement) != std::string::npos &&
         text.find(replacement) == std::string::npos;
}

// The whole string must be decimal digits with a value of at most 0xFFFF. "1041" gives 1041, while
// "", "12a" and "70000" give 0, which elsewhere means no language.
std::uint16_t ParseLanguageID(std::string_view s) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value > 0xFFFF) return 0;
  return static_cast<std::uint16_t>(value);
}

// The component tree walked without recursion: Enter on the way down, Leave once a
// component's children are done.
template <typename Enter, typename Leave>
void WalkComponents(TLanguageComponent& form, Enter enter, Leave leave) {
  // next is the index of the frame's next child to visit. Null children are skipped. enter runs on
  // the way down (preorder) and leave after a component's children (postorder). The root form
  // itself is passed to neither.
  struct Frame {
    TLanguageComponent* component;
    int next;
  };
  std::vector<Frame> stack{{&form, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.component->ChildCount()) {
      TLanguageComponent* child = top.component->Child(top.next++);
      if (child == nullptr) continue;
      enter(*child);
      stack.push_back({child, 0});
    } else {
      TLanguageComponent* done = top.component;
      stack.pop_back();
      if (!stack.empty()) leave(*done);
    }
  }
}

// A component's text as the tables hold it.
std::string TextOf(const TLanguageComponent& c) {
  // A combo box's items are joined with CR LF. A radio group is its caption, a bar, then its
  // items, so caption "Colour" with items Black and White gives "Colour|Black\r\nWhite".
  switch (c.Kind()) {
    case TComponentKind::ComboBox:
      return JoinLines(c.Items());
    case TComponentKind::RadioGroup:
      return c.Caption() + "|" + JoinLines(c.Items());
    default:
      return c.Caption();
  }
}

// The inverse of TextOf. The radio group caption runs up to the first bar. Text without a bar sets
// the caption only and leaves the items untouched.
void SetTextOf(TLanguageComponent& c, const std::string& text) {
  switch (c.Kind()) {
    case TComponentKind::ComboBox:
      c.SetItems(SplitLines(text));
      break;
    case TComponentKind::RadioGroup: {
      const auto bar = text.find('|');
      c.SetCaption(text.substr(0, bar));
      if (bar != std::string::npos) c.SetItems(SplitLines(std::string_view(text).substr(bar + 1)));
      break;
    }
    default:
      c.SetCaption(text);
      break;
  }
}

bool CarriesText(TComponentKind kind) {
  return kind != TComponentKind::Other;
}

}  // namespace

// An out-of-range ID gives an empty name rather than an index past the table.
const char* ControlName(TControlID id) {
  return id >= 0 && id < kControlIDCount ? kControlNames[id] : "";
}

const char* OutputName(TOutputID id) {
  return id >= 0 && id < kOutputIDCount ? kOutputNames[id] : "";
}

// Matches names regardless of case. The map is built once, and when two names differ only in case,
// emplace keeps the lower ID. Empty names and names over 64 characters are refused before they are
// lowered.
std::optional<TControlID> FindControlID(std::string_view componentName) {
  static const auto byName = [] {
    std::map<std::string, TControlID, std::less<>> m;
    for (int id = 0; id < kControlIDCount; ++id)
      m.emplace(LowerCase(kControlNames[id]), static_cast<TControlID>(id));
    return m;
  }();
  if (componentName.empty() || componentName.size() > 64) return std::nullopt;
  const auto it = byName.find(LowerCase(componentName));
  if (it == byName.end()) return std::nullopt;
  return it->second;
}

// Counts the leading lowercase ASCII letters: "btnSave" gives "btn", and "Save" gives "".
std::string_view NamePrefix(std::string_view name) {
  std::size_t n = 0;
  while (n < name.size() && name[n] >= 'a' && name[n] <= 'z') ++n;
  return name.substr(0, n);
}

// An underscore becomes a space, and a space goes before a capital or digit that follows any other
// character except a capital, digit or underscore. "SaveAs2" gives "Save As 2", but "OKButton"
// stays "OKButton" because capitals in a run stick together.
std::string NameWords(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '_') {
      out += ' ';
      continue;
    }
    if (i > 0 && (IsDigit(c) || IsUpper(c))) {
      const char prev = name[i - 1];
      if (!IsDigit(prev) && !IsUpper(prev) && prev != '_') out += ' ';
    }
    out += c;
  }
  return out;
}

// The words after the section prefix: btnSaveAs gives "Save As".
std::string ControlWords(TControlID id) {
  const std::string_view name = ControlName(id);
  return NameWords(name.substr(NamePrefix(name).size()));
}

std::string OutputWords(TOutputID id) {
  const std::string_view name = OutputName(id);
  return NameWords(name.substr(NamePrefix(name).size()));
}

const std::array<TSectionElement, kSectionCount>& Sections() {
  return kSections;
}

// A trailing break adds no empty last line, but a break between lines does. "a\r\n\r\nb\n" gives
// a, "", b, and empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Joins with CR LF and adds none at the end, so "a", "", "b" gives "a\r\n\r\nb".
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += kCrLf;
    out += lines[i];
  }
  return out;
}

// Starts from cleared texts, then sets the built-in captions and outputs. Any output still without
// a text shows the words of its name after the first three characters. Defaults are snapshotted
// only at the end, so they include all of this.
TStringsHolder::TStringsHolder() {
  ResetLanguage();
  CurrentCaptions[actGamesList] = "Games List";
  CurrentCaptions[actGamesAtPosition] = "Games at This Position";
  CurrentCaptions[actExportPdf] = "Export PDF...";
  CurrentCaptions[actDrill] = "Drill";
  CurrentCaptions[actDrillFromHere] = "Drill from Here";
  CurrentCaptions[frmDrillSummary] = "Drill Summary";
  for (const auto& [id, text] : kBuiltInOutputs) CurrentOutputs[id] = text;
  for (int id = 0; id < kOutputIDCount; ++id)
    if (CurrentOutputs[id].empty())
      CurrentOutputs[id] = NameWords(std::string_view(kOutputNames[id]).substr(3));
  DefaultCaptions = CurrentCaptions;
  DefaultOutputs = CurrentOutputs;
}

// An out-of-range element gets a reference to a static empty string, so the caller always receives
// a valid reference.
const std::string& TStringsHolder::GameInfoFieldName(int element) const {
  static const std::string none;
  if (element < 0 || element >= static_cast<int>(GameInfoFieldNames.size())) return none;
  return GameInfoFieldNames[static_cast<std::size_t>(element)].Name;
}

// Replaces the whole list, and each field starts out shown by its English name.
void TStringsHolder::SetGameInfoFieldNames(const std::vector<std::string>& englishNames) {
  GameInfoFieldNames.clear();
  for (const std::string& name : englishNames) GameInfoFieldNames.push_back({name, name});
}

// Fills only empty defaults, so the first registration of an ID wins, and a current text already
// set by a language stays.
void TStringsHolder::RegisterDesignTexts(const std::vector<TDesignText>& texts) {
  for (const TDesignText& t : texts) {
    if (DefaultCaptions[t.Id].empty()) DefaultCaptions[t.Id] = t.Text;
    if (CurrentCaptions[t.Id].empty()) CurrentCaptions[t.Id] = DefaultCaptions[t.Id];
  }
}

// Clears the current texts only; defaults stay. Dictionary words stay with their translations
// cleared. Game-info names are left for callers to clear.
void TStringsHolder::ResetLanguage() {
  LanguageID = 0;
  LanguageCharset = 0;
  LanguageFontName = kDefaultFontName;
  for (auto& s : CurrentCaptions) s.clear();
  for (auto& s : CurrentHints) s.clear();
  for (auto& s : CurrentOutputs) s.clear();
  for (TDictionaryWord& w : Dictionary) w.Translation.clear();
}

// A word not yet listed is added with no translation, so the next saved language file offers it
// for translating. An untranslated word is returned as given.
std::string TStringsHolder::TranslateWord(std::string_view word) {
  for (const TDictionaryWord& w : Dictionary)
    if (w.Word == word) return w.Translation.empty() ? std::string(word) : w.Translation;
  // A word with a line break could not be written as one line of the file.
  if (word.find_first_of("\r\n") == std::string_view::npos)
    Dictionary.push_back({std::string(word), ""});
  return std::string(word);
}

// Runs after loading, so any text the file left empty, or that was dropped as unreadable, shows
// its default, and game-info names show their English names.
void TStringsHolder::FillFromDefaults() {
  for (int id = 0; id < kControlIDCount; ++id) {
    if (CurrentCaptions[id].empty()) CurrentCaptions[id] = DefaultCaptions[id];
    if (CurrentHints[id].empty()) CurrentHints[id] = DefaultHints[id];
  }
  for (int id = 0; id < kOutputIDCount; ++id)
    if (CurrentOutputs[id].empty()) CurrentOutputs[id] = DefaultOutputs[id];
  for (TGameInfoFieldName& f : GameInfoFieldNames)
    if (f.Name.empty()) f.Name = f.English;
}

// Judged against the LanguageID just loaded. Cleared texts are refilled by FillFromDefaults
// afterwards, and an unreadable font name reverts to the default.
void TStringsHolder::DropUnreadableTexts() {
  auto drop = [this](std::string& text) {
    if (IsUnreadable(LanguageID, text)) text.clear();
  };
  for (auto& s : CurrentCaptions) drop(s);
  for (auto& s : CurrentHints) drop(s);
  for (auto& s : CurrentOutputs) drop(s);
  for (TGameInfoFieldName& f : GameInfoFieldNames) drop(f.Name);
  for (TDictionaryWord& w : Dictionary) drop(w.Translation);
  if (IsUnreadable(LanguageID, LanguageFontName)) LanguageFontName = kDefaultFontName;
}

// A file that cannot be opened leaves every text at its default and returns false. Only the first
// kMaxLanguageFileSize bytes are read, and gcount trims the buffer to what was actually read.
bool TStringsHolder::LoadLanguageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ResetLanguage();
    for (TGameInfoFieldName& f : GameInfoFieldNames) f.Name.clear();
    FillFromDefaults();
    return false;
  }
  std::string bytes(kMaxLanguageFileSize, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  LoadLanguageText(bytes);
  return true;
}

// Parses line by line into the current tables, starting from a reset language, so anything the
// file omits falls back to the defaults at the end.
void TStringsHolder::LoadLanguageText(std::string_view bytes) {
  ResetLanguage();
  // Names of an earlier language that this file does not give fall back to English too.
  for (TGameInfoFieldName& f : GameInfoFieldNames) f.Name.clear();
  const auto& keys = KeyTable();
  int section = -1;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // A line ends at CR, at LF or at CR LF; the extra step below makes CR LF count as a single
    // break.
    const std::size_t end = bytes.find_first_of("\r\n", pos);
    std::string_view line = bytes.substr(pos, end == std::string_view::npos ? end : end - pos);
    pos = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end != std::string_view::npos && bytes[end] == '\r' && pos < bytes.size() &&
        bytes[pos] == '\n')
      ++pos;

    line = Trim(line);
    // Blank lines and lines beginning with ';' are comments.
    if (line.empty() || line.front() == ';') continue;
    // Only a whole bracketed line opens a section, so a "[" inside a text does not.
    if (line.front() == '[' && line.back() == ']') {
      // The section name is the text between the brackets. An unknown name sets section to -1, so
      // its lines are ignored until the next known header.
      const std::string_view name = line.substr(1, line.find(']') - 1);
      section = -1;
      for (int s = 0; s < kSectionCount; ++s)
        if (name == kSections[s].Name) section = s;
      continue;
    }
    if (section < 0) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Splits at the first '=', so a key can hold no '=' even when quoted, while a value can.
    const std::string key = Unquote(Trim(line.substr(0, eq)));
    const std::string value = Unquote(Trim(line.substr(eq + 1)));
    // Skips entries whose key or value is still exactly two quotes or a single quote after
    // unquoting; "\"\"\"\"\"\"" in the file unquotes to two quotes.
    if (key == "\"\"" || key == "\"" || value == "\"\"" || value == "\"") continue;
    if (value.size() > kMaxLanguageText) continue;

    // Only the keys ID and FONT NAME count here; an ID that is not a plain number gives 0.
    if (section == kLanguageSection) {
      if (key == "ID") LanguageID = ParseLanguageID(value);
      if (key == "FONT NAME") LanguageFontName = value;
    } else if (section <= kLastOutputSection) {
      // Every ID that answers to the key gets the text, so "Save As Hint" under [Button] sets the
      // hint of btnSaveAs.
      const std::string text = DecodeBreaks(value);
      const auto [first, last] = keys[section].equal_range(key);
      for (auto it = first; it != last; ++it) {
        const KeyTarget t = it->second;
        if (section >= kFirstOutputSection)
          CurrentOutputs[t.id] = text;
        else if (t.hint)
          CurrentHints[t.id] = text;
        else
          CurrentCaptions[t.id] = text;
      }
    } else if (section == kGameInfoSection) {
      // A field is matched by its exact English name, and fields without an English name are never
      // set.
      for (TGameInfoFieldName& f : GameInfoFieldNames)
        if (!f.English.empty() && f.English == key) f.Name = DecodeBreaks(value);
    } else if (section == kDictionarySection) {
      // Only words already in the dictionary take a translation, and the value is stored without
      // break decoding.
      for (TDictionaryWord& w : Dictionary)
        if (w.Word == key) w.Translation = value;
    }
  }
  // The order matters: unreadable texts are dropped before defaults fill the gaps. The charset
  // comes from table entry 0 unless a nonzero ID matches an entry, in which case the last match
  // wins.
  if (LanguageFontName.empty()) LanguageFontName = kDefaultFontName;
  DropUnreadableTexts();
  FillFromDefaults();
  LanguageCharset = LanguageTable()[0].Charset;
  for (const TLangInfo& info : LanguageTable())
    if (info.LangID == LanguageID && LanguageID != 0) LanguageCharset = info.Charset;
}

// Writes the format LoadLanguageText reads, with keys and values quoted and breaks encoded, so
// saving and then loading gives the same texts. A control's hint line appears only when the hint
// is non-empty.
std::string TStringsHolder::LanguageFileText() const {
  std::string out;
  auto section = [&out](int s) { out += "[" + std::string(kSections[s].Name) + "]" + kCrLf; };
  auto pair = [&out](std::string_view key, std::string_view value) {
    out += Quote(key) + " = " + Quote(value) + kCrLf;
  };
  section(kLanguageSection);
  pair("ID", std::to_string(LanguageID));
  pair("FONT NAME", LanguageFontName);
  for (int s = kFirstControlSection; s <= kLastControlSection; ++s) {
    section(s);
    for (int id = 0; id < kControlIDCount; ++id) {
      if (NamePrefix(kControlNames[id]) != kSections[s].Prefix) continue;
      const std::string words = ControlWords(static_cast<TControlID>(id));
      pair(words, EncodeBreaks(CurrentCaptions[id]));
      if (!CurrentHints[id].empty()) pair(words + kHintSuffix, EncodeBreaks(CurrentHints[id]));
    }
  }
  for (int s = kFirstOutputSection; s <= kLastOutputSection; ++s) {
    section(s);
    for (int id = 0; id < kOutputIDCount; ++id)
      if (NamePrefix(kOutputNames[id]) == kSections[s].Prefix)
        pair(OutputWords(static_cast<TOutputID>(id)), EncodeBreaks(CurrentOutputs[id]));
  }
  section(kGameInfoSection);
  for (const TGameInfoFieldName& f : GameInfoFieldNames)
    if (!f.English.empty()) pair(f.English, EncodeBreaks(f.Name));
  section(kDictionarySection);
  for (const TDictionaryWord& w : Dictionary) pair(w.Word, w.Translation);
  return out;
}

// The whole text is built first and handed to WriteFileAtomically in one call.
bool TStringsHolder::SaveLanguageFile(const std::string& path) const {
  const std::string text = LanguageFileText();
  return WriteFileAtomically(path, text.data(), text.size());
}

// The form's IDs are the frm IDs whose name, minus "frm", appears in the form's name regardless of
// case, so a form named DrillSummaryForm matches frmDrillSummary.
void TStringsHolder::ApplyLanguage(TLanguageComponent& form, bool atConstruction) {
  const std::string formName = form.Name();
  auto frmMatches = [&formName](int id) {
    const std::string_view name = kControlNames[id];
    return NamePrefix(name) == "frm" && name.size() > 3 && ContainsNoCase(formName, name.substr(3));
  };

  // The first pass over a form records its design texts as defaults. Because children are visited
  // before their parent and only empty defaults are filled, the first component that carries a
  // name decides. With LanguageID 0 the pass ends here and leaves the components as they are.
  if (atConstruction) {
    for (int id = 0; id < kControlIDCount; ++id)
      if (frmMatches(id) && DefaultCaptions[id].empty()) DefaultCaptions[id] = form.Caption();
    // Children before their parent: the first component that carries a name decides.
    WalkComponents(
        form, [](TLanguageComponent&) {},
        [this](TLanguageComponent& c) {
          if (!CarriesText(c.Kind())) return;
          const auto id = FindControlID(c.Name());
          if (!id) return;
          if (DefaultCaptions[*id].empty()) DefaultCaptions[*id] = TextOf(c);
          if (DefaultHints[*id].empty()) DefaultHints[*id] = c.Hint();
        });
    for (int id = 0; id < kControlIDCount; ++id) {
      if (CurrentCaptions[id].empty()) CurrentCaptions[id] = DefaultCaptions[id];
      if (CurrentHints[id].empty()) CurrentHints[id] = DefaultHints[id];
    }
    if (LanguageID == 0) return;
  }

  // Only the first matching frm ID, in ID order, sets the caption. Fonts are applied on the way
  // down to components with their own font, and texts and hints on the way up.
  for (int id = 0; id < kControlIDCount; ++id) {
    if (!frmMatches(id)) continue;
    form.SetCaption(CurrentCaptions[id]);
    break;
  }
  form.SetFont(LanguageCharset, LanguageFontName);
  WalkComponents(
      form,
      [this](TLanguageComponent& c) {
        if (c.HasOwnFont()) c.SetFont(LanguageCharset, LanguageFontName);
      },
      [this](TLanguageComponent& c) {
        if (!CarriesText(c.Kind())) return;
        const auto id = FindControlID(c.Name());
        if (!id) return;
        SetTextOf(c, CurrentCaptions[*id]);
        c.SetHint(CurrentHints[*id]);
      });
}

// Null and already-registered forms are ignored. The pointer is kept without ownership and
// dereferenced by ApplyLanguageToAllForms, so a form must be unregistered before it is destroyed.
void TStringsHolder::RegisterForm(TLanguageComponent* form) {
  if (form != nullptr && std::find(forms_.begin(), forms_.end(), form) == forms_.end())
    forms_.push_back(form);
}

void TStringsHolder::UnregisterForm(TLanguageComponent* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
}

void TStringsHolder::ApplyLanguageToAllForms() {
  // A copy: labelling a window must not be disturbed by windows that register meanwhile.
  const std::vector<TLanguageComponent*> forms = forms_;
  for (TLanguageComponent* form : forms) ApplyLanguage(*form, false);
}

// One holder for the whole program, built on the first call.
TStringsHolder& Strings() {
  static TStringsHolder holder;
  return holder;
}

// A fixed file name in the user home folder, resolved through UserHomePath.
std::string LanguageFilePath() {
  return UserHomePath("Test.lng");
}

}  // namespace kessaro
