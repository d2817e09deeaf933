// walk --stats on a collection of professional games: at the empty corner and after the three
// most played first moves, every candidate's counts equal the statistics of its letter, and
// its years are those of the games `games --at` lists for its position.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <vector>

#include "bases/DatabaseBuilder.h"
#include "support/ByteFixtures.h"
#include "tool/ToolRun.h"

namespace kessaro::tool {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Sums one count field over every category object of a stats block. Entries that are not objects,
// or that lack the field, add nothing, so an empty block gives 0.
std::uint64_t Games(const json& stats, const char* part) {
  std::uint64_t n = 0;
  for (const auto& [category, t] : stats.items())
    if (t.is_object() && t.contains(part)) n += t[part].get<std::uint64_t>();
  return n;
}

// The total games of a block: mover wins, opponent wins and unknown results together.
std::uint64_t AllGames(const json& stats) {
  return Games(stats, "moverWins") + Games(stats, "opponentWins") + Games(stats, "unknown");
}

TEST(ToolWalkStats, CountsEqualTheLettersAndYearsTheGamesAtTheirPositions) {
  const std::string sample = "/usr/share/goban";
  // The test runs only where that folder of sample games exists.
  if (!fs::is_directory(sample)) GTEST_SKIP() << "no sample collection in " << sample;
  std::vector<std::string> missing;
  std::vector<std::string> files = CollectInputFiles({sample}, missing);
  // At most 150 input files keep the build short; which ones are used follows the order
  // CollectInputFiles returns.
  if (files.size() > 150) files.resize(150);
  const std::string home = test::TempPath("walk-stats-real");
  // Removing the folder first makes the build write a fresh home instead of adding to an earlier
  // run.
  fs::remove_all(home);
  std::vector<std::string> build = {"build", "--professional", "--out", home};
  build.insert(build.end(), files.begin(), files.end());
  const ToolRun b = RunCli(build);
  ASSERT_EQ(b.status, kExitOk) << b.err;

  // Only a full YYYY-MM-DD date counts toward its year. Any other date string is counted as
  // unknown, and the table must do the same.
  const std::regex isoDate("([0-9]{4})-[0-9]{2}-[0-9]{2}");
  std::size_t rowsChecked = 0, yearsChecked = 0;
  const auto check = [&](const std::vector<std::string>& path) {
    std::vector<std::string> args = {"walk", home};
    args.insert(args.end(), path.begin(), path.end());
    args.push_back("--json");
    args.push_back("--stats");
    const ToolRun s = RunCli(args);
    ASSERT_EQ(s.status, kExitOk) << s.err;
    // The same path and --json with --stats swapped for --letters, so both outputs describe one
    // position.
    args.back() = "--letters";
    const ToolRun l = RunCli(args);
    ASSERT_EQ(l.status, kExitOk) << l.err;
    const json table = json::parse(s.out), letters = json::parse(l.out);
    EXPECT_TRUE(table["yearsKnown"].get<bool>());
    std::map<std::string, json> byLetter;
    for (const json& letter : letters["letters"]) byLetter[letter["letter"]] = letter;
    std::vector<std::string> order;
    for (const json& row : table["candidates"]) {
      // User moves and rows without a games count have no letter statistics to compare with.
      if (row["userMove"].get<bool>() || !row.contains("games")) continue;
      const std::string letter = row["letter"];
      order.push_back(letter);
      ASSERT_TRUE(byLetter.count(letter)) << letter;
      const json& own = byLetter[letter]["stats"];
      EXPECT_EQ(row["point"], byLetter[letter]["point"]) << letter;
      EXPECT_EQ(row["games"].get<std::uint64_t>(), AllGames(own)) << letter;
      EXPECT_EQ(row["summedGames"].get<std::uint64_t>(), AllGames(byLetter[letter]["summed"]));
      EXPECT_EQ(row["moverWins"].get<std::uint64_t>(), Games(own, "moverWins")) << letter;
      EXPECT_EQ(row["opponentWins"].get<std::uint64_t>(), Games(own, "opponentWins")) << letter;
      // Each category's count must equal that category's total alone, computed by wrapping it in a
      // one-entry JSON object.
      for (const auto& [category, games] : row["categories"].items())
        EXPECT_EQ(games.get<std::uint64_t>(), AllGames(json{{category, own[category]}}))
            << letter << " " << category;
      ++rowsChecked;

      // The years against the games listed at the candidate's position.
      if (std::string(row["point"]).empty()) continue;  // a tenuki has no position of its own
      std::vector<std::string> at = {"games", home, "--json", "--at"};
      at.insert(at.end(), path.begin(), path.end());
      // The candidate is appended in SGF form, for example B[dd], so games --at lists the games at
      // the position after it.
      at.push_back(std::string(row["colour"]) + "[" + std::string(row["point"]) + "]");
      const ToolRun g = RunCli(at);
      ASSERT_EQ(g.status, kExitOk) << g.err;
      std::map<std::string, std::uint64_t> perYear;
      std::uint64_t unknown = 0;
      const json listed = json::parse(g.out);
      for (const json& game : listed["games"]) {
        std::smatch m;
        const std::string date = game["date"];
        if (std::regex_match(date, m, isoDate))
          ++perYear[m[1]];
        else
          ++unknown;
      }
      std::map<std::string, std::uint64_t> tableYears;
      for (const auto& [year, count] : row["years"]["perYear"].items())
        tableYears[year] = count.get<std::uint64_t>();
      EXPECT_EQ(tableYears, perYear) << letter;
      EXPECT_EQ(row["years"]["unknown"].get<std::uint64_t>(), unknown) << letter;
      ++yearsChecked;
    }
    // Letter order: a, b, c, ...
    for (std::size_t i = 0; i < order.size() && i < 26; ++i)
      EXPECT_EQ(order[i], std::string(1, static_cast<char>('a' + i)));
  };

  check({});
  // The root's rows are sorted by games, with rows lacking games counting as 0. stable_sort keeps
  // table order among ties, and the three most played points become the paths checked next.
  const json root = json::parse(RunCli({"walk", home, "--json", "--stats"}).out);
  std::vector<json> rows(root["candidates"].begin(), root["candidates"].end());
  std::stable_sort(rows.begin(), rows.end(), [](const json& x, const json& y) {
    return x.value("games", 0) > y.value("games", 0);
  });
  ASSERT_GE(rows.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) check({rows[i]["point"]});
  // These lower bounds fail the test if the collection is so small that the loops compared almost
  // nothing.
  EXPECT_GT(rowsChecked, 10u);
  EXPECT_GT(yearsChecked, 10u);
}

}  // namespace
}  // namespace kessaro::tool
