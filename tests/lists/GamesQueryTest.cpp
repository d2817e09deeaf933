// The games list over a sub base and its sort indexes, the index rule shared with the games
// that reached a position, and the game lists file of a net. What the tool prints from them is
// checked by tests/tool/GoldenOutputTest.cpp.
#include "lists/GamesQuery.h"

#include <gtest/gtest.h>

#include "bases/BaseHolder.h"
#include "bases/HolderHome.h"

namespace kessaro {
namespace {

// The joseki sub base of a holder home with two indexes of its three variations.
class GamesQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = test::BuildHolderHome("games-query-home");
    std::filesystem::remove(home_.Home + "/Net/broken.net");
    // Entries in key order: the index lists variation 3 first.
    WriteIndex("players.sbx", {GI_BlackPlayer, GI_Date}, {{3, "cho"}, {1, "kato"}, {2, "kitani"}});
    WriteIndex("dates.sbx", {GI_Date}, {{2, "1933"}, {3, "1980"}, {1, "1990"}});
    holder_.SetReadOnly(true);
    holder_.ApplyStartDirs(DefaultHolderDirs(home_.Home));
  }
  void WriteIndex(const std::string& name, const std::vector<TGameInfoElement>& keys,
                  const std::vector<std::pair<std::uint32_t, std::string>>& entries) {
    TBaseSorting index;
    index.SetReadOnly(false);
    ASSERT_TRUE(index.Open(home_.Home + "/Index/" + name));
    index.SetSubBaseIdentity(home_.VarsSubBaseIdentity);
    index.SetKeyElements(keys);
    for (const auto& [variation, text] : entries)
      index.AddEntry(kVarGameIdFirst + variation, TBaseSorting::FormatKey(keys[0], text, kEnglish));
    index.Close();
    ASSERT_EQ(index.TakeErrors(), 0u);
  }
  TBaseSorting* Named(const std::string& name) {
    for (TBaseSorting* s : source_.Indexes)
      if (s->Name() == name) return s;
    return nullptr;
  }
  test::THolderHome home_;
  TBaseHolder holder_;
  TGamesListSource source_;
};

TEST_F(GamesQuery, OneRuleChoosesTheIndex) {
  source_ = GamesListSource(holder_, false);  // no game base: the joseki sub base
  ASSERT_NE(source_.SubBase, nullptr);
  ASSERT_EQ(source_.Indexes.size(), 2u);
  struct Case {
    std::string name;
    TGameInfoElement preferred;
    TBaseSorting* expected;
    bool unknown;
  } cases[] = {
      {"", GI_Empty, source_.Indexes.front(), false},
      {"", GI_Date, Named("dates.sbx"), false},
      {"", GI_Event, source_.Indexes.front(), false},  // none keyed so: the first
      {"players.sbx", GI_Date, Named("players.sbx"), false},
      {"nothing.sbx", GI_Empty, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.preferred));
    const TIndexChoice choice = ChooseSortIndex(source_.Indexes, c.name, c.preferred);
    EXPECT_EQ(choice.Index, c.expected);
    EXPECT_EQ(choice.UnknownName, c.unknown);
  }
  EXPECT_EQ(ChooseSortIndex({}, "", GI_Date).Index, nullptr);
}

TEST_F(GamesQuery, ListsInIndexOrderSearchesAndPagesBothWays) {
  source_ = GamesListSource(holder_, true);
  ASSERT_NE(source_.SubBase, nullptr);
  TBaseSorting* players = Named("players.sbx");
  ASSERT_NE(players, nullptr);
  auto ids = [](const std::vector<TGamesListRow>& rows) {
    std::vector<std::uint32_t> out;
    for (const TGamesListRow& r : rows) out.push_back(r.Id - kVarGameIdFirst);
    return out;
  };
  TGamesListQuery all(*source_.SubBase, players);
  ASSERT_EQ(all.Count(), 3u);
  EXPECT_EQ(ids(all.Page(0, 10)), (std::vector<std::uint32_t>{3, 1, 2}));
  const std::vector<TGamesListRow> forwards = all.Page(1, 5);
  EXPECT_EQ(ids(forwards), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(forwards[0].Number, 2u);
  EXPECT_EQ(forwards[0].Cells.size(), all.Columns().size());
  EXPECT_FALSE(forwards[0].Loaded);  // a variation has no game record
  EXPECT_EQ(ids(all.PageBefore(3, 2)), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(ids(all.PageBefore(1, 5)), (std::vector<std::uint32_t>{3}));
  EXPECT_TRUE(all.Page(3, 1).empty());

  EXPECT_EQ(ids(TGamesListQuery(*source_.SubBase, players, "K").Page(0, 10)),
            (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(TGamesListQuery(*source_.SubBase, players, "zz").Count(), 0u);
  // A limit lists the first games and still counts them all.
  const TGamesListQuery firstTwo(*source_.SubBase, players, std::nullopt, 2);
  EXPECT_EQ(firstTwo.Count(), 2u);
  EXPECT_EQ(firstTwo.Total(), 3u);
  const TGamesListQuery firstK(*source_.SubBase, players, "K", 1);
  EXPECT_EQ(firstK.Count(), 1u);
  EXPECT_EQ(firstK.Total(), 2u);
  EXPECT_EQ(all.Total(), 3u);
}

// An open reads no entry; the entries a list reads are checked then: one that names no game of
// the sub base, or a game an entry before it names, is an unreadable row, and the holder names
// the index with them once asked for the damage met in use.
TEST_F(GamesQuery, EntriesAreCheckedAsTheyAreListed) {
  WriteIndex("bad.sbx", {GI_BlackPlayer}, {{3, "cho"}, {9, "kato"}, {2, "kitani"}, {3, "kubo"}});
  TBaseHolder holder;
  std::vector<std::string> told;
  holder.OnDamage = [&told](const THolderDamage& d) { told.push_back(d.Text()); };
  holder.SetReadOnly(true);
  holder.ApplyStartDirs(DefaultHolderDirs(home_.Home));
  EXPECT_TRUE(holder.Damage().empty());
  source_ = GamesListSource(holder, true);
  TBaseSorting* bad = Named("bad.sbx");
  ASSERT_NE(bad, nullptr);
  TGamesListQuery query(*source_.SubBase, bad);
  std::vector<bool> unreadable;
  for (const TGamesListRow& row : query.Page(0, 10)) unreadable.push_back(row.Unreadable);
  EXPECT_EQ(unreadable, (std::vector<bool>{false, true, false, true}));
  holder.ReportDamageMetInUse();
  ASSERT_EQ(holder.Damage().size(), 1u);
  EXPECT_EQ(holder.Damage()[0].File, home_.Home + "/Index/bad.sbx");
  EXPECT_EQ(holder.Damage()[0].Detail, "2 entries that name no game or a game twice (first: 2)");
  EXPECT_EQ(told, std::vector<std::string>{holder.Damage()[0].Text()});
  holder.ReportDamageMetInUse();  // told once
  EXPECT_EQ(holder.Damage().size(), 1u);
}

TEST(GameListsFile, IsTheNetsFileWithTheListsExtension) {
  EXPECT_EQ(GameListsFileOf("/home/Net/Joseki.net"), "/home/Net/Joseki.ngl");
  EXPECT_EQ(GameListsFileOf("/home/Net.old/Joseki"), "/home/Net.old/Joseki.ngl");
  EXPECT_EQ(GameListsFileOf("a.b.net"), "a.b.ngl");
}

}  // namespace
}  // namespace kessaro
