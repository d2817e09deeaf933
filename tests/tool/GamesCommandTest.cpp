/*
 * Runs the tool's games and info subcommands in process against a holder home whose players.sbx
 * sort index holds three variation IDs under black-player keys. SetUp removes broken.net and
 * writes the index through TBaseSorting. Each test then checks the exit status, standard output
 * and error text that RunCli returns. The tests cover listing, prefix search, refusal of an
 * unknown index or a missing home, and info's report on an intact index, a bit-flipped index and
 * an index with an altered layout word.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "bases/BaseSorting.h"
#include "bases/HolderHome.h"
#include "tool/ToolRun.h"

namespace kessaro::tool {
namespace {

// Builds the index key for a black player's name in English, the same form the entries below are
// stored under.
std::string Key(const std::string& text) {
  return TBaseSorting::FormatKey(GI_BlackPlayer, text, kEnglish);
}

// A user home whose joseki sub base has an index of its three variations.
class ToolGames : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = test::BuildHolderHome("games-home");
    std::filesystem::remove(home_.Home + "/Net/broken.net");  // reported by the tool
    TBaseSorting index;
    index.SetReadOnly(false);
    ASSERT_TRUE(index.Open(home_.Home + "/Index/players.sbx"));
    // Ties the index to the home's variations sub base, which is the base the games command lists
    // from.
    index.SetSubBaseIdentity(home_.VarsSubBaseIdentity);
    index.SetKeyElements({GI_BlackPlayer, GI_Date});
    // IDs begin one past kVarGameIdFirst, and the tests expect them to be shown as D0000001 to
    // D0000003.
    index.AddEntry(kVarGameIdFirst + 1, Key("cho"));
    index.AddEntry(kVarGameIdFirst + 2, Key("kitani"));
    index.AddEntry(kVarGameIdFirst + 3, Key("kato"));
    // Close comes before TakeErrors so that errors raised while the index is written out are
    // counted as well.
    index.Close();
    ASSERT_EQ(index.TakeErrors(), 0u);
  }
  test::THolderHome home_;
};

TEST_F(ToolGames, ListsTheJosekiSubBaseInIndexOrder) {
  const ToolRun r = RunCli({"games", home_.Home});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  // The summary line names the index and counts its three entries.
  EXPECT_NE(r.out.find("index players.sbx, 3 games\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#\tid\tBlack player\tBlack rank\tWhite player"), std::string::npos);
  EXPECT_NE(r.out.find("1\tD0000001\t"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3\tD0000003\t"), std::string::npos) << r.out;
}

TEST_F(ToolGames, FindsTheRangeOfAKeyPrefix) {
  const ToolRun r =
      RunCli({"games", home_.Home, "--index", "players.sbx", "--find", "K", "--json"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["index"], "players.sbx");
  // Eight columns are reported even though each game row shows only some values.
  EXPECT_EQ(j["columns"].size(), 8u);
  ASSERT_EQ(j["games"].size(), 2u);
  EXPECT_EQ(j["games"][0]["id"], "D0000002");
  EXPECT_EQ(j["games"][0]["loaded"], false);  // a variation has no game record
  EXPECT_EQ(j["games"][1]["id"], "D0000003");
  // No --index is given here, and a prefix that matches no key still exits OK, with an empty games
  // array.
  const ToolRun none = RunCli({"games", home_.Home, "--find", "zz", "--json"});
  ASSERT_EQ(none.status, kExitOk);
  EXPECT_TRUE(nlohmann::json::parse(none.out)["games"].empty());
}

TEST_F(ToolGames, RefusesAnUnknownIndexAndAHomeWithoutJosekiNet) {
  const ToolRun r = RunCli({"games", home_.Home, "--index", "nothing.sbx"});
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_NE(r.err.find("no index nothing.sbx"), std::string::npos) << r.err;
  // The refusal also names the index that does exist.
  EXPECT_NE(r.err.find("players.sbx"), std::string::npos);
  const ToolRun empty = RunCli({"games", test::TempPath("no-home")});
  // A missing home counts as a failed check, not a usage error.
  EXPECT_EQ(empty.status, kExitCheckFailed);
}

TEST_F(ToolGames, InfoReportsASortIndex) {
  const std::string path = home_.Home + "/Index/players.sbx";
  const ToolRun r = RunCli({"info", path});
  ASSERT_EQ(r.status, kExitOk) << r.out << r.err;
  char identity[12];
  // The identity is printed as 8 uppercase hex digits; the 12-byte buffer holds those digits plus
  // the terminator.
  std::snprintf(identity, sizeof identity, "%08X", home_.VarsSubBaseIdentity);
  for (const std::string& line : std::vector<std::string>{
           "  kind: sort index\n", "  name: players.sbx\n", "  key elements: Black player, Date\n",
           "  entries: 3\n", std::string("  sub base identity: ") + identity + "\n", "  ok\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  // A damaged trie node fails the check; a layout mismatch does not open.
  test::TBytes bytes = test::ReadFileBytes(path);
  // Flips bit 0x40 of the byte 30 from the end; the JSON report must then count at least one bad
  // node.
  bytes[bytes.size() - 30] ^= 0x40;
  const std::string bad = test::TempPath("bad.sbx");
  test::WriteFileBytes(bad, bytes);
  const ToolRun corrupt = RunCli({"info", bad, "--json"});
  EXPECT_EQ(corrupt.status, kExitCheckFailed);
  const auto j = nlohmann::json::parse(corrupt.out);
  EXPECT_EQ(j[0]["status"], "corrupt");
  EXPECT_GE(j[0]["badNodes"].get<int>(), 1);
  // The clean file is read again so that only the layout change below is tested, without the
  // earlier bit flip.
  bytes = test::ReadFileBytes(path);
  // Writes zero as a little-endian 32-bit value at byte 40, which makes info report the file as
  // unreadable.
  test::PutLE32(bytes, 4 + 36, 0);
  test::WriteFileBytes(bad, bytes);
  const ToolRun layout = RunCli({"info", bad});
  EXPECT_EQ(layout.status, kExitCheckFailed);
  EXPECT_NE(layout.out.find("unreadable"), std::string::npos) << layout.out;
}

}  // namespace
}  // namespace kessaro::tool
