// The games of a built home: the game base listed by default with its players through the
// sort index, and the games that reached a position whatever their move order or corner.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "bases/BaseHolder.h"
#include "bases/DatabaseBuilder.h"
#include "bases/GameLists.h"
#include "platform/CodePage.h"
#include "records/GameFunc.h"
#include "records/LoadSequence.h"
#include "support/ByteFixtures.h"
#include "tool/ToolRun.h"

namespace kessaro::tool {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Three games reach B dd, W fc, B cf in the upper-left corner's frame: Cho in this order at
// move 3, Cho Chikun in another order at move 3, Go Seigen in the upper-right corner with a
// move elsewhere between, at move 5. A fourth game plays elsewhere.
class ToolGamesAt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string input = test::TempPath("games-at.sgf");
    std::ofstream(input, std::ios::binary)
        << "(;GM[1]SZ[19]PB[Cho]PW[Kato]DT[1990-01-01]EV[Honinbo];B[dd];W[fc];B[cf])"
           "(;GM[1]SZ[19]PB[Cho Chikun]PW[Rin]DT[1980-01-01];B[cf];W[fc];B[dd])"
           "(;GM[1]SZ[19]PB[Go Seigen]PW[Kitani]DT[1933-10-16];B[pd];W[nc];B[dp];W[pp];B[qf])"
           "(;GM[1]SZ[19]PB[Go];B[jj])";
    home_ = test::TempPath("games-at-home");
    fs::remove_all(home_);
    const ToolRun r = RunCli({"build", "--out", home_, "--min-games", "1", input});
    ASSERT_EQ(r.status, kExitOk) << r.err;
  }
  static std::string home_;
};
std::string ToolGamesAt::home_;

