// The games, info, walk and import commands print, byte for byte, what the expected files in
// tests/tool/golden/ recorded on a database built from the sample games (sound, and with
// damaged files). What differs from one build to the next is written as placeholders: the
// home's path (@HOME@), the source tree (@SOURCE@), dates (@DATE@), checksums over dates
// (@CRC@) and identities (@ID1@, @ID2@, ... in the order they first appear).
// KESSARO_RECORD_GOLDEN=1 rewrites the files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "support/ByteFixtures.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace kessaro::tool {
namespace {

namespace fs = std::filesystem;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
    text.replace(at, from.size(), to), at += to.size();
}

// The sample games, copied beside the home and built by a relative path: the game base stores
// the path, and its length and checksum show in the string base's records, so the path must
// not depend on the checkout or the temporary folder.
const std::string& GamesCopy() {
  static const std::string games = test::TempPath("golden-games");
  return games;
}

std::string Normalised(std::string text, const std::string& home) {
  ReplaceAll(text, home, "@HOME@");
  ReplaceAll(text, test::SourceDir(), "@SOURCE@");
  text =
      std::regex_replace(text, std::regex(R"(\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})?)"), "@DATE@");
  // The position base's header checksum covers its dates.
  text = std::regex_replace(text, std::regex(R"((header checksum: |"stored": ")[0-9A-F]{4})"),
                            "$1@CRC@");
  // Identities follow the words that name them; each one is replaced wherever it appears.
  const std::regex identity(
      R"((identity:? |sub base |[iI]dentity": "|"subBase": ")([0-9A-F]{8})(?![0-9A-F]))");
  std::map<std::string, std::string> names;
  std::vector<std::string> order;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), identity);
       it != std::sregex_iterator(); ++it)
    if (names.emplace((*it)[2], "@ID" + std::to_string(names.size() + 1) + "@").second)
      order.push_back((*it)[2]);
  for (const std::string& id : order) ReplaceAll(text, id, names[id]);
  return text;
}

struct TGoldenCase {
  const char* name;               // the expected file: golden/<name>.txt
  bool damaged;                   // run on the damaged home
  std::vector<std::string> args;  // "@HOME@" stands for the home
};

const TGoldenCase kCases[] = {
    {"games", false, {"games", "@HOME@"}},
    {"games-json", false, {"games", "@HOME@", "--json"}},
    {"games-joseki", false, {"games", "@HOME@", "--joseki", "--json"}},
    {"games-white", false, {"games", "@HOME@", "--index", "Joseki Games by White.sbx"}},
    {"games-date-json",
     false,
     {"games", "@HOME@", "--index", "Joseki Games by Date.sbx", "--json"}},
    {"games-find", false, {"games", "@HOME@", "--find", "Sample C"}},
    {"games-find-json",
     false,
     {"games", "@HOME@", "--index", "Joseki Games by Black.sbx", "--find", "sample", "--json"}},
    {"games-find-none", false, {"games", "@HOME@", "--find", "zz", "--json"}},
    {"games-find-limit", false, {"games", "@HOME@", "--find", "Sample", "--limit", "2"}},
    {"games-no-index", false, {"games", "@HOME@", "--index", "nothing.sbx"}},
    {"games-joseki-find",
     false,
     {"games", "@HOME@", "--joseki", "--index", "Joseki by White.sbx", "--find", "Sample"}},
    {"games-no-home", false, {"games", "@HOME@/nothing"}},
    {"at", false, {"games", "@HOME@", "--at", "pd"}},
    {"at-json", false, {"games", "@HOME@", "--at", "pd", "--json"}},
    {"at-limit", false, {"games", "@HOME@", "--at", "dp", "--limit", "2"}},
    {"at-limit-json", false, {"games", "@HOME@", "--at", "dd", "--limit", "1", "--json"}},
    {"at-find-json",
     false,
     {"games", "@HOME@", "--at", "pd", "--index", "Joseki Games by Black.sbx", "--find", "Sample C",
      "--json"}},
    {"at-white", false, {"games", "@HOME@", "--at", "pd", "--index", "Joseki Games by White.sbx"}},
    {"at-colours", false, {"games", "@HOME@", "--at", "B[qd]", "W[oc]"}},
    {"at-none", false, {"games", "@HOME@", "--at", "aa", "--json"}},
    {"at-find-date", false, {"games", "@HOME@", "--at", "pd", "--find", "S"}},
    {"at-not-a-move", false, {"games", "@HOME@", "--at", "zz"}},
    {"at-occupied", false, {"games", "@HOME@", "--at", "dd", "dd"}},
    {"at-two-corners", false, {"games", "@HOME@", "--at", "pd", "dd"}},
    {"at-no-index", false, {"games", "@HOME@", "--at", "pd", "--index", "nothing.sbx"}},
    {"at-no-home", false, {"games", "@HOME@/nothing", "--at", "pd"}},
    {"walk", false, {"walk", "@HOME@", "pd"}},
    {"import-no-home",
     false,
     {"import", "@HOME@/nothing", "@SOURCE@/data/sample/games/corners.sgf"}},
    {"info",
     false,
     {"info", "@HOME@/Net/Joseki.net", "@HOME@/Net/Joseki.ngl", "@HOME@/Sub Base/Joseki.sns",
      "@HOME@/Sub Base/Joseki.stc", "@HOME@/Sub Base/Joseki.sbs",
      "@HOME@/Sub Base/Joseki Games.sbs", "@HOME@/Vars Base/Vars.vpb",
      "@HOME@/Index/Joseki Games by Date.sbx", "@HOME@/Index/Joseki by Black.sbx",
      "@HOME@/Game Base/Games.sid", "@HOME@/User Game Base/Data.pos", "@HOME@/nothing.net"}},
    {"info-json",
     false,
     {"info", "--json", "@HOME@/Net/Joseki.net", "@HOME@/Sub Base/Joseki.sns",
      "@HOME@/Sub Base/Joseki.stc", "@HOME@/Sub Base/Joseki Games.sbs", "@HOME@/Vars Base/Vars.vim",
      "@HOME@/Index/Joseki Games by Black.sbx", "@HOME@/Game Base/Games.str",
      "@HOME@/User Game Base/Data.pos", "@HOME@/nothing.net"}},
    {"info-dump",
     false,
     {"info", "--dump", "@HOME@/User Game Base/Data.pos", "@HOME@/User Game Base/Data.str"}},
    {"info-dump-json", false, {"info", "--dump", "--json", "@HOME@/User Game Base/Data.ltr"}},
    {"damaged-info",
     true,
     {"info", "@HOME@/Index/Joseki Games by Black.sbx", "@HOME@/Vars Base/Vars.vpb",
      "@HOME@/broken.stc", "@HOME@/Game Base/Games.str", "@HOME@/broken.net"}},
    {"damaged-info-json",
     true,
     {"info", "--json", "@HOME@/Index/Joseki Games by Black.sbx", "@HOME@/Vars Base/Vars.vpb",
      "@HOME@/broken.stc", "@HOME@/Game Base/Games.str", "@HOME@/broken.net"}},
    {"damaged-games", true, {"games", "@HOME@", "--joseki"}},
    {"damaged-at", true, {"games", "@HOME@", "--at", "pd", "--limit", "3"}},
    {"damaged-walk", true, {"walk", "@HOME@"}},
};

