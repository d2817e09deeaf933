/*
 * Keeps a list of games for display and sorting. TGamesList holds items that either own a copied
 * game or point at one the caller keeps, and it builds a display row for each when row making is
 * on. It sorts by a column through TComparer, which chains tie-breakers for each column and reads
 * lower-cased texts cached once per game. A reversed view is only an index mapping in Storage, so
 * reversing needs no re-sort, and Renumber writes each row's shown position under key 0. OnAdded
 * can stop the list, after which SortBy does nothing.
 */
#include "bases/GamesList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "bases/BaseSorting.h"
#include "records/GameFunc.h"

namespace kessaro {
namespace {

// The text elements the comparisons read, each cached once per game while sorting.
enum TTextSlot : int {
  // The slot order must match kSlotElement below, which maps each slot to the element it reads.
  tsBlack,
  tsWhite,
  tsResult,
  tsEvent,
  tsRound,
  tsSource,
  tsRecorder,
  tsCount
};
constexpr std::array<TGameInfoElement, tsCount> kSlotElement = {
    GI_BlackPlayer, GI_WhitePlayer, GI_Result, GI_Event, GI_Round, GI_SourceName, GI_RecorderName};

struct TTextKey {
  TLanguage Language = kNoLanguage;
  std::string Lower;
  bool Filled = false;
};

// A game with its lower-cased texts, filled on first use.
struct TSortGame {
  const TGame* Game = nullptr;
  // Mutable so that the const Text accessor can fill the cache during comparisons.
  mutable std::array<TTextKey, tsCount> Texts;

