// The build subcommand: a database built from SGF files, walked and checked with the walk and
// info subcommands; usage errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/FileSystem.h"
#include "support/ByteFixtures.h"
#include "tool/ToolRun.h"

namespace kessaro::tool {
namespace {

namespace fs = std::filesystem;

// Two games reach one position in two move orders (d4 c6 f3 and c6 f3 d4, mirrored at the
// first move); one game goes on alone; a capture in the corner.
std::string WriteInput(const std::string& name) {
  const std::string dir = test::TempPath(name);
  // Removing the folder first keeps games left by an earlier run out of the counts.
  fs::remove_all(dir);
  fs::create_directories(dir + "/sub");
  // Both games here have 9p players, which the build counts as Pro 2.
  std::ofstream(dir + "/a.sgf", std::ios::binary)
      << "(;GM[1]SZ[19]BR[9p]WR[9p]RE[B+R];B[dd];W[fc];B[cf];W[ci];B[eg])"
         "(;GM[1]SZ[19]BR[9p]WR[9p]RE[W+R];B[dd];W[fc];B[cf])";
  // An upper-case extension in a subfolder is still read, which brings the count to 6 games. The
  // 3k/2k game gives Kyu 1, and the three games without ranks give Unknown 3.
  std::ofstream(dir + "/sub/t.MGT", std::ios::binary)
      << "(;GM[1]SZ[19]BR[3k]WR[2k];B[cf];W[fc];B[dd])(;GM[1]SZ[19];B[cf];W[fc];B[dd])"
         "(;GM[1]SZ[19];B[ba];W[aa];B[ab];W[dd];B[aa])(;GM[1]SZ[19];B[ba];W[aa];B[ab];W[dd];B[aa])";
  return dir;
}

TEST(BuildCommand, BuildsADatabaseThatWalkAndInfoRead) {
  const std::string input = WriteInput("build-input");
  const std::string home = test::TempPath("build-home");
  fs::remove_all(home);
  const ToolRun b = RunCli({"build", "--out", home, "--name", "Corners", input});
  ASSERT_EQ(b.status, kExitOk) << b.err;
  EXPECT_NE(b.out.find("games: 6, used 6"), std::string::npos) << b.out;
  EXPECT_NE(b.out.find("transpositions joined 1"), std::string::npos) << b.out;
  EXPECT_NE(b.out.find("games by player category: Pro 2, Pro/SemiPro 0, Strong Ama 0, Ama Dan 0, "
                       "Kyu 1, Unknown 3"),
            std::string::npos)
      << b.out;
  EXPECT_NE(b.out.find("Net/Corners.net"), std::string::npos) << b.out;

  const ToolRun root = RunCli({"walk", home, "--json"});
  ASSERT_EQ(root.status, kExitOk) << root.err;
  const auto r = nlohmann::json::parse(root.out);
  EXPECT_EQ(r["net"], "Corners");
  // Each of the three first moves starts two games; the t.MGT games that open at cf appear
  // mirrored as B[fc].
  ASSERT_EQ(r["children"].size(), 3u);
  // Equal counts: by point.
  EXPECT_EQ(r["children"][0]["move"], "B[ba]");
  EXPECT_EQ(r["children"][1]["move"], "B[fc]");
  // These are the two t.MGT games that open at cf, and neither has a result, so each is counted as
  // unknown: one under Kyu, one under Unknown.
  EXPECT_EQ(r["children"][1]["stats"]["Kyu"]["unknown"], 1);
  EXPECT_EQ(r["children"][1]["stats"]["Unknown"]["unknown"], 1);
  EXPECT_EQ(r["children"][2]["move"], "B[dd]");
  // The two a.sgf games, B+R and W+R, split the Pro results one each between the mover Black and
  // its opponent.
  EXPECT_EQ(r["children"][2]["stats"]["Pro"]["moverWins"], 1);
  EXPECT_EQ(r["children"][2]["stats"]["Pro"]["opponentWins"], 1);

  // The ring: own counts 2 each, summed 4, from both sides.
  const ToolRun a = RunCli({"walk", home, "dd", "fc", "cf", "--json"});
  ASSERT_EQ(a.status, kExitOk) << a.err;
  const auto ja = nlohmann::json::parse(a.out);
  ASSERT_EQ(ja["children"].size(), 1u);
  // Only the first a.sgf game goes past cf, so the only child is that single game, and its
  // remaining move B[eg] shows as its tail.
  EXPECT_EQ(ja["children"][0]["move"], "W[ci]");
  EXPECT_EQ(ja["children"][0]["kind"], "game");
  EXPECT_EQ(ja["children"][0]["tail"], nlohmann::json::array({"B[eg]"}));
  const ToolRun t = RunCli({"walk", home, "fc", "cf", "dd"});
  ASSERT_EQ(t.status, kExitOk) << t.err;
  // The other move order reaches the same position seen mirrored, so the same continuation reads
  // as W[ic] with tail B[ge].
  EXPECT_NE(t.out.find("W[ic] game"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("tail: B[ge]"), std::string::npos) << t.out;
  const ToolRun sums = RunCli({"walk", home, "fc", "cf"});
  // Pro 1/1/0 comes from the two a.sgf games. Kyu 0/0/1 and Unknown 0/0/1 come from the two t.MGT
  // games, which have no result.
  EXPECT_NE(sums.out.find("summed: Pro 1/1/0, Kyu 0/0/1, Unknown 0/0/1"), std::string::npos)
      << sums.out;
  // The capture.
  EXPECT_EQ(RunCli({"walk", home, "ba", "aa", "ab", "W[dd]", "B[aa]"}).status, kExitOk);

  std::vector<std::string> files = {"info"};
  for (const char* f : {"/Net/Corners.net", "/Sub Base/Corners.sbs", "/Sub Base/Corners.sns",
                        "/Sub Base/Corners.stc", "/Vars Base/Vars.vpb"})
    files.push_back(home + f);
  const ToolRun info = RunCli(files);
  EXPECT_EQ(info.status, kExitOk) << info.out << info.err;
  // The --json flag goes right after the subcommand, before the five paths, and the output gives
  // one entry per file.
  files.insert(files.begin() + 1, "--json");
  const auto ji = nlohmann::json::parse(RunCli(files).out);
  ASSERT_EQ(ji.size(), 5u);
  for (const auto& f : ji) EXPECT_EQ(f["status"], "ok") << f.dump();
}

// A collection of professional games writes "9d" and "8 dan": amateur ranks unless the build
// is told the collection is professional; a title is professional either way.
TEST(BuildCommand, ProfessionalReadsDanRanksAsProfessional) {
  const std::string dir = test::TempPath("build-pro-input");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir + "/p.sgf", std::ios::binary)
      << "(;GM[1]SZ[19]BR[9d]WR[8 dan]RE[B+R];B[dd])(;GM[1]SZ[19]BR[9d, Tengen & Oza]WR[7d]"
         "RE[W+R];B[dd])";
  for (const bool pro : {false, true}) {
    const std::string home = test::TempPath(pro ? "build-pro-home" : "build-ama-home");
    fs::remove_all(home);
    std::vector<std::string> args = {"build", "--out", home, dir};
    // The --professional flag goes right after build, before --out.
    if (pro) args.insert(args.begin() + 1, "--professional");
    const ToolRun b = RunCli(args);
    ASSERT_EQ(b.status, kExitOk) << b.err;
    EXPECT_NE(b.out.find(pro ? "category: Pro 2, Pro/SemiPro 0, Strong Ama 0"
                             : "category: Pro 0, Pro/SemiPro 1, Strong Ama 1"),
              std::string::npos)
        << b.out;
    const auto j = nlohmann::json::parse(RunCli({"walk", home, "--json"}).out);
    // With the flag, both games are Pro and Black wins one of them (B+R), so moverWins is 1.
    // Without it, the category line puts no game under Pro, so the value is 0.
    EXPECT_EQ(j["children"][0]["stats"]["Pro"]["moverWins"], pro ? 1 : 0) << j.dump();
  }
}

TEST(BuildCommand, OptionsAndUsageErrors) {
  const std::string input = WriteInput("build-input2");
  const std::string home = test::TempPath("build-home2");
  fs::remove_all(home);
  // Region 3 x 4 and min-games 1: every sequence is followed to its end.
  const ToolRun b = RunCli({"build", "--out", home, "--region", "3x4", "--min-games", "1", "--jobs",
                            "2", input + "/a.sgf"});
  ASSERT_EQ(b.status, kExitOk) << b.err;
  const ToolRun info = RunCli({"info", "--json", home + "/Net/Joseki.net"});
  const auto j = nlohmann::json::parse(info.out);
  EXPECT_EQ(j[0]["region"]["width"], 3);
  EXPECT_EQ(j[0]["region"]["height"], 4);
  const ToolRun w = RunCli({"walk", home, "dd"});
  EXPECT_EQ(w.status, kExitUsage);  // d4 is outside a 3 x 4 corner

  // Each of these builds is refused with a usage status: a region of 0, a width of 20 above the
  // board's 19, a separator other than x, and min-games 0.
  EXPECT_EQ(RunCli({"build", "--out", home, "--region", "0", input}).status, kExitUsage);
  EXPECT_EQ(RunCli({"build", "--out", home, "--region", "20x3", input}).status, kExitUsage);
  EXPECT_EQ(RunCli({"build", "--out", home, "--region", "4y4", input}).status, kExitUsage);
  EXPECT_EQ(RunCli({"build", "--out", home, "--min-games", "0", input}).status, kExitUsage);
  EXPECT_EQ(RunCli({"build", input}).status, kExitUsage);  // no --out
  // The Net folder of the home holds no game files, so the input names nothing to read.
  const ToolRun none = RunCli({"build", "--out", home, home + "/Net"});
  EXPECT_EQ(none.status, kExitUsage);
  EXPECT_NE(none.err.find("no .sgf or .mgt files"), std::string::npos) << none.err;
  // A missing input only draws a warning on stderr while the other input still builds, so the
  // status stays OK.
  const ToolRun missing = RunCli({"build", "--out", home, input + "/nothing.sgf", input});
  EXPECT_EQ(missing.status, kExitOk);
  EXPECT_NE(missing.err.find("no such input"), std::string::npos) << missing.err;
  // The home would lie under a regular file, so it cannot be created, and the build reports that
  // nothing was written.
  const ToolRun badHome = RunCli({"build", "--out", input + "/a.sgf/home", input});
  EXPECT_EQ(badHome.status, kExitUsage);
  EXPECT_NE(badHome.err.find("nothing was written"), std::string::npos) << badHome.err;
}

TEST(BuildCommand, DroppedGamesAreCountedWithTheirReasons) {
  const std::string input = test::TempPath("build-dropped");
  fs::remove_all(input);
  fs::create_directories(input);
  // Game 1 reads. Game 2 plays B[zz], off the 19 x 19 board. Game 3 stops inside W[fc.
  std::ofstream(input + "/d.sgf", std::ios::binary)
      << "(;GM[1]SZ[19];B[dd];W[fc])(;GM[1]SZ[19];B[zz])(;GM[1]SZ[19];B[cf];W[fc";
  const std::string home = test::TempPath("build-dropped-home");
  fs::remove_all(home);
  const ToolRun b = RunCli({"build", "--out", home, input});
  ASSERT_EQ(b.status, kExitOk) << b.err;
  // The game that is cut short still counts as used, so games 2 and used 2 are games 1 and 3, and
  // only game 2 is rejected.
  EXPECT_NE(b.out.find("games: 2, used 2, skipped not 19 x 19 0, rejected by the reader 1"),
            std::string::npos)
      << b.out;
  // Byte 26 is the length of game 1: 1 for the opening parenthesis, 6 for ;GM[1], 6 for SZ[19], 6
  // for each of the two moves and 1 for the closing parenthesis. Game 2 is 20 bytes long, so game
  // 3 starts at 46.
  EXPECT_NE(b.out.find("d.sgf: game 2 (byte 26) rejected: a move outside the board"),
            std::string::npos)
      << b.out;
  EXPECT_NE(b.out.find("d.sgf: game 3 (byte 46): the file ends inside the game"), std::string::npos)
      << b.out;
}

// A build from which the reader kept no game changes nothing and fails with the reasons; a
// net without moves (no game on a 19 x 19 board) is empty, not damaged.
TEST(BuildCommand, NoGameReadChangesNothingAndAnEmptyNetIsSound) {
  const std::string input = test::TempPath("build-rejected");
  fs::remove_all(input);
  fs::create_directories(input);
  std::ofstream(input + "/bad.sgf", std::ios::binary) << "(;GM[1]SZ[19];B[zz])";
  // A 9 x 9 game is read, but it adds no moves to a net built from 19 x 19 games.
  std::ofstream(input + "/small.sgf", std::ios::binary) << "(;GM[1]SZ[9];B[cc];W[gg])";
  const std::string home = test::TempPath("build-rejected-home");
  fs::remove_all(home);
  // A sound home is built first, so that the failed build below can be shown to change nothing.
  ASSERT_EQ(RunCli({"build", "--out", home, WriteInput("build-input4")}).status, kExitOk);
  const std::string before = RunCli({"walk", home}).out;
  // With bad.sgf alone the reader keeps no game, so the build stops with a usage status and names
  // the rejected game.
  const ToolRun bad = RunCli({"build", "--out", home, input + "/bad.sgf"});
  EXPECT_EQ(bad.status, kExitUsage);
  EXPECT_NE(bad.err.find("no game could be read from the input"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("bad.sgf: game 1 (byte 0) rejected: a move outside the board"),
            std::string::npos)
      << bad.err;
  EXPECT_EQ(RunCli({"walk", home}).out, before);
  // Into a home that did not exist: none is left behind.
  EXPECT_EQ(RunCli({"build", "--out", home + "-new", input + "/bad.sgf"}).status, kExitUsage);
  EXPECT_FALSE(fs::exists(home + "-new"));

  const ToolRun small = RunCli({"build", "--out", home, input + "/small.sgf"});
  ASSERT_EQ(small.status, kExitOk) << small.err;
  const ToolRun walk = RunCli({"walk", home});
  EXPECT_EQ(walk.status, kExitOk) << walk.err;
  // The empty net is not reported as damage: nothing goes to stderr.
  EXPECT_EQ(walk.err, "");
  EXPECT_NE(walk.out.find("no children"), std::string::npos) << walk.out;
}

TEST(BuildCommand, ReadOnlyHomeSaysSo) {
  const std::string input = WriteInput("build-input3");
  const std::string home = test::TempPath("build-readonly-home");
  fs::remove_all(home);
  fs::create_directories(home);
  // With owner read and execute only, the folder can be listed, but no file can be created in it.
  fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
  // Root writes into any folder: there the refusal of the first file created is injected.
  if (geteuid() == 0)
    SetFaultHook(
        [n = 0](TFileOp op) mutable { return op == TFileOp::foOpen && ++n == 1 ? EACCES : 0; });
  const ToolRun b = RunCli({"build", "--out", home, input});
  // The hook is cleared and the permissions are restored before the checks, so later tests run
  // without the hook and a later run can remove the folder.
  SetFaultHook({});
  fs::permissions(home, fs::perms::owner_all);
  EXPECT_EQ(b.status, kExitUsage);
  EXPECT_NE(b.err.find("cannot write " + home + ": permission denied"), std::string::npos) << b.err;
}

}  // namespace
}  // namespace kessaro::tool
