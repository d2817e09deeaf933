// The walk subcommand over a user home built in the test, and info on the sub-net, sub base
// and variations base files of that home.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "bases/BaseHolder.h"
#include "bases/HolderHome.h"
#include "bases/PositionBase.h"
#include "display/NullGraphics.h"
#include "support/ByteFixtures.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"
#include "workspace/NetyForm.h"

namespace kessaro::tool {
namespace {

// Gives each test a home of its own, built by BuildHolderHome under the name walkhome.
class WalkCommandTest : public ::testing::Test {
 protected:
  // The holder's test home holds a broken net, which the tool reports (a test of its own);
  // the walks here start from a sound home.
  void SetUp() override {
    home_ = test::BuildHolderHome("walkhome");
    std::filesystem::remove(home_.Home + "/Net/broken.net");
  }
  test::THolderHome home_;
};

TEST_F(WalkCommandTest, ChildrenWithStatisticsAndGameTails) {
  // d3 (Black), then c3 (White) reaches the ring's shared position.
  const ToolRun r = RunCli({"walk", home_.Home, "dc", "cc", "--json"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["path"], nlohmann::json::array({"B[dc]", "W[cc]"}));
  const auto& children = j["children"];
  // children[0] comes from the net, with annotation 2 and 5 Pro mover wins. children[2] is a game
  // continuation whose tail lists the moves that follow it.
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0]["move"], "B[ee]");
  EXPECT_EQ(children[0]["kind"], "net");
  EXPECT_EQ(children[0]["moveAnnotation"], 2);
  EXPECT_EQ(children[0]["stats"]["Pro"]["moverWins"], 5);
  EXPECT_EQ(children[2]["kind"], "game");
  EXPECT_EQ(children[2]["tail"], nlohmann::json::array({"B[ed]", "W[fe]"}));

  // Moves may also be written in SGF form. After ee the text marks W[dd] as a net repeat.
  const ToolRun repeat = RunCli({"walk", home_.Home, "B[dc]", "W[cc]", "ee"});
  ASSERT_EQ(repeat.status, kExitOk) << repeat.err;
  EXPECT_NE(repeat.out.find("W[dd] net repeat"), std::string::npos) << repeat.out;

