/*
 * Runs the sgf subcommand through RunCli on SGF files written into the folder named by
 * KESSARO_HOME, then checks its exit status, text output and JSON output. Write puts each fixture
 * there and returns the path that the tests pass as an argument. The JSON test walks the game tree
 * object by object through root, children, move, comment and setup. The text tests search the
 * output for whole lines. Status 0 is success, 1 is a file that cannot be opened and 2 is a call
 * without a file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tool/ToolRun.h"

namespace kessaro::tool {
namespace {

// KESSARO_HOME must be set before any test runs. Binary mode writes the bytes exactly, with no
// newline translation, which the charset tests depend on.
std::string Write(const std::string& name, const std::string& text) {
  const auto path = (std::filesystem::path(std::getenv("KESSARO_HOME")) / name).string();
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before its path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(ToolSgf, JsonHoldsInformationAndTree) {
  // Shift_JIS player name, made known by CA; a broken game in between is skipped.
  const std::string file = Write(
      "j.sgf",
      "(;GM[1]CA[SHIFTJIS_CHARSET]PB[\x96\x7B\x88\xF6];B[pd]C[c1];W[dp](;B[pp])(;B[dd]AB[aa]))"
      "(;;B[A])(;GM[1];;W[])");
  // --empty-node-as-pass makes the node with no move in the last collection come out as a pass,
  // which is checked at the end as W[].
  const ToolRun r = RunCli({"sgf", file, "--json", "--empty-node-as-pass"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["games"].size(), 2u);
  EXPECT_EQ(j["games"][0]["info"]["Black player"], "\xE6\x9C\xAC\xE5\x9B\xA0");  // UTF-8
  const auto& root = j["games"][0]["root"];
  // The root carries only game information, so its move is JSON null rather than a missing key.
  EXPECT_TRUE(root["move"].is_null());
  const auto& b = root["children"][0];
  EXPECT_EQ(b["move"], "B[pd]");
  EXPECT_EQ(b["comment"], "c1");
  // A node without set-up stones has no setup key at all.
  EXPECT_FALSE(b.contains("setup"));
  const auto& w = b["children"][0];
  // W[dp] branches into the two variations. The second carries AB[aa] as set-up beside its move
  // B[dd].
  ASSERT_EQ(w["children"].size(), 2u);
  EXPECT_EQ(w["children"][1]["setup"][0], "AB[aa]");
  // A leaf has no children key, just as a node without set-up has no setup key.
  EXPECT_FALSE(w["children"][0].contains("children"));
  EXPECT_EQ(j["games"][1]["root"]["children"][0]["move"], "W[]");  // the empty node as pass
}

TEST(ToolSgf, TextOutputWriteAndErrors) {
  const std::string file = Write("t.sgf", "(;GM[1]PB[Go Seigen];B[pd];W[dp](;B[pp])(;B[dd]))");
  ToolRun r = RunCli({"sgf", file});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Black player: Go Seigen\n"), std::string::npos) << r.out;
  // Variations are printed in SGF form, with their parentheses, on one line.
  EXPECT_NE(r.out.find(";B[pd];W[dp](;B[pp])(;B[dd])\n"), std::string::npos);

  const std::string out = Write("out.sgf", "");
  // --write copies the games to out. Rereading shows only the main line ending in B[pp], without
  // the (;B[dd]) branch.
  r = RunCli({"sgf", "--write", out, file});
  EXPECT_EQ(r.status, 0) << r.err;
  r = RunCli({"sgf", out});
  EXPECT_NE(r.out.find(";B[pd];W[dp];B[pp]\n"), std::string::npos) << r.out;

  // 1 is the status for a file that cannot be opened, and 2 is the usage status when no file is
  // given.
  EXPECT_EQ(RunCli({"sgf", "/no/such.sgf"}).status, 1);
  EXPECT_EQ(RunCli({"sgf"}).status, 2);
  // A file without games is not an error: the status stays 0, the text says no game, and --json
  // gives an empty games array.
  r = RunCli({"sgf", Write("none.sgf", "no games here")});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("no game"), std::string::npos);
  r = RunCli({"sgf", "--json", Write("none.sgf", "no games here")});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(nlohmann::json::parse(r.out)["games"].empty()) << r.out;
}

// The text output is UTF-8 whatever the file's bytes: Windows-1252 bytes and a charset named
// by CA are converted, UTF-8 stays as it is, in the information lines and in the tree. A
// collection whose text exceeds the output's block comes out whole and in order.
TEST(ToolSgf, TextOutputIsUtf8AndWhole) {
  // The first game holds bytes that are not valid UTF-8 and has no CA, the second holds valid
  // UTF-8, and the third names its charset with CA. The expected lines below give each one's UTF-8
  // form.
  const std::string file =
      Write("u.sgf",
            "(;PB[M\xFCller];B[aa]C[\xE9t\xE9];W[bb])(;PW[\xC3\xA9];B[dd]C[ok \xC3\xA9])"
            "(;CA[SHIFTJIS_CHARSET]PB[\x8A\xBF];B[cc]C[\x8A\xBF])");
  ToolRun r = RunCli({"sgf", file});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"Black player: M\xC3\xBCller\n", ";B[aa]C[\xC3\xA9t\xC3\xA9];W[bb]\n",
                           "White player: \xC3\xA9\n", ";B[dd]C[ok \xC3\xA9]\n",
                           "Black player: \xE6\xBC\xA2\n", ";B[cc]C[\xE6\xBC\xA2]\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

  // 8000 games of roughly a hundred bytes each, padded with 40 spaces, yield an output asserted to
  // exceed 1 << 20 bytes.
  std::string many;
  for (int i = 0; i < 8000; ++i)
    many += "(;PB[P" + std::to_string(i) + "];B[pd];W[dp];B[pp];W[dd]" + std::string(40, ' ') +
            ";B[qc];W[cq];B[qq];W[cc];B[jj]C[c" + std::to_string(i) + "])";
  r = RunCli({"sgf", Write("many.sgf", many)});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_GT(r.out.size(), std::size_t{1} << 20);
  // at only moves forward, so each "Game n" heading must follow the previous one. Games therefore
  // come out in file order, numbered from 1.
  std::size_t at = 0;
  for (int i = 0; i < 8000; ++i) {
    at = r.out.find(
        "Game " + std::to_string(i + 1) + "\n  Black player: P" + std::to_string(i) + "\n", at);
    ASSERT_NE(at, std::string::npos) << i;
  }
  // The output must end with the last game's final move line, which shows that nothing was cut at
  // the end.
  const std::string last = ";B[jj]C[c7999]\n";
  EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last);
}

}  // namespace
}  // namespace kessaro::tool
