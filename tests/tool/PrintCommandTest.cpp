// The print subcommand: a game of an SGF file and a variations tree of a home's joseki net
// described as JSON, the choice of game, and the errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "bases/HolderHome.h"
#include "support/ByteFixtures.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace kessaro::tool {
namespace {

using nlohmann::json;

std::string WriteSgf(const std::string& name, const std::string& text) {
  const std::string path = test::TempPath(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Two games: a quiet one, then a ko (White's 8 at b2 taken by 9, retaken by 12).
constexpr const char* kTwoGames =
    "(;GM[1]SZ[9]PB[First];B[ee];W[cc])"
    "(;GM[1]SZ[9]PB[Second];B[ba];W[ca];B[ab];W[db];B[bc];W[cc];B[ii];W[bb];B[cb];W[ih];B[hh];"
    "W[bb])";

TEST(PrintCommand, JsonDescribesDiagramsCellsAndNotesOfTheChosenGame) {
  const std::string file = WriteSgf("print-two.sgf", kTwoGames);
  const ToolRun r = RunCli({"print", file, "--game", "2", "--moves", "8;100", "--json"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["type"], "game");
  EXPECT_NE(j["gameInfo"].get<std::string>().find("Second"), std::string::npos);
  const json& diagrams = j["pages"][0]["diagrams"];
  ASSERT_EQ(diagrams.size(), 2u);
  EXPECT_EQ(diagrams[0]["header"], "1 - 8");
  EXPECT_EQ(diagrams[1]["header"], "9 - 12");
  EXPECT_EQ(diagrams[1]["moves"], json::array({9, 12}));
  // b2 keeps White's 8 with the first White mark; 12 is noted on it, 9 stands numbered.
  bool markedB2 = false, numbered9 = false;
  for (const json& c : diagrams[1]["cells"]) {
    if (c["point"] == "bb")
      markedB2 = c["colour"] == "W" && c["mark"] == 7 && !c.contains("number");
    if (c["point"] == "cb") numbered9 = c["number"] == 9;
  }
  EXPECT_TRUE(markedB2) << diagrams[1].dump();
  EXPECT_TRUE(numbered9);
  ASSERT_EQ(diagrams[1]["notes"].size(), 1u);
  EXPECT_EQ(diagrams[1]["notes"][0],
            json({{"colour", "W"}, {"number", 12}, {"on", {{"colour", "W"}, {"mark", 7}}}}));

  const ToolRun summary = RunCli({"print", file, "--numbering", "each", "--moves", "1"});
  ASSERT_EQ(summary.status, kExitOk) << summary.err;
  EXPECT_NE(summary.out.find("#2 1 (2)"), std::string::npos) << summary.out;
}

TEST(PrintCommand, AHomePrintsTheVariationsBelowTheNetLine) {
  test::THolderHome home = test::BuildHolderHome("printhome");
  std::filesystem::remove(home.Home + "/Net/broken.net");
  const ToolRun r = RunCli({"print", home.Home, "dc", "--json"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["type"], "tree");
  const json& diagrams = j["pages"][0]["diagrams"];
  ASSERT_GE(diagrams.size(), 2u);
  // The position reached, with its move numbered, then the stretches below it.
  EXPECT_EQ(diagrams[0]["header"], "1");
  EXPECT_EQ(diagrams[1]["moves"][0], 2);

  const ToolRun wrong = RunCli({"print", home.Home, "aa"});
  EXPECT_EQ(wrong.status, kExitUsage);
  EXPECT_NE(wrong.err.find("aa is not in the net here"), std::string::npos) << wrong.err;
}

TEST(PrintCommand, BadArgumentsAndMissingSourcesAreUsageErrors) {
  const std::string file = WriteSgf("print-one.sgf", kTwoGames);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c :
       std::vector<Case>{{{"print", file, "--type", "book"}, "--type must be"},
                         {{"print", file, "--moves", "50;0"}, "--moves must be"},
                         {{"print", file, "--numbering", "roman"}, "--numbering must be"},
                         {{"print", file, "--game", "3"}, "no game 3 in"},
                         {{"print", test::TempPath("print-none.sgf")}, "no readable game in"},
                         {{"print", file, "dd"}, "moves of a line are given for a home"}}) {
    const ToolRun r = RunCli(c.args);
    EXPECT_EQ(r.status, kExitUsage) << c.args[2];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(PrintCommand, PdfWithoutTheDesktopProgramBesideTheToolSaysSo) {
  // In-process, the tool's executable is the test program, which has no desktop program by it.
  const std::string file = WriteSgf("print-pdf.sgf", kTwoGames);
  const ToolRun r = RunCli({"print", file, "--pdf", test::TempPath("print.pdf")});
  EXPECT_EQ(r.status, kExitCheckFailed);
  EXPECT_NE(r.err.find("writing PDF needs the desktop program"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kessaro::tool