  // After dc alone, the text line sums each category as three counts.
  const ToolRun summed = RunCli({"walk", home_.Home, "dc"});
  EXPECT_NE(summed.out.find("summed: Pro 5/0/0, Kyu 0/0/1"), std::string::npos) << summed.out;
}

// Every file of a folder tree, by path.
std::map<std::string, test::TBytes> TreeBytes(const std::string& root) {
  // Keyed by full path, so comparing two maps catches added, removed and changed files alike.
  std::map<std::string, test::TBytes> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[e.path().string()] = test::ReadFileBytes(e.path().string());
  return files;
}

TEST_F(WalkCommandTest, LookingLeavesTheHomeByteIdentical) {
  // Without a position base nothing is created; with one, nothing is rewritten.
  for (const bool withPositionBase : {false, true}) {
    // The second pass adds a user position base with one stored move and a comment, so the tools
    // find a base to open and must still leave it untouched.
    if (withPositionBase) {
      std::filesystem::create_directories(home_.Home + "/User Game Base");
      TPositionBase b;
      // The base is writable only for building it here; the tools open it themselves afterwards.
      b.SetReadOnly(false);
      ASSERT_TRUE(b.Open(home_.Home + "/User Game Base/Data"));
      ASSERT_TRUE(b.StoreMoves(test::Diagram("X..\n...\n...\n", 3, 3),
                               MakeRegion(rkWholeBoard, 3, 3), {{MakeMove(1, 1), 0, 1, 1}}));
      auto comment = std::make_unique<TStringSet>();
      comment->SetText(1033, "kept as it is");
      b.CommentBase().Write(1, comment.get());
    }
    // Snapshot taken before three commands that only read: walk in text form, walk with --letters,
    // and games.
    const auto before = TreeBytes(home_.Home);
    EXPECT_EQ(RunCli({"walk", home_.Home, "dc", "cc"}).status, kExitOk);
    EXPECT_EQ(RunCli({"walk", home_.Home, "--letters", "dc", "cc"}).status, kExitOk);
    EXPECT_EQ(RunCli({"games", home_.Home}).status, kExitOk);
    EXPECT_TRUE(TreeBytes(home_.Home) == before) << "position base: " << withPositionBase;
  }
}

TEST_F(WalkCommandTest, MoveNotInTheNetNamesTheCandidates) {
  // aa is not a move at the root. The error lists the net's candidates, and the status is
  // kExitUsage, the same as for the wrong colour and for a one-letter point.
  const ToolRun r = RunCli({"walk", home_.Home, "aa"});
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_NE(r.err.find("candidates: B[cc] B[dc]"), std::string::npos) << r.err;
  EXPECT_EQ(RunCli({"walk", home_.Home, "W[cc]"}).status, kExitUsage);  // wrong colour
  EXPECT_EQ(RunCli({"walk", home_.Home, "c"}).status, kExitUsage);
}

TEST_F(WalkCommandTest, NoJosekiSubNetExitsWithOne) {
  // A folder with no joseki sub-net in it is a check failure, not a usage error.
  const std::string empty = test::TempPath("emptyhome");
  const ToolRun r = RunCli({"walk", empty});
  EXPECT_EQ(r.status, kExitCheckFailed);
  EXPECT_NE(r.err.find("no joseki sub-net"), std::string::npos);
}

TEST_F(WalkCommandTest, InfoReportsSubNetsSubBasesAndTheVariationsBase) {
  // info takes several files and returns one JSON entry per file, in argument order.
  const ToolRun r = RunCli({"info", "--json", home_.Home + "/Sub Base/joseki.sns",
                            home_.Home + "/Sub Base/vars.sbs", home_.Home + "/Vars Base/Vars.vim"});
  ASSERT_EQ(r.status, kExitOk) << r.out << r.err;
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[0]["kind"], "sub-net");
  // The identity is printed as eight upper-case hex digits, so the lambda formats the home's
  // RingNetIdentity the same way.
  EXPECT_EQ(j[0]["netIdentity"], [&] {
    char b[12];
    std::snprintf(b, sizeof b, "%08X", home_.RingNetIdentity);
    return std::string(b);
  }());
  EXPECT_EQ(j[0]["selectionBits"], 0);
  EXPECT_EQ(j[1]["kind"], "sub base");
  EXPECT_EQ(j[1]["varsBase"]["count"], 0);
  EXPECT_EQ(j[2]["kind"], "variations base");
  EXPECT_EQ(j[2]["variationCount"], 3);
  EXPECT_EQ(j[2]["status"], "ok");

  // Flips the low bit of the byte at offset 4 + 1610 in another sub-net. info then reports that
  // the bit fields do not verify and exits with kExitCheckFailed.
  test::FlipByte(home_.Home + "/Sub Base/a-fuseki.sns", 4 + 1610, 0x01);
  const ToolRun damaged = RunCli({"info", home_.Home + "/Sub Base/a-fuseki.sns"});
  EXPECT_EQ(damaged.status, kExitCheckFailed);
  EXPECT_NE(damaged.out.find("bit fields do not verify"), std::string::npos) << damaged.out;
}

}  // namespace
}  // namespace kessaro::tool

