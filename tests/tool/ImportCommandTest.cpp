// The import subcommand on a database built from the sample games: the counters, a second
// import adding nothing, the moves kept in the position base, unreadable files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ByteFixtures.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace kessaro::tool {
namespace {

namespace fs = std::filesystem;

TEST(ImportCommand, MergesFilesAndReportsTheirCounters) {
  const std::string home = test::TempPath("import-tool-home");
  fs::remove_all(home);
  ASSERT_EQ(RunCli({"build", "--out", home, "--name", "Sample", "--min-games", "1",
                    test::SourceDir() + "/data/sample/games"})
                .status,
            kExitOk);
  const std::string file = home + "/joseki.sgf";
  std::ofstream(file, std::ios::binary)
      << "(;GM[1];B[pp]C[star];W[nq](;B[pn]C[new])(;W[qq]))(;GM[1];B[jj])";

  const ToolRun first = RunCli({"import", home, file});
  ASSERT_EQ(first.status, kExitOk) << first.err;
  EXPECT_NE(first.out.find("Vars Loaded: 3\n  Vars Added: 2\n  Moves Added: 2\n"
                           "  Comments Added: 2\n  Vars Skipped: 1\n"),
            std::string::npos)
      << first.out;

  const ToolRun again = RunCli({"import", home, file, "--json"});
  ASSERT_EQ(again.status, kExitOk) << again.err;
  const auto j = nlohmann::json::parse(again.out);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0]["outcome"], "imported");
  EXPECT_EQ(j[0]["varsLoaded"], 3);
  EXPECT_EQ(j[0]["varsAdded"], 0);
  EXPECT_EQ(j[0]["movesAdded"], 0);
  EXPECT_EQ(j[0]["commentsAdded"], 0);

  // The user's move df below d4 f3 is shown by a net window, and the base holds it.
  const ToolRun walk = RunCli({"walk", home, "--letters", "dd", "fc"});
  EXPECT_NE(walk.out.find(" df colour"), std::string::npos) << walk.out;
  EXPECT_NE(walk.out.find("(user move)"), std::string::npos) << walk.out;
  const ToolRun dump = RunInfo({"--dump", home + "/User Game Base/Data.pos"});
  EXPECT_EQ(dump.status, kExitOk) << dump.err;
  EXPECT_FALSE(dump.out.empty());

  const ToolRun missing = RunCli({"import", home, home + "/none.sgf", file});
  EXPECT_EQ(missing.status, kExitUsage);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
  EXPECT_NE(missing.out.find("joseki.sgf: imported"), std::string::npos) << "the rest goes on";

  // A home that does not exist is refused, and not created.
  const ToolRun noHome = RunCli({"import", test::TempPath("import-no-home"), file});
  EXPECT_EQ(noHome.status, kExitCheckFailed);
  EXPECT_NE(noHome.err.find("no home folder"), std::string::npos) << noHome.err;
  EXPECT_FALSE(fs::exists(test::TempPath("import-no-home")));
}

// The reader's log goes into the home being imported into, not into the user's own home.
TEST(ImportCommand, TheReaderLogsIntoTheHomeGiven) {
  const std::string home = test::TempPath("import-log-home");
  fs::remove_all(home);
  ASSERT_EQ(
      RunCli({"build", "--out", home, "--min-games", "1", test::SourceDir() + "/data/sample/games"})
          .status,
      kExitOk);
  const std::string file = home + "/logged.sgf";
  std::ofstream(file, std::ios::binary) << "(;GM[1]XX[unknown];B[pp];W[nq])";
  ASSERT_EQ(RunCli({"import", home, file}).status, kExitOk);
  std::ifstream in(home + "/GameLoad.log", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Loading file: " + file + "\nUnknown Tag: XX[unknown]\n"), std::string::npos)
      << text;
}

// What the reader rejected, cut or repaired is said, file by file, as build and sgf say it.
TEST(ImportCommand, ReportsWhatTheReaderDropped) {
  const std::string home = test::TempPath("import-notes-home");
  fs::remove_all(home);
  ASSERT_EQ(
      RunCli({"build", "--out", home, "--min-games", "1", test::SourceDir() + "/data/sample/games"})
          .status,
      kExitOk);
  const std::string file = home + "/dropped.sgf";
  std::ofstream(file, std::ios::binary) << "(;GM[1];B[pp];W[zz])(;GM[1]B[pp];W[nq])(;GM[1];B[pp";
  const std::vector<std::string> lines = {
      "game 1 (byte 0) rejected: a move outside the board",
      "game 2 (byte 20): a move in the root node read as the game's first move",
      "game 3 (byte 39): the file ends inside the game; the moves before the end are kept"};
  const ToolRun text = RunCli({"import", home, file});
  ASSERT_EQ(text.status, kExitOk) << text.err;
  for (const std::string& line : lines)
    EXPECT_NE(text.err.find("kessaro-tool import: " + file + ": " + line + "\n"), std::string::npos)
        << text.err;
  const ToolRun json = RunCli({"import", home, file, "--json"});
  ASSERT_EQ(json.status, kExitOk) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out)[0]["readerNotes"], nlohmann::json(lines));
}

}  // namespace
}  // namespace kessaro::tool
