// The drill and drill-schedule subcommands: a question, a wrong and a right answer with the
// good answers and the reply, a seed that repeats the whole exchange, the review log written in
// the home (and a damaged one set aside), and the scheduler's figures for a history.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "bases/HolderHome.h"
#include "support/ByteFixtures.h"
#include "tool/ToolRun.h"
#include "workspace/ReviewLog.h"

namespace kessaro::tool {
namespace {

using nlohmann::json;

std::vector<json> Lines(const std::string& out) {
  std::vector<json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

class DrillCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = test::BuildHolderHome("drillhome");
    std::filesystem::remove(home_.Home + "/Net/broken.net");
  }
  ToolRun Drill(const std::string& answers, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"drill",       home_.Home,   "--band",         "pro",
                                     "--min-games", "1",          "--easy-seconds", "0",
                                     "--now",       "1700000000", "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args, answers);
  }
  test::THolderHome home_;
};

// The ring net's corner: B cc 7 pro games, B dc 3; after B cc W dc, Black's fe 4, ef 1 and
// ee 5 marked "Very Bad Move".
TEST_F(DrillCommandTest, AsksJudgesRepliesAndRepeatsWithItsSeed) {
  const ToolRun fixed = Drill("cc\ndd\n", {"--no-log", "--fixed-orientation", "--seed", "1"});
  ASSERT_EQ(fixed.status, kExitOk) << fixed.err;
  const std::vector<json> f = Lines(fixed.out);
  ASSERT_EQ(f.size(), 4u) << fixed.out;
  EXPECT_EQ(f[0]["question"]["moves"], json::array());
  EXPECT_EQ(f[0]["question"]["toPlay"], "B");
  const json& right = f[1]["verdict"];
  EXPECT_TRUE(right["counts"]);
  EXPECT_EQ(right["rating"], "Good");
  EXPECT_EQ(right["good"], json::parse(R"([{"move":"cc","games":7,"share":70.0,"annotated":false},
                                           {"move":"dc","games":3,"share":30.0,"annotated":false}])"));
  EXPECT_EQ(right["reply"], "W[dc]");
  EXPECT_EQ(f[2]["question"]["moves"], json::array({"B[cc]", "W[dc]"}));
  EXPECT_EQ(f[2]["question"]["depth"], 1);
  // The most played answer is marked bad: it does not count, and only the others are shown.
  const json& wrong = f[3]["verdict"];
  EXPECT_FALSE(wrong["counts"]);
  EXPECT_EQ(wrong["rating"], "Again");
  EXPECT_EQ(wrong["end"], "wrong");
  EXPECT_TRUE(wrong["reply"].is_null());
  ASSERT_EQ(wrong["good"].size(), 2u);
  EXPECT_EQ(wrong["good"][0]["move"], "fe");
  EXPECT_EQ(wrong["good"][0]["share"], 40.0);
  EXPECT_EQ(wrong["good"][1]["move"], "ef");

  // In a random orientation with swapped colours: a wrong answer shows where the good ones
  // are; the same seed asks the same way again, takes one of them and replies the same.
  const std::vector<std::string> seeded = {"--no-log", "--swap-colours", "--seed", "11"};
  const ToolRun first = Drill("aa\n", seeded);
  ASSERT_EQ(first.status, kExitOk) << first.err;
  const std::vector<json> q = Lines(first.out);
  ASSERT_EQ(q.size(), 2u);
  const std::string good = q[1]["verdict"]["good"][0]["move"];
  const ToolRun second = Drill(good + "\naa\n", seeded);
  const std::vector<json> s2 = Lines(second.out);
  ASSERT_GE(s2.size(), 2u);
  EXPECT_EQ(s2[0], q[0]);
  EXPECT_TRUE(s2[1]["verdict"]["counts"]);
  EXPECT_EQ(Drill(good + "\naa\n", seeded).out, second.out);
  std::set<std::string> askedWays;
  for (const char* seed : {"1", "2", "3", "4", "5", "6"}) {
    const auto l = Lines(Drill("", {"--no-log", "--swap-colours", "--seed", seed}).out);
    askedWays.insert(l.at(0)["question"]["orientation"].dump() +
                     l.at(0)["question"]["toPlay"].get<std::string>());
  }
  EXPECT_GT(askedWays.size(), 2u);
}

TEST_F(DrillCommandTest, AnswersGoToTheHomesReviewLogAndADamagedOneIsSetAside) {
  const std::string logFile = home_.Home + "/" + kReviewLogName;
  const ToolRun first = Drill("cc\n", {"--seed", "3", "--fixed-orientation"});
  ASSERT_EQ(first.status, kExitOk) << first.err;
  {
    TReviewLog log;
    ASSERT_TRUE(log.Open(logFile));
    ASSERT_EQ(log.Reviews().size(), 1u);
    EXPECT_EQ(log.Reviews()[0].Rating, TFsrsRating::Good);
  }
  // The first card is scheduled for later: the next drill asks a new one, answered wrong.
  const ToolRun next = Drill("aa\n", {"--seed", "3"});
  EXPECT_NE(Lines(next.out).at(0)["question"]["card"], Lines(first.out).at(0)["question"]["card"]);
  const ToolRun summary = Drill("", {"--summary"});
  ASSERT_EQ(summary.status, kExitOk) << summary.err;
  const json s = json::parse(summary.out);
  EXPECT_EQ(s["reviewedToday"], 2);
  EXPECT_EQ(s["dueToday"], 0);
  EXPECT_EQ(s["retention30Days"], 50.0);
  ASSERT_EQ(s["mostMissed"].size(), 1u);
  EXPECT_EQ(s["mostMissed"][0]["wrong"], 1);
  EXPECT_EQ(s["mostMissed"][0]["card"], Lines(next.out).at(0)["question"]["card"]);

  std::ofstream(logFile, std::ios::binary | std::ios::trunc) << std::string(3000, 'z');
  const ToolRun damaged = Drill("", {"--seed", "3"});
  EXPECT_EQ(damaged.status, kExitOk);
  EXPECT_NE(damaged.err.find("set aside as " + logFile + ".damaged-1"), std::string::npos)
      << damaged.err;
  EXPECT_TRUE(std::filesystem::exists(logFile + ".damaged-1"));
}

TEST_F(DrillCommandTest, BadUsageIsRefused) {
  EXPECT_EQ(Drill("", {"--band", "grandmaster"}).status, kExitUsage);
  EXPECT_EQ(Drill("", {"--source", "everything"}).status, kExitUsage);
  EXPECT_EQ(Drill("", {"--no-log", "--from", "ss"}).status, kExitUsage);
  EXPECT_EQ(Drill("nowhere\n", {"--no-log"}).status, kExitUsage);
  EXPECT_EQ(RunCli({"drill-schedule"}, "{\"card\":\"a\",\"rating\":3}\n").status, kExitUsage);
}

TEST(DrillSchedule, GivesTheSchedulersFiguresForAHistory) {
  const ToolRun r = RunCli({"drill-schedule", "--json"},
                           "{\"card\":\"x\",\"day\":100,\"rating\":\"Again\"}\n"
                           "{\"card\":\"y\",\"time\":8640000,\"rating\":4}\n"
                           "{\"card\":\"x\",\"day\":100,\"rating\":3}\n"
                           "{\"card\":\"x\",\"day\":101,\"rating\":3}\n"
                           "{\"card\":\"x\",\"day\":104,\"rating\":2}\n");
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const json j = json::parse(r.out);
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0]["card"], "x");
  EXPECT_NEAR(j[0]["stability"].get<double>(), 5.53498925, 1e-8);
  EXPECT_NEAR(j[0]["difficulty"].get<double>(), 7.58936704, 1e-8);
  EXPECT_EQ(j[0]["intervalDays"], 6);
  EXPECT_EQ(j[0]["dueDay"], 110);
  EXPECT_NEAR(j[1]["stability"].get<double>(), 8.2956, 1e-8);
  EXPECT_EQ(j[1]["dueDay"], 108);
}

}  // namespace
}  // namespace kessaro::tool
