// The games list window's logic over an in-memory sub base of named games and small sort
// indexes written for each test: totals, paging both ways, the search texts and their history,
// the index choice, stopping a page and opening a game.
#include "lists/SubBaseList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bases/SubBase.h"
#include "lists/GamesQuery.h"
#include "lists/SubBaseListFixture.h"
#include "platform/CodePage.h"
#include "records/GameFunc.h"
#include "strings/StringsHolder.h"

namespace kessaro {
namespace {

using test::MakeIndex;
using test::TNamedGames;

// Host that records what the list asks of it. ListChanged is counted, the loading, activation and
// close calls are kept in order in events, and the number of each opened game goes into opened.
struct TRecordingHost : TSubBaseListHost {
  void ListChanged() override { ++changes; }
  void LoadingBegins() override { events.push_back("begin"); }
  void LoadingEnds() override { events.push_back("end"); }
  // The list is told to stop only through this return value. When the count handed in equals
  // stopAt, a stop is requested, so with stopAt 30 the page that is loading ends holding games 1
  // to 30.
  bool LoadingProgress(int count) override {
    progress.SetCount(count);
    if (count == stopAt) progress.Stop();
    return progress.TakeStop();
  }
  void OpenGame(const TGame& game) override { opened.push_back(game.GameNo); }
  void ListActivated() override { events.push_back("activated"); }
  void CloseWindow() override { events.push_back("close"); }
  int changes = 0;
  int stopAt = -1;
  TLoadGameListProgress progress;
  std::vector<std::string> events;
  std::vector<std::int32_t> opened;
};

// Fixture that owns the game source, the sub base, the recording host and the list under test.
// host_ is declared before list_ because members are built in declaration order and list_ takes
// host_ by reference.
class SubBaseList : public ::testing::Test {
 protected:
  // Binds the sub base to a fresh source of `games` unnamed games and sets the page size. It then
  // runs Search before SetIndexes, so the first page is loaded without an index. A failing ASSERT
  // here returns from Open only, not from the test.
  void Open(std::uint32_t games, std::vector<TBaseSorting*> indexes = {}, int pageSize = 100) {
    source_ = std::make_unique<TNamedGames>(games);
    ASSERT_TRUE(subBase_.Bind(source_.get(), nullptr, nullptr));
    list_.SetSubBase(&subBase_);
    list_.SetPageSize(pageSize);
    list_.Search();
    list_.SetIndexes(indexes);
  }
  // The games of the page, in list order.
  std::vector<std::int32_t> Page() {
    std::vector<std::int32_t> ids;
    // Reads the game number of each row in row order, from 0 to RowCount() - 1.
    for (int i = 0; i < list_.RowCount(); ++i) ids.push_back(list_.Games().GameAt(i)->GameNo);
    return ids;
  }
  // Without an index a page is sorted by the white rank, then by name: its games as a set.
  std::vector<std::int32_t> PageSet() {
    std::vector<std::int32_t> ids = Page();
    // Sorting makes a comparison with Span independent of the order of the rows.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Both ends are included: Span(201, 250) holds 50 numbers.
  static std::vector<std::int32_t> Span(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> ids;
    for (std::int32_t i = first; i <= last; ++i) ids.push_back(i);
    return ids;
  }
  // The histories are reached through free functions, not through list_, so they outlive each
  // test's list. Clearing them keeps one test's search texts out of the next, such as the history
  // test's count of 20.
  void TearDown() override {
    SharedFromHistory().Clear();
    SharedToHistory().Clear();
  }
  std::unique_ptr<TNamedGames> source_;
  TSubBase subBase_;
  TRecordingHost host_;
  TSubBaseList list_{host_};
};

// With no games, both page buttons stay disabled and calling NextPage and PriorPage still leaves
// no rows.
TEST_F(SubBaseList, EmptySubBaseShowsTotalZeroAndNoPage) {
  Open(0);
  EXPECT_EQ(list_.TotalText(), "Total 0 games found.");
  EXPECT_EQ(list_.RowCount(), 0);
  EXPECT_FALSE(list_.NextEnabled());
  EXPECT_FALSE(list_.PriorEnabled());
  list_.NextPage();
  list_.PriorPage();
  EXPECT_EQ(list_.RowCount(), 0);
}

// 250 games in pages of 100 run forwards as 1-100, 101-200 and 201-250, where the last page is
// short.
TEST_F(SubBaseList, PagesOf100Over250GamesBothWays) {
  Open(250);
  EXPECT_EQ(list_.TotalText(), "Total 250 games found.");
  EXPECT_EQ(PageSet(), Span(1, 100));
  EXPECT_FALSE(list_.PriorEnabled());
  EXPECT_TRUE(list_.NextEnabled());
  list_.NextPage();
  EXPECT_EQ(PageSet(), Span(101, 200));
  list_.NextPage();
  EXPECT_EQ(PageSet(), Span(201, 250));
  EXPECT_FALSE(list_.NextEnabled());
  list_.NextPage();  // disabled: nothing changes
  EXPECT_EQ(PageSet(), Span(201, 250));
  list_.PriorPage();
  EXPECT_EQ(PageSet(), Span(101, 200));
  EXPECT_TRUE(list_.NextEnabled());
  list_.PriorPage();
  EXPECT_EQ(PageSet(), Span(1, 100));
  EXPECT_FALSE(list_.PriorEnabled());

  // Going backward reloads from the far end: 151-250, then 51-150, then the short page 1-50. Prior
  // is disabled again at the first page of the new direction.
  list_.SetBackward(true);
  EXPECT_EQ(PageSet(), Span(151, 250));
  EXPECT_FALSE(list_.PriorEnabled());
  list_.NextPage();
  list_.NextPage();
  EXPECT_EQ(PageSet(), Span(1, 50));
  EXPECT_FALSE(list_.NextEnabled());
  list_.PriorPage();
  EXPECT_EQ(PageSet(), Span(51, 150));
  list_.PriorPage();
  EXPECT_EQ(PageSet(), Span(151, 250));
  EXPECT_FALSE(list_.PriorEnabled());
}

// The stop comes on the first page, which keeps the 30 games loaded. Loading still ends with an
// "end" event and Loading() turns false.
TEST_F(SubBaseList, StopEndsThePageWithTheGamesLoadedSoFar) {
  host_.stopAt = 30;
  Open(250);
  EXPECT_EQ(PageSet(), Span(1, 30));
  EXPECT_EQ(host_.progress.Count(), 30);
  EXPECT_FALSE(list_.Loading());
  EXPECT_EQ(host_.events.back(), "end");
  // Back to -1 so the later pages load in full.
  host_.stopAt = -1;
  // The next page starts after the last game shown, 31, and holds a full 100 games (31-130). The
  // prior page from there is 1-100, not the short 1-30.
  list_.NextPage();  // the next page follows the games shown
  EXPECT_EQ(PageSet(), Span(31, 130));
  list_.PriorPage();
  EXPECT_EQ(PageSet(), Span(1, 100));
}

// 21 distinct searches leave 20 texts, newest first, so name1 drops out. Searching the stored text
// name10 again moves it to the front without adding an entry, so name2 stays last.
TEST_F(SubBaseList, SearchHistoryKeepsTheLatest20DistinctTexts) {
  Open(3);
  for (int i = 1; i <= 21; ++i) {
    list_.SetFromText("name" + std::to_string(i));
    list_.Search();
  }
  const auto& texts = SharedFromHistory().Texts();
  ASSERT_EQ(texts.size(), 20u);
  EXPECT_EQ(texts.front(), "name21");
  EXPECT_EQ(texts.back(), "name2");  // the first one went out
  list_.SetFromText("name10");
  list_.Search();
  EXPECT_EQ(texts.size(), 20u);
  EXPECT_EQ(texts.front(), "name10");
  EXPECT_EQ(texts.back(), "name2");
}

// Players in key order: cho (3), kato (1), kitani (2), otake (4).
class IndexedList : public SubBaseList {
 protected:
  // Builds four indexes whose entries are given in key order, as MakeIndex requires, then offers
  // them as choices 1 to 4 after "Nothing" at 0. "both" has two entries per game (3: cho and x, 4:
  // go and otake, 1: kato and takagawa, 2: kitani and sakata). whites covers only games 4 and 2,
  // and dates covers only games 2, 3 and 1.
  void SetUp() override {
    players_ = MakeIndex("players.sbx", {GI_BlackPlayer},
                         {{3, "cho"}, {1, "kato"}, {2, "kitani"}, {4, "otake"}});
    whites_ = MakeIndex("whites.sbx", {GI_WhitePlayer}, {{4, "go"}, {2, "sakata"}});
    both_ = MakeIndex("both.sbx", {GI_Player},
                      {{3, "cho"},
                       {4, "go"},
                       {1, "kato"},
                       {2, "kitani"},
                       {4, "otake"},
                       {2, "sakata"},
                       {1, "takagawa"},
                       {3, "x"}});
    dates_ = MakeIndex("dates.sbx", {GI_Date}, {{2, "1933"}, {3, "1980"}, {1, "1990"}});
    Open(4, {players_.get(), whites_.get(), both_.get(), dates_.get()});
  }
  std::unique_ptr<TBaseSorting> players_, whites_, both_, dates_;
};

// Rows follow key order (3, 1, 2, 4). A single word picks the keys that begin with it, matched
// without regard to case as "K" shows. Two texts pick the keys between them, ends included. For
// "kb".."kc", the first key at or above "kb" is kitani and the last at or below "kc" is kato, so
// the range is empty.
TEST_F(IndexedList, WordsAndRangesOfWords) {
  list_.ChooseIndex(1);
  ASSERT_EQ(list_.Index(), players_.get());
  EXPECT_TRUE(list_.SearchEnabled());
  EXPECT_EQ(Page(), (std::vector<std::int32_t>{3, 1, 2, 4}));
  struct Case {
    std::string from, to;
    std::vector<std::int32_t> games;
    std::string fromAfter, toAfter;  // the boxes after the search
  } cases[] = {
      {"ki", "", {2}, "ki", ""},
      {"K", "", {1, 2}, "K", ""},
      {"cho", "kato", {3, 1}, "cho", "kato"},
      {"kato", "cho", {3, 1}, "cho", "kato"},  // swapped before searching
      {"", "kato", {1}, "kato", ""},           // a "to" text alone is the word
      {"d", "kj", {1, 2}, "d", "kj"},          // neither is a key: the keys between
      {"cho", "l", {3, 1, 2}, "cho", "l"},
      {"p", "z", {}, "p", "z"},      // nothing above "p" but otake's "o"
      {"kb", "kc", {}, "kb", "kc"},  // the neighbours cross: nothing
      {"zz", "", {}, "zz", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + ".." + c.to);
    list_.SetFromText(c.from);
    list_.SetToText(c.to);
    list_.Search();
    EXPECT_EQ(Page(), c.games);
    EXPECT_EQ(list_.FromText(), c.fromAfter);
    EXPECT_EQ(list_.ToText(), c.toAfter);
    if (c.games.empty()) {
      EXPECT_EQ(list_.TotalText(), "Total 0 games found.");
    }
  }
}

// Choice 3 is "both", which has 8 entries for 4 games, so the total text halves 8 to 4 when there
// is no search text. With "k" the 2 matching entries (kato, kitani) are shown as 2 games.
TEST_F(IndexedList, PlayerIndexTotalIsHalvedWithoutASearchText) {
  list_.ChooseIndex(3);
  EXPECT_EQ(list_.Total(), 8u);
  EXPECT_EQ(list_.TotalText(), "Total 4 games found.");
  list_.SetFromText("k");
  list_.Search();
  EXPECT_EQ(list_.TotalText(), "Total 2 games found.");
  list_.ChooseIndex(1);  // a black player index is not halved
  list_.SetFromText("");
  list_.Search();
  EXPECT_EQ(list_.TotalText(), "Total 4 games found.");
}

// Moving from black (1) to white (2) keeps both texts and resets Backward. Moving on to "both" (3)
// keeps them and searches at once: kato..otake covers kato, kitani and otake, that is games 1, 2
// and 4, while sakata is above otake. The date index (4) and "Nothing" (0) clear the texts, and
// "Nothing" disables search.
TEST_F(IndexedList, TextsAreKeptOnlyBetweenPlayerIndexes) {
  list_.ChooseIndex(1);
  list_.SetBackward(true);
  list_.SetFromText("kato");
  list_.SetToText("otake");
  list_.ChooseIndex(2);
  EXPECT_FALSE(list_.Backward());
  EXPECT_EQ(list_.FromText(), "kato");
  EXPECT_EQ(list_.ToText(), "otake");
  list_.ChooseIndex(3);
  EXPECT_EQ(list_.FromText(), "kato");
  EXPECT_EQ(Page(), (std::vector<std::int32_t>{1, 2, 4}));
  list_.ChooseIndex(4);
  EXPECT_EQ(list_.FromText(), "");
  EXPECT_EQ(list_.ToText(), "");
  list_.SetFromText("19");
  list_.ChooseIndex(0);
  EXPECT_EQ(list_.FromText(), "");
  EXPECT_FALSE(list_.SearchEnabled());
  EXPECT_EQ(list_.IndexItems(), (std::vector<std::string>{"Nothing", "players.sbx", "whites.sbx",
                                                          "both.sbx", "dates.sbx"}));
}

TEST_F(SubBaseList, PlainWordsInSixLanguagesHighBytesInEnglishOnly) {
  // Keys sort by their language prefix first: each language's "kim" is a range of its own.
  auto names = MakeIndex("names.sbx", {GI_BlackPlayer},
                         {{1, "kim", kEnglish},
                          {2, "иван", kEnglish},
                          {3, "kim", 1041},
                          {4, "kimura", 1041},
                          {5, "kim", 1042},
                          {6, "иван", 1049},
                          {7, "lee", 1049}});
  // The page size is 2, so the four "kim" matches take two pages.
  Open(7, {names.get()}, 2);
  list_.ChooseIndex(1);
  list_.SetFromText("kim");
  list_.Search();
  // The matches are games 1 (English kim), 3 and 4 (kim and kimura under 1041) and 5 (kim under
  // 1042). They are not found in a single key range but are merged across the language prefixes.
  EXPECT_EQ(list_.TotalText(), "Total 4 games found.");
  // Pages of two over the merged ranges, forwards and backwards.
  EXPECT_EQ(Page(), (std::vector<std::int32_t>{1, 3}));
  list_.NextPage();
  EXPECT_EQ(Page(), (std::vector<std::int32_t>{4, 5}));
  EXPECT_FALSE(list_.NextEnabled());
  // Backward walks the same merged matches in reverse: 5 and 4, then 3 and 1. Backward is reset
  // afterwards so the last search runs forwards.
  list_.SetBackward(true);
  EXPECT_EQ(Page(), (std::vector<std::int32_t>{5, 4}));
  list_.NextPage();
  EXPECT_EQ(Page(), (std::vector<std::int32_t>{3, 1}));
  list_.SetBackward(false);

  // The Cyrillic word finds only game 2, whose key is in English, and not game 6, whose key is
  // under 1049.
  list_.SetFromText("иван");
  list_.Search();
  EXPECT_EQ(Page(), (std::vector<std::int32_t>{2}));
}

// OpenGame takes a row number: row 2 opens game 3. Without auto close the host is not asked to
// close. With auto close, opening is followed by "activated" and then "close", and a row past the
// five rows opens nothing.
TEST_F(SubBaseList, OpenGameAndAutoClose) {
  Open(5);
  list_.OpenGame(2);
  EXPECT_EQ(host_.opened, (std::vector<std::int32_t>{3}));
  EXPECT_TRUE(host_.events.empty() || host_.events.back() != "close");
  list_.SetAutoClose(true);
  list_.OpenGame(0);
  EXPECT_EQ(host_.opened, (std::vector<std::int32_t>{3, 1}));
  ASSERT_GE(host_.events.size(), 2u);
  EXPECT_EQ(host_.events[host_.events.size() - 2], "activated");
  EXPECT_EQ(host_.events.back(), "close");
  list_.OpenGame(99);  // no such row
  EXPECT_EQ(host_.opened.size(), 2u);
}

// A game whose record does not read is a row that says so in its first column, whatever the
// columns, never a blank row nor a row left out.
TEST_F(SubBaseList, AGameThatDoesNotReadIsAMarkedRow) {
  // Source in which game 3 fails to load. TakeErrors reports ErrCorrupt once and std::exchange
  // clears the flag, so the error belongs only to the load just before.
  struct TFailingGames : TNamedGames {
    using TNamedGames::TNamedGames;
    bool LoadGame(std::uint32_t number, TGame& game) override {
      if (number != 3) return TNamedGames::LoadGame(number, game);
      failed = true;
      return false;
    }
    std::uint32_t TakeErrors() override { return std::exchange(failed, false) ? ErrCorrupt : 0; }
    bool failed = false;
  };
  source_ = std::make_unique<TFailingGames>(5);
  ASSERT_TRUE(subBase_.Bind(source_.get(), nullptr, nullptr));
  list_.SetSubBase(&subBase_);
  list_.Search();
  // The failed game still takes one of the five rows.
  ASSERT_EQ(list_.RowCount(), 5);
  const std::string marker = Strings().Output(outRecordUnreadable);
  // The second order starts with GI_Empty, so its first real column is GI_Event. This checks that
  // the marker goes to the first column that is not empty, not to position 0.
  for (const TGameInfoElementOrder& columns :
       {ShortElementOrder(), TGameInfoElementOrder{GI_Empty, GI_Event, GI_BlackPlayer}}) {
    list_.SetColumns(columns);
    const TGameInfoElement firstColumn =
        *std::find_if(columns.begin(), columns.end(), [](auto c) { return c != GI_Empty; });
    for (int i = 0; i < list_.RowCount(); ++i) {
      SCOPED_TRACE(i);
      const TLangListItems* row = list_.Games().RowAt(i);
      ASSERT_NE(row, nullptr);
      const TLangListItem* first = row->Find(firstColumn);
      const bool unread = list_.Games().GameAt(i)->GameNo == 3;
      // Exactly the row of game 3 carries the marker. No other row's first cell equals it, and
      // game 3's first cell is not missing.
      EXPECT_EQ(first != nullptr && first->Text == marker, unread);
    }
  }
}

}  // namespace
}  // namespace kessaro