  const TTextKey& Text(TTextSlot slot) const {
    TTextKey& key = Texts[slot];
    // The first call lowers the text, and later comparisons of the same game reuse it; this
    // matters because a sort compares each game many times.
    if (!key.Filled) {
      const TLangText t = ElementText(*Game, kSlotElement[slot]);
      key.Language = t.Language;
      key.Lower = LowerText(t.Language, t.Text);
      key.Filled = true;
    }
    return key;
  }
};

// Texts of one language compare within that language. Otherwise the languages' places in
// LanguageOrder decide: a language missing from it sorts after any present, and two missing ones
// tie, so ia = -1, ib = 2 gives 1.
int CompareKeys(const TTextKey& a, const TTextKey& b) {
  if (a.Language == b.Language) return CompareInLanguage(a.Language, a.Lower, b.Lower, false);
  const TLanguageOrder& order = LanguageOrder();
  const int ia = order.IndexOf(a.Language), ib = order.IndexOf(b.Language);
  if (ia < 0 || ib < 0) return ia < 0 ? (ib < 0 ? 0 : 1) : -1;
  return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

// Larger values first.
template <class T>
int Descending(T a, T b) {
  // Returns -1 when a comes first: Descending(5, 3) is -1, so 5 sorts before 3.
  return a > b ? -1 : (a < b ? 1 : 0);
}

int CompareDates(const TGame& a, const TGame& b) {
  // Only the whole part of each date counts, so games whose dates differ only in the fraction tie
  // and fall to the next key.
  return Descending(std::floor(a.Date), std::floor(b.Date));
}

int FirstPage(const TGame& g) {
  // A game without sources counts as page 0, which sorts after any positive page.
  return g.Info.Sources.empty() ? 0 : g.Info.Sources[0].Page;
}

int FirstDia(const TGame& g) {
  return g.Info.Sources.empty() ? 0 : g.Info.Sources[0].Dia;
}

class TComparer {
 public:
  TComparer(const TSortGame& a, const TSortGame& b) : a_(a), b_(b), ga_(*a.Game), gb_(*b.Game) {}

  // Returns a negative value when a sorts first. Each column chains its own tie-breakers; by
  // Black, for example, it compares Black's name, then White's, then the newer date first.
  // Elements without a case tie at 0.
  int Run(TGameInfoElement element) const {
    switch (element) {
      case GI_BlackPlayer:
      case GI_Black:
        // The if-initialiser returns only on a nonzero result, so a tie falls through to the next
        // key.
        if (int c = Text(tsBlack)) return c;
        if (int c = Text(tsWhite)) return c;
        return CompareDates(ga_, gb_);
      case GI_WhitePlayer:
      case GI_Players:
      case GI_White:
        if (int c = Text(tsWhite)) return c;
        if (int c = Text(tsBlack)) return c;
        return CompareDates(ga_, gb_);
      case GI_BlackRank:
      case GI_BlackCombyRank:
      case GI_BlackBaseRank:
        return BlackRankOrder();
      case GI_WhiteRank:
      case GI_WhiteCombyRank:
      case GI_WhiteBaseRank:
        return WhiteRankOrder();
      case GI_Result:
        if (int c = Text(tsResult)) return c;
        if (int c = Descending(ga_.NumberOfMoves, gb_.NumberOfMoves)) return c;
        return WhiteRankOrder();
      case GI_Event:
        if (int c = Text(tsEvent)) return c;
        if (int c = Text(tsRound)) return c;
        if (int c = CompareDates(ga_, gb_)) return c;
        return WhiteRankOrder();
      case GI_Source:
      case GI_Sources:
        return SourceOrder();
      case GI_Date:
        if (int c = CompareDates(ga_, gb_)) return c;
        return WhiteRankOrder();
      case GI_RecorderName:
        if (int c = Text(tsRecorder)) return c;
        return SourceOrder();
      case GI_Komi:
        if (int c = Descending(ga_.Komi, gb_.Komi)) return c;
        return WhiteRankOrder();
      case GI_Handicap:
        if (int c = Descending(ga_.Handicap, gb_.Handicap)) return c;
        return WhiteRankOrder();
      case GI_BoardSize:
        if (int c = Descending(ga_.BoardSize, gb_.BoardSize)) return c;
        return WhiteRankOrder();
      case GI_NumberOfMoves:
        if (int c = Descending(ga_.NumberOfMoves, gb_.NumberOfMoves)) return c;
        return WhiteRankOrder();
      default:
        return 0;
    }
  }

 private:
  int Text(TTextSlot slot) const { return CompareKeys(a_.Text(slot), b_.Text(slot)); }
  // Ranks are compared for both colours, then names. WhiteRankOrder is the same with the colours
  // swapped and is the last tie-breaker of most columns.
  int BlackRankOrder() const {
    if (int c = CompareGameRanks(ga_.BlackGameRank, gb_.BlackGameRank)) return c;
    if (int c = CompareGameRanks(ga_.WhiteGameRank, gb_.WhiteGameRank)) return c;
    if (int c = Text(tsBlack)) return c;
    return Text(tsWhite);
  }
  int WhiteRankOrder() const {
    if (int c = CompareGameRanks(ga_.WhiteGameRank, gb_.WhiteGameRank)) return c;
    if (int c = CompareGameRanks(ga_.BlackGameRank, gb_.BlackGameRank)) return c;
    if (int c = Text(tsWhite)) return c;
    return Text(tsBlack);
  }
  int SourceOrder() const {
    if (int c = Text(tsSource)) return c;
    if (int c = Descending(FirstPage(ga_), FirstPage(gb_))) return c;
    if (int c = Descending(FirstDia(ga_), FirstDia(gb_))) return c;
    if (int c = CompareDates(ga_, gb_)) return c;
    return WhiteRankOrder();
  }

  const TSortGame& a_;
  const TSortGame& b_;
  const TGame& ga_;
  const TGame& gb_;
};

// The characters are removed, not replaced, so a line break between two words joins them.
std::string WithoutBreaks(std::string text) {
  std::erase_if(text, [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
  return text;
}

}  // namespace

void TLangListItems::SetItemText(std::uint32_t key, const std::string& text, std::uint16_t style,
                                 TLanguage language) {
  // Empty text adds nothing and leaves any existing item with that key as it was.
  if (text.empty()) return;
  // Keys stay unique within Items: an existing item is overwritten in place and keeps its
  // position.
  for (auto& item : Items)
    if (item.Key == key) {
      item = {key, language, style, text};
      return;
    }
  Items.push_back({key, language, style, text});
}

const TLangListItem* TLangListItems::Find(std::uint32_t key) const {
  for (const auto& item : Items)
    if (item.Key == key) return &item;
  return nullptr;
}

// Lists exactly the elements TComparer::Run has cases for; SortBy reorders only for these.
bool HasGameComparison(TGameInfoElement element) {
  switch (element) {
    case GI_BlackPlayer:
    case GI_Black:
    case GI_WhitePlayer:
    case GI_Players:
    case GI_White:
    case GI_BlackRank:
    case GI_BlackCombyRank:
    case GI_BlackBaseRank:
    case GI_WhiteRank:
    case GI_WhiteCombyRank:
    case GI_WhiteBaseRank:
    case GI_Result:
    case GI_Event:
    case GI_Source:
    case GI_Sources:
    case GI_Date:
    case GI_RecorderName:
    case GI_Komi:
    case GI_Handicap:
    case GI_BoardSize:
    case GI_NumberOfMoves:
      return true;
    default:
      return false;
  }
}

int CompareGames(TGameInfoElement element, const TGame& a, const TGame& b) {
  // Fresh caches on every call, so each call lowers its texts anew.
  TSortGame sa{&a, {}}, sb{&b, {}};
  return TComparer(sa, sb).Run(element);
}

// Compares one element's text only, without the tie-breakers of CompareGames.
int CompareGameTexts(const TGame& a, const TGame& b, TGameInfoElement element) {
  const TLangText ta = ElementText(a, element), tb = ElementText(b, element);
  const TTextKey ka{ta.Language, LowerText(ta.Language, ta.Text), true};
  const TTextKey kb{tb.Language, LowerText(tb.Language, tb.Text), true};
  return CompareKeys(ka, kb);
}

TGamesList::TGamesList() : columns_(ShortElementOrder()) {}

TGamesList::~TGamesList() {
  Clear();
}

// Maps a shown index to its place in items_; reversed with 5 items, shown 0 is stored at 4. Out of
// range gives -1, which the accessors turn into null, false or no action.
int TGamesList::Storage(int i) const {
  if (i < 0 || i >= Count()) return -1;
  return reversed_ ? Count() - 1 - i : i;
}

int TGamesList::Append(TItem item) {
  // The row is built before the item is stored, so OnAdded already sees it.
  if (makeRows_) BuildRow(*item.look);
  items_.push_back(std::move(item));
  const int index = Count() - 1;
  // OnAdded receives the new count; returning false stops the list, which makes SortBy a no-op.
  if (OnAdded) SetStopped(!OnAdded(*this, Count()));
  return index;
}

int TGamesList::AddGame(const TGame& game) {
  TItem item;
  // The game is deep-copied into an owned look, so the caller's game may go away; Delete and Clear
  // free the copy.
  item.owned = std::make_unique<TGameLook>();
  InitGame(item.owned->Game);
  CopyGame(game, item.owned->Game);
  item.look = item.owned.get();
  return Append(std::move(item));
}

// A placeholder game holding only its number; BuildRow shows the marker in its first shown column.
int TGamesList::AddUnreadable(std::int32_t gameNo, const std::string& marker) {
  TItem item;
  item.owned = std::make_unique<TGameLook>();
  InitGame(item.owned->Game);
  item.owned->Game.GameNo = gameNo;
  item.owned->Unreadable = marker;
  item.look = item.owned.get();
  return Append(std::move(item));
}

// Not owned: the caller must keep look alive while it is in the list, and its game is never freed
// here.
int TGamesList::AddGameRef(TGameLook& look) {
  TItem item;
  item.look = &look;
  return Append(std::move(item));
}

TGameLook* TGamesList::LookAt(int i) {
  const int s = Storage(i);
  return s < 0 ? nullptr : items_[static_cast<std::size_t>(s)].look;
}

TGame* TGamesList::GameAt(int i) {
  TGameLook* look = LookAt(i);
  return look == nullptr ? nullptr : &look->Game;
}

const TLangListItems* TGamesList::RowAt(int i) const {
  const int s = Storage(i);
  return s < 0 ? nullptr : items_[static_cast<std::size_t>(s)].look->Row.get();
}

bool TGamesList::Owned(int i) const {
  const int s = Storage(i);
  return s >= 0 && items_[static_cast<std::size_t>(s)].owned != nullptr;
}

void TGamesList::Delete(int i) {
  const int s = Storage(i);
  if (s < 0) return;
  auto& item = items_[static_cast<std::size_t>(s)];
  // FreeGame releases the game's contents before erase destroys the owned look.
  if (item.owned) FreeGame(item.owned->Game);
  items_.erase(items_.begin() + s);
}

void TGamesList::Clear() {
  for (auto& item : items_)
    if (item.owned) FreeGame(item.owned->Game);
  items_.clear();
}

namespace {

// Later checks win, so Style2 beats Style3, which beats Style1; flags with both Style1 and Style2
// give 2.
std::uint16_t RowStyle(std::uint16_t flags) {
  std::uint16_t style = kRowNormal;
  if (flags & kGameFlagStyle1) style = 1;
  if (flags & kGameFlagStyle3) style = 3;
  if (flags & kGameFlagStyle2) style = 2;
  return style;
}

}  // namespace

void TGamesList::BuildRow(TGameLook& look) const {
  TLangListItems row = GameRow(look.Game, columns_);
  // A game whose record could not be read says so in its first shown column.
  if (!look.Unreadable.empty()) {
    const auto first = std::find_if(columns_.begin(), columns_.end(),
                                    [](TGameInfoElement c) { return c != GI_Empty; });
    // If every column is GI_Empty, the marker is not shown.
    if (first != columns_.end())
      row.SetItemText(*first, look.Unreadable, RowStyle(look.Game.Flags), kEnglish);
  }
  look.Row = std::make_unique<TLangListItems>(std::move(row));
}

TLangListItems GameRow(const TGame& game, const TGameInfoElementOrder& columns) {
  TLangListItems row;
  const std::uint16_t style = RowStyle(game.Flags);
  for (TGameInfoElement column : columns) {
    TLangText t = ElementText(game, column);
    // Only player names are shown in their own language; other texts need English. Texts
    // of no language (every text the SGF reader makes) are shown too.
    const bool player = column == GI_BlackPlayer || column == GI_WhitePlayer;
    // A cleared text adds no item, since SetItemText ignores empty text, so that column stays
    // empty in the row.
    if (t.Language != kEnglish && t.Language != kNoLanguage && !player) t.Text.clear();
    row.SetItemText(column, WithoutBreaks(std::move(t.Text)), style, t.Language);
  }
  return row;
}

void TGamesList::RebuildRows() {
  // With rows off, existing rows are dropped to free them.
  for (auto& item : items_) {
    if (makeRows_)
      BuildRow(*item.look);
    else
      item.look->Row.reset();
  }
}

void TGamesList::SetMakeRows(bool makeRows) {
  if (makeRows == makeRows_) return;
  makeRows_ = makeRows;
  RebuildRows();
}

void TGamesList::SetColumns(const TGameInfoElementOrder& columns) {
  columns_ = columns;
  RebuildRows();
}

void TGamesList::Renumber() {
  for (int i = 0; i < Count(); ++i) {
    TGameLook* look = LookAt(i);
    if (look == nullptr || !look->Row) continue;
    // The number cell takes the style of the row's first item, or the normal style for an empty
    // row.
    const std::uint16_t style = look->Row->Items.empty() ? kRowNormal : look->Row->Items[0].Style;
    // Key 0 holds the shown number, counted in visible order, so after a reversal the numbers
    // still run 1, 2, 3 from the top.
    look->Row->SetItemText(0, std::to_string(i + 1), style, kEnglish);
  }
}

void TGamesList::SortBy(TGameInfoElement element) {
  if (stopped_) return;
  // Choosing the sorted column again flips the view order without re-sorting.
  if (element == sortColumn_) {
    reversed_ = !reversed_;
    Renumber();
    return;
  }
  // A column without a comparison is remembered as the sort column but leaves the order and
  // direction as they are.
  if (!HasGameComparison(element)) {
    sortColumn_ = element;
    return;
  }
  reversed_ = false;
  // Sorting indices over cached keys keeps each game's lowered texts with it and moves each item
  // only once, when items_ is rebuilt below. std::sort is not stable, so games that tie on every
  // key may come out in any order.
  std::vector<TSortGame> keys(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) keys[i].Game = &items_[i].look->Game;
  std::vector<std::size_t> order(items_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return TComparer(keys[x], keys[y]).Run(element) < 0;
  });
  std::vector<TItem> sorted;
  sorted.reserve(items_.size());
  for (std::size_t i : order) sorted.push_back(std::move(items_[i]));
  items_ = std::move(sorted);
  sortColumn_ = element;
  Renumber();
}

void TGamesList::SetStopped(bool stopped) {
  // Callbacks fire only on a change: stopping calls OnStarted, and resuming calls OnResumed with
  // false.
  if (stopped == stopped_) return;
  stopped_ = stopped;
  if (stopped) {
    if (OnStarted) OnStarted(*this);
  } else if (OnResumed) {
    OnResumed(*this, false);
  }
}

}  // namespace kessaro
