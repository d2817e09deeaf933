/*
 * Keeps a paged list of a sub base's games for a window host. SetSubBase counts the games, and
 * ChooseIndex picks a sort index (item 0 is the sub base's own order). Search turns the from/to
 * texts into ranges of index positions and the total, then loads the first page. NextPos and
 * PriorPos walk either the sub base's chain or those ranges. LoadPage reads up to pageSize_ games
 * into list_, tracking firstPos_, lastPos_ and shown_, which NextPage and PriorPage move;
 * backward_ reverses their direction. Search texts go into two histories shared by the process.
 */
#include "lists/SubBaseList.h"

#include <algorithm>
#include <cctype>

#include "bases/SubBase.h"
#include "lists/GamesQuery.h"
#include "records/GameFunc.h"
#include "strings/StringsHolder.h"

namespace kessaro {
namespace {

// A sub base enumerated for its count stops here: a hostile chain cannot run away.
constexpr int kMaxEnumerated = 0x1000000;

// A null index counts as no player index. ChooseIndex uses this test to keep the search texts when
// moving between player indexes.
bool PlayerElement(const TBaseSorting* index) {
  if (index == nullptr) return false;
  const TGameInfoElement e = index->KeyElement(0);
  return e == GI_Player || e == GI_BlackPlayer || e == GI_WhitePlayer;
}

std::string AsciiLower(std::string text) {
  // The cast to unsigned char keeps std::tolower's argument in its defined range for bytes above
  // 127, such as those of UTF-8 text.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Empty texts are never kept. A repeated text moves to the front instead of appearing twice, and
// the oldest ones drop off past kLimit.
void TSearchHistory::Add(const std::string& text) {
  if (text.empty()) return;
  std::erase(texts_, text);
  texts_.push_front(text);
  while (texts_.size() > kLimit) texts_.pop_back();
}

// One history shared by every list in the process, created on first use; SharedToHistory keeps the
// "to" texts the same way.
TSearchHistory& SharedFromHistory() {
  static TSearchHistory history;
  return history;
}

TSearchHistory& SharedToHistory() {
  static TSearchHistory history;
  return history;
}

TSubBaseList::TSubBaseList(TSubBaseListHost& host) : host_(host) {
  list_.SetMakeRows(true);
}

TSubBaseList::~TSubBaseList() = default;

void TSubBaseList::SetSubBase(TSubBase* subBase) {
  subBase_ = subBase;
  index_ = nullptr;
  indexes_.clear();
  indexItem_ = 0;
  gameCount_ = 0;
  // Walks the whole chain so the count is known before any page. Without an index this count is
  // also the total.
  if (subBase_ != nullptr)
    for (std::uint32_t id = subBase_->FirstGame(); id != 0 && gameCount_ < kMaxEnumerated;
         id = subBase_->NextGame(id))
      ++gameCount_;
  host_.ListChanged();
}

void TSubBaseList::SetIndexes(const std::vector<TBaseSorting*>& indexes) {
  indexes_ = indexes;
  // Item 0 is the sub base's own order, so new indexes start unsorted; no search runs here.
  indexItem_ = 0;
  index_ = nullptr;
  host_.ListChanged();
}

void TSubBaseList::SetPageSize(int pageSize) {
  pageSize_ = std::max(1, pageSize);
}

std::vector<std::string> TSubBaseList::IndexItems() const {
  std::vector<std::string> items{Strings().Output(outNothing)};
  for (const TBaseSorting* s : indexes_) items.push_back(s->Name());
  return items;
}

void TSubBaseList::ChooseIndex(int item) {
  // Items out of range fall back to item 0. Item n names indexes_[n - 1], because IndexItems puts
  // the no-index entry first.
  if (item < 0 || item > static_cast<int>(indexes_.size())) item = 0;
  indexItem_ = item;
  TBaseSorting* chosen = item == 0 ? nullptr : indexes_[static_cast<std::size_t>(item - 1)];
  if (chosen != index_) {
    backward_ = false;
    // Texts are kept only between two player indexes, where a name still matches the key; any
    // other change clears both.
    if (!(PlayerElement(index_) && PlayerElement(chosen))) fromText_.clear(), toText_.clear();
    index_ = chosen;
    Search();
  }
  host_.ListChanged();
}

void TSubBaseList::SetRangeMode(bool rangeMode) {
  rangeMode_ = rangeMode;
  // Entering or leaving range mode drops the "to" text; the list is not searched again here.
  toText_.clear();
  host_.ListChanged();
}

void TSubBaseList::SetBackward(bool backward) {
  backward_ = backward;
  Search();
}

// Without an index, positions are game identifiers in the sub base's chain; with one, they are
// entry positions in the inclusive ranges_. For example, ranges 3-5 and 10-12 give NextPos(5) = 10
// and NextPos(12) = 0, which marks the end.
std::uint32_t TSubBaseList::NextPos(std::uint32_t p) const {
  if (index_ == nullptr) {
    if (subBase_ == nullptr) return 0;
    return p == 0 ? subBase_->FirstGame() : subBase_->NextGame(p);
  }
  if (ranges_.empty()) return 0;
  if (p == 0) return ranges_.front().First;
  for (const TSortRange& r : ranges_) {
    if (p >= r.First && p < r.Last) return p + 1;
    if (r.First > p) return r.First;
  }
  return 0;
}

// Mirrors NextPos, with 0 starting from the last position. With ranges 3-5 and 10-12, PriorPos(10)
// = 5 and PriorPos(3) = 0.
std::uint32_t TSubBaseList::PriorPos(std::uint32_t p) const {
  if (index_ == nullptr) {
    if (subBase_ == nullptr) return 0;
    return p == 0 ? subBase_->LastGame() : subBase_->PriorGame(p);
  }
  if (ranges_.empty()) return 0;
  if (p == 0) return ranges_.back().Last;
  for (auto r = ranges_.rbegin(); r != ranges_.rend(); ++r) {
    if (p > r->First && p <= r->Last) return p - 1;
    if (r->Last < p) return r->Last;
  }
  return 0;
}

void TSubBaseList::ClearList() {
  list_.Clear();
}

void TSubBaseList::Search() {
  loading_ = false;
  ranges_.clear();
  total_ = 0;
  // A "to" text alone, or one that sorts before the "from" text, changes places with it.
  std::string from = AsciiLower(fromText_), to = AsciiLower(toText_);
  // Texts are compared lowercased, in English order; for example, "smith" to "adams" becomes
  // "adams" to "smith".
  if ((!from.empty() && !to.empty() && CompareInLanguage(kEnglish, from, to, true) > 0) ||
      (from.empty() && !to.empty())) {
    std::swap(fromText_, toText_);
    std::swap(from, to);
  }
  // The histories take the texts after the swap, so they hold them in from/to order; Add drops
  // empty ones.
  SharedFromHistory().Add(fromText_);
  SharedToHistory().Add(toText_);

  if (index_ == nullptr) {
    const std::uint32_t first = subBase_ == nullptr ? 0 : subBase_->FirstGame();
    // Without an index this range only marks that the sub base is not empty. NextPos and PriorPos
    // walk the chain, and the count comes from gameCount_.
    if (first != 0) ranges_.push_back({first, static_cast<std::uint32_t>(gameCount_)});
    total_ = static_cast<std::uint32_t>(gameCount_);
  } else {
    ranges_ = SearchRanges(*index_, from, to);
  }
  ClearList();
  firstPos_ = NextPos(0);
  lastPos_ = PriorPos(0);
  shown_ = 0;
  const std::string& totalWord = Strings().Output(outTotal);
  const std::string& foundWord = Strings().Output(outGamesFound);
  if (ranges_.empty()) {
    total_ = 0;
    totalText_ = totalWord + " 0 " + foundWord + ".";
    host_.ListChanged();
    return;
  }
  // Ranges are inclusive, so 3-5 and 10-12 give a total of 6.
  if (index_ != nullptr)
    for (const TSortRange& r : ranges_) total_ += r.Last - r.First + 1;
  // A player index holds every game once per player.
  const std::uint32_t shownTotal =
      index_ != nullptr && index_->KeyElement(0) == GI_Player && from.empty() ? total_ / 2 : total_;
  // Only the text is halved; total_ still bounds the rows read. With a search text nothing is
  // halved.
  totalText_ = totalWord + " " + std::to_string(shownTotal) + " " + foundWord + ".";
  // A backward list starts at the last position and pages towards the first.
  LoadPage(backward_ ? lastPos_ : firstPos_);
  host_.ListChanged();
}

void TSubBaseList::LoadOne(std::uint32_t position) {
  TGame game;
  InitGame(game);
  // Without an index the position is itself the game's identifier; with one, the index entry at
  // that position gives it.
  game.GameNo = static_cast<std::int32_t>(index_ == nullptr ? position : index_->EntryAt(position));
  const std::int32_t gameNo = game.GameNo;
  subBase_->LoadGame(game);
  // A GameNo left nonzero adds the game. At 0 with no errors taken, the entry is skipped;
  // TakeErrors also clears the errors it reports.
  if (game.GameNo != 0)
    list_.AddGame(game);
  else if (subBase_->TakeErrors() != 0)
    // A variation has no record; a record whose read failed leaves errors behind.
    list_.AddUnreadable(gameNo, Strings().Output(outRecordUnreadable));
  FreeGame(game);
}

void TSubBaseList::LoadPage(std::uint32_t a) {
  // loading_ blocks a second load while one runs and doubles as the cancel flag set below.
  if (loading_ || subBase_ == nullptr) return;
  loading_ = true;
  host_.LoadingBegins();
  int taken = 0;
  // The start position becomes the page's near end; the loop moves the far end with each game
  // read.
  if (!backward_)
    firstPos_ = a;
  else
    lastPos_ = a;
  // Stops at the end of the positions, at a full page, at the total, or when the host's progress
  // call returns true to cancel.
  while (a != 0 && taken < pageSize_ && shown_ < static_cast<int>(total_) && loading_) {
    LoadOne(a);
    ++taken;
    ++shown_;
    if (!backward_) {
      lastPos_ = a;
      a = NextPos(a);
    } else {
      firstPos_ = a;
      a = PriorPos(a);
    }
    if (host_.LoadingProgress(list_.Count())) loading_ = false;
  }
  loading_ = false;
  host_.LoadingEnds();
  // Index order is already the list order, so the rows only get new numbers.
  if (index_ != nullptr) {
    list_.Renumber();
  } else {
    list_.SortBy(GI_Empty);  // a fresh sort, not the reversal of the last page's
    list_.SortBy(GI_WhiteRank);
  }
}

void TSubBaseList::NextPage() {
  if (!NextEnabled() || loading_) return;
  const int oldShown = shown_;
  const std::uint32_t oldFirst = firstPos_, oldLast = lastPos_;
  const int oldRows = list_.Count();
  ClearList();
  // Backward, the next page lies before firstPos_.
  LoadPage(backward_ ? PriorPos(firstPos_) : NextPos(lastPos_));
  if (list_.Count() == 0) {
    // Nothing followed: the last page again.
    if (!backward_)
      lastPos_ = PriorPos(oldFirst);
    else
      firstPos_ = NextPos(oldLast);
    // Going forward, lastPos_ = PriorPos(oldFirst) makes NextPos(lastPos_) the old page's first
    // position, so the same page loads again. shown_ returns to its count before that page.
    shown_ = oldShown - oldRows;
    LoadPage(backward_ ? PriorPos(firstPos_) : NextPos(lastPos_));
  }
  host_.ListChanged();
}

bool TSubBaseList::PriorEnabled() const {
  // Backward, an earlier page exists while lastPos_ is short of the last position; forward, while
  // firstPos_ is past the first.
  return backward_ ? lastPos_ < PriorPos(0) : NextPos(0) < firstPos_;
}

void TSubBaseList::PriorPage() {
  if (!PriorEnabled() || loading_) return;
  // shown_ first drops this page's rows, then one more per step back. For example, with rows
  // 101-120 shown and a page size of 50, it falls to 100, then to 50 as p steps back to 51;
  // loading 51-100 brings it back to 100.
  shown_ -= list_.Count();
  ClearList();
  std::uint32_t p = backward_ ? lastPos_ : firstPos_;
  for (int i = 0; i < pageSize_; ++i) {
    p = backward_ ? NextPos(p) : PriorPos(p);
    --shown_;
    // Running off the start begins again at the first position, with nothing counted.
    if (p == 0) {
      p = backward_ ? PriorPos(0) : NextPos(0);
      shown_ = 0;
      break;
    }
  }
  shown_ = std::max(shown_, 0);
  LoadPage(p);
  host_.ListChanged();
}

void TSubBaseList::ForEachGame(const std::vector<int>& rows,
                               const std::function<void(const TGame&)>& each) {
  for (const int row : rows) {
    TGame* game = list_.GameAt(row);
    if (game == nullptr || subBase_ == nullptr) continue;
    // Page rows may lack moves, so the whole game is read again for the callback, and its errors
    // are taken and dropped.
    if ((game->Flags & kGameHasMoves) == 0) {
      TGame whole;
      InitGame(whole);
      whole.GameNo = game->GameNo;
      subBase_->LoadGame(whole);
      subBase_->TakeErrors();
      const bool loaded = whole.GameNo != 0 && (whole.Flags & kGameHasMoves) != 0;
      if (loaded) each(whole);
      FreeGame(whole);
      if (loaded) continue;
    }
    // A game whose moves cannot be read goes as the page holds it.
    if (game->GameNo != 0) each(*game);
  }
}

void TSubBaseList::OpenGame(int row) {
  ForEachGame({row}, [this](const TGame& game) { host_.OpenGame(game); });
  // With autoClose_, the list is activated and the window closes once the game has been handed to
  // the host.
  if (autoClose_) {
    host_.ListActivated();
    host_.CloseWindow();
  }
}

void TSubBaseList::Activated() {
  host_.ListActivated();
  host_.WindowsChanged();
  host_.ListChanged();
}

}  // namespace kessaro