TEST_F(ToolGamesAt, ListsTheGameBaseWithItsPlayersThroughTheSortIndex) {
  const ToolRun r = RunCli({"games", home_, "--json"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["index"], "Joseki Games by Black.sbx");
  ASSERT_EQ(j["games"].size(), 4u);
  const char* black[] = {"Cho", "Cho Chikun", "Go", "Go Seigen"};  // a longer name after
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(j["games"][i]["cells"]["Black player"], black[i]);
  EXPECT_EQ(j["games"][1]["cells"]["White player"], "Rin");
  // The holder gives the game base and its sub base with the four indexes.
  TBaseHolder holder;
  holder.SetReadOnly(true);
  holder.ApplyStartDirs(DefaultHolderDirs(home_));
  ASSERT_NE(holder.GameBase(), nullptr);
  EXPECT_EQ(holder.GameBase()->GameCount(), 4u);
  TSubBase* sub = holder.GameBaseSubBase();
  ASSERT_NE(sub, nullptr);
  TGame game;
  InitGame(game);
  game.GameNo = 3;
  sub->LoadGame(game);
  EXPECT_EQ(game.GameNo, 3);
  EXPECT_EQ(game.Info.WhitePlayer->GetText(0), "Kitani");
  EXPECT_EQ(game.NumberOfMoves, 5);
  // The joseki sub base's variations as before.
  const ToolRun joseki = RunCli({"games", home_, "--joseki"});
  ASSERT_EQ(joseki.status, kExitOk) << joseki.err;
  EXPECT_NE(joseki.out.find("index Joseki by Black.sbx"), std::string::npos) << joseki.out;
}

TEST_F(ToolGamesAt, EveryOrderAndCornerFindsTheThreeGamesAtTheirMoves) {
  const std::vector<std::vector<std::string>> ways = {
      {"dd", "fc", "cf"},           // the first game's order
      {"cf", "fc", "dd"},           // the second's
      {"B[dd]", "B[cf]", "W[fc]"},  // colours given, any order
      {"pd", "nc", "qf"},           // the upper-right corner
      {"dp", "cn", "fq"},           // the lower-left, turned
      {"W[dd]", "W[cf]", "B[fc]"},  // colours swapped
  };
  for (const auto& moves : ways) {
    std::vector<std::string> args = {"games", home_, "--json", "--at"};
    args.insert(args.end(), moves.begin(), moves.end());
    const ToolRun r = RunCli(args);
    ASSERT_EQ(r.status, kExitOk) << moves[0] << r.err;
    const json j = json::parse(r.out);
    ASSERT_EQ(j["games"].size(), 3u) << moves[0];
    EXPECT_EQ(j["corners"], 3);
    std::map<std::string, int> moveOf;
    for (const json& g : j["games"]) {
      moveOf[g["black"]] = g["move"];
      EXPECT_EQ(g["corners"], 1);
      EXPECT_EQ(g["gameInFile"], g["game"]);
    }
    EXPECT_EQ(moveOf,
              (std::map<std::string, int>{{"Cho", 3}, {"Cho Chikun", 3}, {"Go Seigen", 5}}));
    // By date, the oldest first.
    EXPECT_EQ(j["games"][0]["black"], "Go Seigen");
    EXPECT_EQ(j["games"][2]["black"], "Cho");
  }
  // With --find on the black index, only the games whose key starts with the text.
  const ToolRun found = RunCli({"games", home_, "--json", "--index", "Joseki Games by Black.sbx",
                                "--find", "Cho", "--at", "dd", "fc", "cf"});
  ASSERT_EQ(found.status, kExitOk) << found.err;
  const json f = json::parse(found.out);
  ASSERT_EQ(f["games"].size(), 2u);
  EXPECT_EQ(f["games"][0]["black"], "Cho");
  EXPECT_EQ(f["games"][1]["black"], "Cho Chikun");
  // After the first move only: four corners of three games, Go Seigen's first at move 1.
  const ToolRun first = RunCli({"games", home_, "--json", "--at", "dd"});
  ASSERT_EQ(first.status, kExitOk) << first.err;
  EXPECT_EQ(json::parse(first.out)["total"], 2);  // B cf first is another position
  // Moves that make no position: a point twice, two corners at once, not a point.
  EXPECT_EQ(RunCli({"games", home_, "--at", "dd", "dd"}).status, kExitUsage);
  EXPECT_EQ(RunCli({"games", home_, "--at", "dd", "pp"}).status, kExitUsage);
  EXPECT_EQ(RunCli({"games", home_, "--at", "zz"}).status, kExitUsage);
  // --limit alone limits the games list, which still counts every game.
  const ToolRun limit = RunCli({"games", home_, "--limit", "1", "--json"});
  ASSERT_EQ(limit.status, kExitOk) << limit.err;
  const json l = json::parse(limit.out);
  EXPECT_EQ(l["games"].size(), 1u);
  EXPECT_EQ(l["total"], 4);
  // A position no game reached lists nothing.
  const ToolRun none = RunCli({"games", home_, "--json", "--at", "aa"});
  ASSERT_EQ(none.status, kExitOk);
  EXPECT_TRUE(json::parse(none.out)["games"].empty());
}

// On a real collection: every listed game's players, date and event are those of its SGF
// game, and at the most played first move the listed games' corners add up to the move's
// count in the statistics.
TEST(ToolGamesAtReal, ListedGamesMatchTheirFilesAndTheStatistics) {
  const std::string sample = "/usr/share/goban";
  if (!fs::is_directory(sample)) GTEST_SKIP() << "no sample collection in " << sample;
  std::vector<std::string> missing;
  std::vector<std::string> files = CollectInputFiles({sample}, missing);
  if (files.size() > 150) files.resize(150);
  const std::string home = test::TempPath("games-at-real");
  fs::remove_all(home);
  TBuildSummary summary;
  ASSERT_TRUE(BuildDatabase(files, home, {}, summary)) << summary.Error;
  // Every record of the statistic counts at least the games its game lists name.
  const ToolRun info = RunInfo({home + "/Sub Base/Joseki.stc"});
  EXPECT_EQ(info.status, kExitOk) << info.out;
  EXPECT_NE(info.out.find("\n  games behind it: "), std::string::npos) << info.out;
  const ToolRun walk = RunCli({"walk", home, "--json"});
  ASSERT_EQ(walk.status, kExitOk) << walk.err;
  const json top = json::parse(walk.out)["children"][0];
  std::uint64_t count = 0;
  for (const auto& [category, t] : top["stats"].items())
    if (t.is_object() && t.contains("moverWins"))
      count += t["moverWins"].get<std::uint64_t>() + t["opponentWins"].get<std::uint64_t>() +
               t["unknown"].get<std::uint64_t>();
  const ToolRun r = RunCli({"games", home, "--json", "--at", top["move"]});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const json j = json::parse(r.out);
  ASSERT_GT(count, 0u);
  EXPECT_EQ(j["corners"].get<std::uint64_t>(), count);
  std::uint64_t corners = 0;
  for (const json& g : j["games"]) corners += g["corners"].get<std::uint64_t>();
  EXPECT_EQ(corners, count);
  // Each game against its file, found by the file name and its place there.
  std::size_t checked = 0;
  for (const json& g : j["games"]) {
    const std::string file = g["file"];
    const std::size_t place = g["gameInFile"];
    bool seen = false;
    ReadGamesFromFile(
        file, EmptyNodeAsPass | RootMoveAsFirst,  // as the builder reads
        [&](TSequence& root, std::size_t number, std::size_t) {
          if (number != place || root.Data == nullptr) return;
          const TGame& sgf = *root.Data->Game();
          seen = true;
          auto text = [&](TGameInfoElement e) {
            const TLangText t = ElementText(sgf, e);
            return ToUtf8(t.Language, t.Text);
          };
          EXPECT_EQ(g["black"], text(GI_BlackPlayer)) << file;
          EXPECT_EQ(g["white"], text(GI_WhitePlayer)) << file;
          EXPECT_EQ(g["event"], text(GI_Event)) << file;
          EXPECT_EQ(g["date"], text(GI_Date)) << file;
        },
        nullptr);
    EXPECT_TRUE(seen) << file << " game " << place;
    ++checked;
  }
  EXPECT_GT(checked, 50u);
}

}  // namespace
}  // namespace kessaro::tool