namespace kessaro::tool {
namespace {

// The tool's letters are the window's: the same logic driven headless, compared letter by
// letter with a window opened in the test on the same home.
TEST(WalkLetters, ReportsWhatTheNetWindowShows) {
  // A separate home, so the user move stored below does not reach the fixture tests.
  const test::THolderHome home = test::BuildHolderHome("walkletters");
  std::filesystem::remove(home.Home + "/Net/broken.net");  // reported by the tool
  {
    // b is destroyed at the end of this block, before the tool and the holder open the same base.
    TPositionBase b;
    b.SetReadOnly(false);
    ASSERT_TRUE(b.Open(home.Home + "/User Game Base/Data"));
    // A 7x7 corner in 49 cells, row by row. Index 2*7+3 is row 2, column 3, which is the stone of
    // B dc: d gives column 3 and c gives row 2.
    TMatrix position(49, 0);
    position[2 * 7 + 3] = kCellBlack;  // after B dc
    // Stores a move at (5, 5), which is ff. After B dc it is the one user move the tool must list.
    ASSERT_TRUE(b.StoreMoves(position, MakeRegion(rkCorner, 7, 7),
                             {{MakeMove(5, 5, true), 0, kPosMoveFromVars, 0}}));
  }
  // Three positions are compared: the root, the position after dc, and the position after dc then
  // cc.
  for (const std::vector<std::string>& moves :
       {std::vector<std::string>{}, std::vector<std::string>{"dc"},
        std::vector<std::string>{"dc", "cc"}}) {
    std::vector<std::string> args = {"walk", home.Home, "--letters", "--json"};
    args.insert(args.end(), moves.begin(), moves.end());
    const ToolRun r = RunCli(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const auto j = nlohmann::json::parse(r.out);

    // The holder opens the same home read-only, so the window reads the same net and base as the
    // tool.
    TBaseHolder holder;
    holder.SetReadOnly(true);
    holder.ApplyStartDirs(DefaultHolderDirs(home.Home));
    // The net must rewind successfully before the form reads it.
    ASSERT_TRUE(holder.JosekiNet()->Rewind());
    TNullBoardFormHost host;
    TNullGraphics graphics;
    TNetyForm form(host, graphics, holder.JosekiNet(), holder.PositionBase());
    form.Initialize();
    // PlayMove returns 1 for a move it made, and each given point must be a move the net has.
    for (const std::string& m : moves)
      ASSERT_EQ(form.PlayMove(MakeBoardPoint(m[0] - 'a', m[1] - 'a')), 1) << m;
    std::vector<TNetyLetter> net, user;
    // Transposition letters are left out. The rest split into net letters and user moves, which
    // the tool lists under letters and userMoves in the same order.
    for (const TNetyLetter& l : TNetyForm::Letters(form.Current()))
      if (!l.Transposition) (l.UserMove ? user : net).push_back(l);
    ASSERT_EQ(j["letters"].size(), net.size()) << r.out;
    ASSERT_FALSE(net.empty());
    for (std::size_t i = 0; i < net.size(); ++i) {
      const auto& e = j["letters"][i];
      EXPECT_EQ(e["letter"], net[i].Text);
      EXPECT_EQ(e["rank"], net[i].Rank);
      EXPECT_EQ(e["colourIndex"], net[i].ColourIndex);
      // A point becomes the tool's two letters, column then row, each counted from 'a'.
      const std::string at{static_cast<char>('a' + PointColumn(net[i].Point)),
                           static_cast<char>('a' + PointRow(net[i].Point))};
      EXPECT_EQ(e["point"], at);
      // A net child's Data is its TNetNodeData. Its own and summed triples must match what the
      // tool printed.
      const auto* data = static_cast<const TNetNodeData*>(net[i].Child->Data);
      EXPECT_EQ(e["stats"]["Pro"]["moverWins"], data->Stats.Triples[scPro].MoverWins);
      EXPECT_EQ(e["summed"]["Kyu"]["unknown"], data->SumStats.Triples[scKyu].Unknown);
    }
    ASSERT_EQ(j["userMoves"].size(), user.size());
    if (moves.size() == 1) {
      ASSERT_EQ(user.size(), 1u) << "the stored move after B dc";
      EXPECT_EQ(j["userMoves"][0]["point"], "ff");
      EXPECT_EQ(j["userMoves"][0]["letter"], user[0].Text);
    }
  }
  // In letters mode a wrong move is a usage error, and the message lists the letters beginning
  // with a=.
  const ToolRun wrong = RunCli({"walk", home.Home, "--letters", "aa"});
  EXPECT_EQ(wrong.status, kExitUsage);
  EXPECT_NE(wrong.err.find("letters: a="), std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace kessaro::tool
