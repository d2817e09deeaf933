#pragma once
// The games list window's logic: the games of one sub base, page by page, in the order of the
// sub base or of one of its sort indexes, searched by a word or a range of words, forwards or
// backwards; and the small "Games Loading...." window's state. The view implements
// TSubBaseListHost and forwards the user's actions; it holds no rule.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "bases/BaseSorting.h"
#include "bases/GamesList.h"
#include "records/GameTypes.h"

namespace kessaro {

class TSubBase;

// The search texts typed in any games list window, newest first, shared by all of them.
class TSearchHistory {
 public:
  static constexpr std::size_t kLimit = 20;
  // Moves the text to the top (adding it when new) and drops what lies beyond the limit.
  void Add(const std::string& text);
  const std::deque<std::string>& Texts() const { return texts_; }
  void Clear() { texts_.clear(); }

 private:
  std::deque<std::string> texts_;
};
TSearchHistory& SharedFromHistory();
TSearchHistory& SharedToHistory();

// What the games list logic asks of its window. Every call comes from the UI thread.
class TSubBaseListHost {
 public:
  virtual ~TSubBaseListHost() = default;
  // The page, the total, the buttons, the texts or the mode changed: show them again.
  virtual void ListChanged() = 0;
  // Loading a page begins and ends (the workspace shows its progress window between them).
  virtual void LoadingBegins() {}
  virtual void LoadingEnds() {}
  // After each game of a page is loaded, with the games loaded so far; true ends the page.
  virtual bool LoadingProgress(int /*count*/) { return false; }
  virtual void OpenGame(const TGame& /*game*/) {}
  virtual void ListActivated() {}
  virtual void WindowsChanged() {}
  virtual void CloseWindow() {}
};

class TSubBaseList {
 public:
  static constexpr int kDefaultPageSize = 100;

  explicit TSubBaseList(TSubBaseListHost& host);
  ~TSubBaseList();
  TSubBaseList(const TSubBaseList&) = delete;
  TSubBaseList& operator=(const TSubBaseList&) = delete;

  // The sub base shown (not owned); no index is chosen afterwards.
  void SetSubBase(TSubBase* subBase);
  // The sort indexes of the sub base (not owned), in the holder's order; none is chosen.
  void SetIndexes(const std::vector<TBaseSorting*>& indexes);
  void SetPageSize(int pageSize);
  void SetColumns(const TGameInfoElementOrder& columns) { list_.SetColumns(columns); }

  // The index box: item 0 is "Nothing", then each index by name.
  std::vector<std::string> IndexItems() const;
  int IndexItem() const { return indexItem_; }
  // A new choice of the index box: a new index searches again; typed texts are kept only
  // between two player indexes.
  void ChooseIndex(int item);
  TBaseSorting* Index() const { return index_; }

  // The search texts (UTF-8) as typed.
  const std::string& FromText() const { return fromText_; }
  const std::string& ToText() const { return toText_; }
  void SetFromText(const std::string& text) { fromText_ = text; }
  void SetToText(const std::string& text) { toText_ = text; }
  bool RangeMode() const { return rangeMode_; }
  // Range mode shows an emptied "to" box; word mode hides and empties it.
  void SetRangeMode(bool rangeMode);
  bool Backward() const { return backward_; }
  // The direction buttons: set the direction and search again.
  void SetBackward(bool backward);
  bool SearchEnabled() const { return index_ != nullptr; }

  // Searches with the texts and the index chosen, and shows the first page.
  void Search();
  void NextPage();
  void PriorPage();
  bool PriorEnabled() const;
  bool NextEnabled() const { return shown_ < static_cast<std::int64_t>(total_); }

  // "Total N games found." (the number halved for a player index without a search text).
  const std::string& TotalText() const { return totalText_; }
  std::uint32_t Total() const { return total_; }
  int GameCount() const { return gameCount_; }
  std::uint32_t FirstPos() const { return firstPos_; }
  std::uint32_t LastPos() const { return lastPos_; }
  int Shown() const { return shown_; }
  bool Loading() const { return loading_; }
  // Ends the page being loaded after the game in hand (the progress window's stop).
  void StopLoading() { loading_ = false; }

  // The page's games, in list order.
  TGamesList& Games() { return list_; }
  const TGamesList& Games() const { return list_; }
  int RowCount() const { return list_.Count(); }

  bool AutoClose() const { return autoClose_; }
  void SetAutoClose(bool autoClose) { autoClose_ = autoClose; }
  // A double click or "Open Game" on a row.
  void OpenGame(int row);
  // Calls `each` with the game of every row, whole (with its moves, loaded from the sub base
  // when the page holds only its information), in the order given; rows without a game are
  // skipped.
  void ForEachGame(const std::vector<int>& rows, const std::function<void(const TGame&)>& each);
  // The window became active.
  void Activated();

  // The positions of the search result, 0 asking for the first or the last one.
  std::uint32_t NextPos(std::uint32_t p) const;
  std::uint32_t PriorPos(std::uint32_t p) const;

 private:
  void LoadPage(std::uint32_t a);
  void LoadOne(std::uint32_t position);
  void ClearList();

  TSubBaseListHost& host_;
  TSubBase* subBase_ = nullptr;
  std::vector<TBaseSorting*> indexes_;
  TBaseSorting* index_ = nullptr;
  int indexItem_ = 0;
  std::vector<TSortRange> ranges_;  // in position order, disjoint
  std::uint32_t firstPos_ = 0, lastPos_ = 0;
  std::uint32_t total_ = 0;
  int shown_ = 0;
  int pageSize_ = kDefaultPageSize;
  int gameCount_ = 0;
  bool backward_ = false;
  bool rangeMode_ = false;
  bool autoClose_ = false;
  bool loading_ = false;
  std::string fromText_, toText_;
  std::string totalText_;
  TGamesList list_;
};

// The state of the "Games Loading...." window: a count against a maximum and a stop request.
class TLoadGameListProgress {
 public:
  void SetMaximum(int maximum) { maximum_ = maximum; }
  void SetCount(int count) { count_ = count; }
  int Maximum() const { return maximum_; }
  int Count() const { return count_; }
  std::string CountText() const { return std::to_string(count_); }
  void Stop() { stop_ = true; }
  // Whether Stop was asked since the last call; clears the request.
  bool TakeStop() {
    const bool stop = stop_;
    stop_ = false;
    return stop;
  }

 private:
  int maximum_ = 100;
  int count_ = 0;
  bool stop_ = false;
};

}  // namespace kessaro