class GoldenOutput : public ::testing::Test {
 protected:
  // The sample database with the user's moves of an imported file, and a damaged copy.
  static void SetUpTestSuite() {
    home_ = test::TempPath("golden-home");
    damaged_ = test::TempPath("golden-damaged");
    fs::remove_all(home_);
    fs::remove_all(damaged_);
    fs::remove_all(GamesCopy());
    fs::copy(test::SourceDir() + "/data/sample/games", GamesCopy(), fs::copy_options::recursive);
    const fs::path cwd = fs::current_path();
    fs::current_path(fs::path(GamesCopy()).parent_path());
    const int built =
        RunCli({"build", "--out", home_, "--min-games", "1", fs::path(GamesCopy()).filename()})
            .status;
    fs::current_path(cwd);
    ASSERT_EQ(built, kExitOk);
    const std::string file = test::TempPath("golden-joseki.sgf");
    std::ofstream(file, std::ios::binary)
        << "(;GM[1];B[pp]C[star];W[nq](;B[pn]C[new]LB[qq:A])(;W[qq]))(;GM[1];B[jj])";
    ASSERT_EQ(RunCli({"import", home_, file}).status, kExitOk);
    fs::copy(home_, damaged_, fs::copy_options::recursive);
    auto damage = [](const std::string& path, auto change, const std::string& to = "") {
      test::TBytes bytes = test::ReadFileBytes(damaged_ + path);
      change(bytes);
      test::WriteFileBytes(damaged_ + (to.empty() ? path : to), bytes);
    };
    damage("/Index/Joseki Games by Black.sbx", [](test::TBytes& b) { b[b.size() - 30] ^= 0x40; });
    damage("/Vars Base/Vars.vpb", [](test::TBytes& b) { b.resize(b.size() - 2); });
    damage(
        "/Sub Base/Joseki.stc", [](test::TBytes& b) { b[0] ^= 0x01; }, "/broken.stc");
    damage("/Game Base/Games.str", [](test::TBytes& b) { b[b.size() - 3] ^= 0x21; });
    // A damaged net and statistic outside the home's folders, for info only: the commands need
    // them.
    damage(
        "/Net/Joseki.net", [](test::TBytes& b) { b[b.size() / 2] ^= 0x10; }, "/broken.net");
  }
  static std::string home_, damaged_;
};
std::string GoldenOutput::home_, GoldenOutput::damaged_;

TEST_F(GoldenOutput, CommandsPrintWhatWasRecorded) {
  const bool record = std::getenv("KESSARO_RECORD_GOLDEN") != nullptr;
  const std::string folder = test::SourceDir() + "/tests/tool/golden/";
  for (const TGoldenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string& home = c.damaged ? damaged_ : home_;
    std::vector<std::string> args;
    for (std::string a : c.args) {
      ReplaceAll(a, "@HOME@", home);
      ReplaceAll(a, "@SOURCE@", test::SourceDir());
      args.push_back(a);
    }
    const ToolRun r = RunCli(args);
    const std::string got = Normalised(
        "status " + std::to_string(r.status) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err,
        home);
    const std::string path = folder + c.name + ".txt";
    if (record) {
      std::ofstream(path, std::ios::binary) << got;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no expected file " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(got, expected.str());
  }
}

}  // namespace
}  // namespace kessaro::tool
