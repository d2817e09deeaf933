// Damage in a database built from the sample games is reported, never shown as data: info
// fails the damaged file, and walk and games say which file failed and exit 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "bases/BaseHolder.h"
#include "bases/PositionBase.h"
#include "platform/FileCommit.h"
#include "platform/FileSystem.h"
#include "storage/ByteOrder.h"
#include "support/ByteFixtures.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace kessaro::tool {
namespace {

namespace fs = std::filesystem;

class DamageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    built_ = test::TempPath("damage-built");
    fs::remove_all(built_);
    const ToolRun b = RunCli({"build", "--out", built_, test::SourceDir() + "/data/sample"});
    ASSERT_EQ(b.status, kExitOk) << b.err;
  }
  // A fresh copy of the built home.
  std::string Home(const std::string& name) {
    const std::string home = test::TempPath(name);
    fs::remove_all(home);
    fs::copy(built_, home, fs::copy_options::recursive);
    return home;
  }
  static std::string built_;
};
std::string DamageTest::built_;

TEST_F(DamageTest, TheBuiltHomeIsSound) {
  const std::string home = Home("sound");
  EXPECT_EQ(RunCli({"walk", home}).status, kExitOk);
  EXPECT_EQ(RunCli({"games", home}).status, kExitOk);
  for (const char* file : {"/Index/Joseki by Black.sbx", "/Index/Joseki Games by Black.sbx",
                           "/Vars Base/Vars.vpb", "/Sub Base/Joseki.stc", "/Sub Base/Joseki.sns",
                           "/Game Base/Games.kgb", "/Net/Joseki.ngl"}) {
    const ToolRun r = RunInfo({home + file});
    EXPECT_EQ(r.status, kExitOk) << file << "\n" << r.out;
  }
}

// One damage per format: what info says, and the file that the commands name. A file whose
// damage shows only in its records is named by the commands that read them; cheap checks
// (sizes, identities) name it at every open.
TEST_F(DamageTest, EachDamagedFormatIsReported) {
  using TArgs = std::vector<std::string>;
  struct Case {
    const char* what;
    const char* file;  // the damaged file
    const char* info;  // the file info is given
    std::function<void(test::TBytes&)> damage;
    const char* infoSays;
    std::vector<TArgs> readers;  // commands after HOME that read what is damaged
    const char* toolSays;
  };
  const TArgs walk = {"walk"}, games = {"games"};
  const Case cases[] = {
      // A flipped byte in the sort index's entry table turns a variation into a game of
      // a source the sub base does not draw from (D0000002 becomes 55000002).
      {"sort index entry",
       "/Index/Joseki by Black.sbx",
       "/Index/Joseki by Black.sbx",
       [](test::TBytes& b) { b[4 + LoadLE32(&b[4 + 36]) + 4 * 2 + 3] = 0x55; },
       "entries that name no game or a game twice (first: 2)",
       {{"games", "--joseki"}},
       "Joseki by Black.sbx: records contradict the files they refer to or their counts (1 "
       "entries that name no game or a game twice (first: 2))"},
      // Entry 2 names the game entry 1 names.
      {"sort index entry twice",
       "/Index/Joseki Games by Date.sbx",
       "/Index/Joseki Games by Date.sbx",
       [](test::TBytes& b) {
         const std::size_t table = 4 + LoadLE32(&b[4 + 36]);
         std::copy_n(&b[table + 4], 4, &b[table + 8]);
       },
       "entries that name no game or a game twice (first: 2)",
       {{"games", "--index", "Joseki Games by Date.sbx"}, {"games", "--at", "pd"}},
       "Joseki Games by Date.sbx: records contradict the files they refer to or their counts (1 "
       "entries"},
      // The root node of the trie, which every search reads first, no longer verifies.
      {"sort index trie node",
       "/Index/Joseki Games by Black.sbx",
       "/Index/Joseki Games by Black.sbx",
       [](test::TBytes& b) { b[b.size() - 3] ^= 0x01; },
       "corrupt: 1 bad trie nodes",
       {{"games", "--find", "Cho"}},
       "Joseki Games by Black.sbx: checksum mismatch (6 reads of trie nodes that do not verify)"},
      // ".vim" cut at a record boundary: one variation fewer, its data left unnamed.
      {"short .vim",
       "/Vars Base/Vars.vim",
       "/Vars Base/Vars.vpb",
       [](test::TBytes& b) { b.resize(b.size() - 14); },
       "the index does not match the other files",
       {walk, games},
       "Vars.vim: records contradict"},
      // The statistic's owner identity no longer names its sub-net.
      {"statistic owner",
       "/Sub Base/Joseki.stc",
       "/Sub Base/Joseki.stc",
       [](test::TBytes& b) { b[0] ^= 0x01; },
       "its owner identity names no sub-net",
       {walk, games},
       "Joseki.stc: records contradict the files they refer to or their counts (its owner "
       "identity"},
      // A count of record 1 raised above the root's: the format has no record checksum. The
      // walk reads it among the children of the empty corner.
      {"statistic count",
       "/Sub Base/Joseki.stc",
       "/Sub Base/Joseki.stc",
       [](test::TBytes& b) { b[16 + 20 + 2 + 1] |= 0x03; },
       "corrupt: 1 bad records (first: 1)",
       {walk},
       "Joseki.stc: records contradict the files they refer to or their counts (1 records with "
       "impossible counts (first: 1))"},
      // Plausible counts of record 1 that fall short of the games the game lists name for it:
      // the mover's wins among professionals lowered from 2 to 1, the one undecided game of
      // unknown players made a win, the strongest ranks below the professionals that played
      // it. Only info counts them again.
      {"statistic lowered count",
       "/Sub Base/Joseki.stc",
       "/Sub Base/Joseki.stc",
       [](test::TBytes& b) { --b[16 + 20 + 2]; },
       "1 records fall short of the games their game lists name (first: 1)",
       {},
       ""},
      {"statistic undecided game made a win",
       "/Sub Base/Joseki.stc",
       "/Sub Base/Joseki.stc",
       [](test::TBytes& b) {
         ASSERT_EQ(b[16 + 20 + 2 + 3 * 5 + 2], 0x10);
         b[16 + 20 + 2 + 3 * 5] = 1;
         b[16 + 20 + 2 + 3 * 5 + 2] = 0;
       },
       "1 records fall short of the games their game lists name (first: 1)",
       {},
       ""},
      {"statistic strongest rank lowered",
       "/Sub Base/Joseki.stc",
       "/Sub Base/Joseki.stc",
       [](test::TBytes& b) { b[16 + 20] = b[16 + 20 + 1] = 0x7A; },
       "1 records fall short of the games their game lists name (first: 1)",
       {},
       ""},
      // The tag entry of ID 0, which no text uses and no read meets, is no longer empty.
      {"unused tag entry",
       "/Game Base/Games.sid",
       "/Game Base/Games.sid",
       [](test::TBytes& b) { b[4 + 3] ^= 0x01; },
       "tag entry 0 is not empty (ID 0 is never used)",
       {},
       ""},
      // The root's counts raised beyond the sequences of its sub-net: an open checks the root.
      {"statistic root",
       "/Sub Base/Joseki.stc",
       "/Sub Base/Joseki.stc",
       [](test::TBytes& b) { b[16 + 2 + 1] |= 0x0C; },
       "bad records (first: 0",
       {walk, games},
       "Joseki.stc: records contradict the files they refer to or their counts (its root"},
      // A statistic one byte longer than its layout.
      {"statistic size",
       "/Sub Base/Joseki.stc",
       "/Sub Base/Joseki.stc",
       [](test::TBytes& b) { b.push_back(0); },
       "file size does not match its layout",
       {walk, games},
       "Joseki.stc: records contradict the files they refer to or their counts (file size does "
       "not match its layout)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string home = Home("damaged");
    test::TBytes bytes = test::ReadFileBytes(home + c.file);
    c.damage(bytes);
    test::WriteFileBytes(home + c.file, bytes);
    const ToolRun info = RunInfo({home + c.info});
    EXPECT_EQ(info.status, kExitCheckFailed) << info.out;
    EXPECT_NE(info.out.find(c.infoSays), std::string::npos) << info.out;
    for (const TArgs& reader : c.readers) {
      TArgs args = {reader[0], home};
      args.insert(args.end(), reader.begin() + 1, reader.end());
      const ToolRun r = RunCli(args);
      EXPECT_EQ(r.status, kExitCheckFailed) << reader[0] << "\n" << r.out << r.err;
      EXPECT_NE(r.err.find("kessaro-tool " + reader[0] + ": damaged: "), std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find(c.toolSays), std::string::npos) << reader[0] << "\n" << r.err;
    }
  }
}

// The game base, its lists and its sort indexes are checked by info, each against the files of
// the home it refers to.
TEST_F(DamageTest, InfoChecksTheGameBaseAndItsLists) {
  struct Case {
    const char* what;
    const char* file;  // the damaged file, given to info
    std::function<void(test::TBytes&)> damage;
    const char* infoSays;
  };
  const Case cases[] = {
      {"game record", "/Game Base/Games.kgb", [](test::TBytes& b) { b[b.size() - 100] ^= 0x01; },
       "1 games whose record, moves or texts do not read (first: 6)"},
      {"game text", "/Game Base/Games.str", [](test::TBytes& b) { b[b.size() - 3] ^= 0x01; },
       "games whose record, moves or texts do not read"},
      {"game list", "/Net/Joseki.ngl", [](test::TBytes& b) { b[b.size() - 1] ^= 0x01; },
       "corrupt: 1 bad records"},
      {"game list position", "/Net/Joseki.ngl",
       [](test::TBytes& b) { b[4 + 64 + 16 * LoadLE32(&b[4 + 16]) + 8] ^= 0x40; },
       "1 position entries damaged"},
      // The identifier of entry 2 becomes 55000002: a game number the game base lacks.
      {"game sort index entry", "/Index/Joseki Games by Black.sbx",
       [](test::TBytes& b) { b[4 + LoadLE32(&b[4 + 36]) + 4 * 2 + 3] = 0x55; },
       "entries that name no game or a game twice (first: 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string home = Home("damaged-games");
    test::TBytes bytes = test::ReadFileBytes(home + c.file);
    c.damage(bytes);
    test::WriteFileBytes(home + c.file, bytes);
    const std::string file =
        c.file == std::string("/Game Base/Games.str") ? "/Game Base/Games.kgb" : c.file;
    const ToolRun info = RunInfo({home + file});
    EXPECT_EQ(info.status, kExitCheckFailed) << info.out;
    EXPECT_NE(info.out.find(c.infoSays), std::string::npos) << info.out;
  }
}

// A damaged position entry of the game lists is not an answer of no games: games --at names
// the file and fails.
TEST_F(DamageTest, GamesAtNamesDamagedGameLists) {
  const std::string home = Home("damaged-lists");
  const std::string file = home + "/Net/Joseki.ngl";
  test::TBytes bytes = test::ReadFileBytes(file);
  // The middle entry of the position table, the first one every search reads.
  const std::size_t table = 4 + 64 + 16 * std::size_t{LoadLE32(&bytes[4 + 16])};
  bytes[table + 16 * (LoadLE32(&bytes[4 + 20]) / 2) + 1] ^= 0x01;
  test::WriteFileBytes(file, bytes);
  for (const char* json : {"", "--json"}) {
    std::vector<std::string> args = {"games", home, "--at", "pd"};
    if (*json) args.push_back(json);
    const ToolRun r = RunCli(args);
    EXPECT_EQ(r.status, kExitCheckFailed) << r.out << r.err;
    EXPECT_NE(r.err.find("kessaro-tool games: damaged: " + file), std::string::npos) << r.err;
    if (*json) {
      EXPECT_NE(r.out.find("\"listsDamaged\": true"), std::string::npos) << r.out;
    }
  }
}

// A game whose record or texts do not read is marked as such in both game lists, never shown
// as a blank row, and the command fails.
TEST_F(DamageTest, UnreadableGameRecordsAreMarked) {
  const struct {
    const char* what;
    const char* file;
  } cases[] = {{"game record", "/Game Base/Games.kgb"}, {"game text", "/Game Base/Games.str"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string home = Home("damaged-game");
    test::TBytes bytes = test::ReadFileBytes(home + c.file);
    bytes[bytes.size() - (c.file == std::string("/Game Base/Games.kgb") ? 100 : 3)] ^= 0x01;
    test::WriteFileBytes(home + c.file, bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"games", home}, {"games", home, "--at", "pd"}}) {
      const ToolRun text = RunCli(args);
      EXPECT_EQ(text.status, kExitCheckFailed) << text.out << text.err;
      EXPECT_NE(text.out.find("\t(record could not be read)\n"), std::string::npos) << text.out;
      std::vector<std::string> withJson = args;
      withJson.push_back("--json");
      const ToolRun json = RunCli(withJson);
      EXPECT_EQ(json.status, kExitCheckFailed) << json.err;
      EXPECT_NE(json.out.find("\"unreadable\": true"), std::string::npos) << json.out;
    }
  }
}

// A position base whose save stopped after its commit record is a half-renamed set: info says
// the save is pending instead of checking the mix, and fails.
TEST_F(DamageTest, InfoSaysAnInterruptedSaveIsPending) {
  const std::string home = Home("pending");
  const std::string file = home + "/User Game Base/Data.pos";
  {
    TPositionBase base;
    base.SetReadOnly(false);
    ASSERT_TRUE(base.Open(home + "/User Game Base/Data"));
  }
  const test::TBytes bytes = test::ReadFileBytes(file);
  ASSERT_TRUE(WriteSideFile(file + ".saving", bytes.data(), bytes.size()));
  SetFaultHook([](TFileOp op) { return op == TFileOp::foRename ? EIO : 0; });
  const TCommitResult commit =
      CommitFiles(TPositionBase::CommitRecord(file), {{file + ".saving", file}});
  SetFaultHook({});
  ASSERT_EQ(commit, TCommitResult::crPending);
  const ToolRun text = RunInfo({file});
  EXPECT_EQ(text.status, kExitCheckFailed) << text.out;
  EXPECT_NE(text.out.find("  not checked: an interrupted save is pending; the next open for "
                          "writing completes it\n"),
            std::string::npos)
      << text.out;
  const ToolRun json = RunInfo({file, "--json"});
  EXPECT_NE(json.out.find("\"status\": \"pending\""), std::string::npos) << json.out;
}

// A position base another program holds open for writing is not read, and said so apart from
// damage: the command's output lacks the user's data, so it still exits 1.
TEST_F(DamageTest, APositionBaseInUseIsNamedNotDamaged) {
  const std::string home = Home("in-use");
  {
    TPositionBase base;
    base.SetReadOnly(false);
    ASSERT_TRUE(base.Open(home + "/User Game Base/Data"));
  }
  const int fd = ::open((home + "/User Game Base/Data.pos").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const ToolRun r = RunCli({"walk", home});
  ::close(fd);
  EXPECT_EQ(r.status, kExitCheckFailed) << r.err;
  EXPECT_NE(r.err.find("kessaro-tool walk: not read: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Data.pos: in use by another program"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
  EXPECT_EQ(RunCli({"walk", home}).status, kExitOk) << "once the other program lets go";
}

// A position base another program holds stops an import with the reason, not with a claim
// that the home has none.
TEST_F(DamageTest, AnImportIntoAPositionBaseInUseSaysSo) {
  const std::string home = Home("import-in-use");
  {
    TPositionBase base;
    base.SetReadOnly(false);
    ASSERT_TRUE(base.Open(home + "/User Game Base/Data"));
  }
  const std::string file = home + "/moves.sgf";
  std::ofstream(file, std::ios::binary) << "(;GM[1];B[pp];W[nq])";
  const int fd = ::open((home + "/User Game Base/Data.pos").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const ToolRun r = RunCli({"import", home, file});
  ::close(fd);
  EXPECT_EQ(r.status, kExitCheckFailed);
  EXPECT_NE(r.err.find("kessaro-tool import: not read: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Data.pos: in use by another program"), std::string::npos) << r.err;
}

// A position base cut short (a copy interrupted, a bad sector) is neither shown as the user's
// whole base nor written over: walk and info name it and fail, import refuses and leaves its
// bytes as they are, and a copy of it is kept beside it.
TEST_F(DamageTest, ACutPositionBaseIsNamedAndNeverWrittenOver) {
  const std::string sound = Home("cut-pos-sound");
  const std::string moves = sound + "/moves.sgf";
  std::ofstream(moves, std::ios::binary)
      << "(;GM[1];B[pp]C[star];W[nq](;B[pn]C[new])(;W[qq]))(;GM[1];B[dp];W[fq]C[low])";
  ASSERT_EQ(RunCli({"import", sound, moves}).status, kExitOk);
  const test::TBytes whole = test::ReadFileBytes(sound + "/User Game Base/Data.pos");
  const std::size_t cuts[] = {0, 30, 4 + 32 + 1000, whole.size() / 2, whole.size() - 1};
  for (const std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    const std::string home = test::TempPath("cut-pos");
    fs::remove_all(home);
    fs::copy(sound, home, fs::copy_options::recursive);
    const std::string file = home + "/User Game Base/Data.pos";
    test::CutFile(file, cut);
    const test::TBytes bytes = test::ReadFileBytes(file);
    const auto copies = [&] {
      std::vector<std::string> found;
      for (const std::string& name : FindFiles(home + "/User Game Base", "Data.pos.damaged-*"))
        found.push_back(home + "/User Game Base/" + name);
      return found;
    };

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"walk", home}, {"walk", home, "--letters", "dd", "fc"}}) {
      const ToolRun walk = RunCli(args);
      EXPECT_EQ(walk.status, kExitCheckFailed) << walk.out << walk.err;
      EXPECT_NE(walk.err.find("kessaro-tool walk: damaged: " + file), std::string::npos)
          << walk.err;
    }
    EXPECT_TRUE(copies().empty()) << "a look writes nothing";
    const ToolRun info = RunInfo({file});
    EXPECT_EQ(info.status, kExitCheckFailed) << info.out;

    const ToolRun import = RunCli({"import", home, moves});
    EXPECT_EQ(import.status, kExitCheckFailed) << import.out << import.err;
    EXPECT_NE(import.err.find(file), std::string::npos) << import.err;
    EXPECT_EQ(test::ReadFileBytes(file), bytes);
    const std::vector<std::string> kept = copies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(kept[0]), bytes);
    if (cut >= 4) {
      EXPECT_NE(import.err.find("opened read-only, nothing is written to it; a copy is kept as " +
                                kept[0]),
                std::string::npos)
          << import.err;
    }
  }
}

// A damaged comment or source base of the position base is named like a damaged position
// file: the look names it, the import keeps a copy of it, imports nothing and writes nothing.
TEST_F(DamageTest, ADamagedStringBaseOfThePositionBaseIsKeptAndNamed) {
  const std::string sound = Home("str-sound");
  const std::string moves = sound + "/moves.sgf";
  std::ofstream(moves, std::ios::binary) << "(;GM[1];B[pp]C[star];W[nq](;B[pn]C[new])(;W[qq]))";
  ASSERT_EQ(RunCli({"import", sound, moves}).status, kExitOk);
  struct Case {
    const char* ext;
    std::size_t cut;
  };
  for (const Case c : {Case{".str", 4 + 20}, Case{".sid", 3}, Case{".ltr", 0}, Case{".lid", 1}}) {
    SCOPED_TRACE(c.ext);
    const std::string home = test::TempPath("str-damaged");
    fs::remove_all(home);
    fs::copy(sound, home, fs::copy_options::recursive);
    const std::string base = home + "/User Game Base/Data";
    const std::string file = base + c.ext;
    test::CutFile(file, c.cut);
    std::vector<test::TBytes> before;
    for (const std::string& f : TPositionBase::FileSet(base))
      before.push_back(test::ReadFileBytes(f));

    const ToolRun walk = RunCli({"walk", home});
    EXPECT_EQ(walk.status, kExitCheckFailed) << walk.err;
    EXPECT_NE(walk.err.find("kessaro-tool walk: damaged: " + file), std::string::npos) << walk.err;
    EXPECT_TRUE(FindFiles(home + "/User Game Base", "*.damaged-*").empty())
        << "a look copies nothing";

    const ToolRun import = RunCli({"import", home, moves});
    EXPECT_EQ(import.status, kExitCheckFailed) << import.out << import.err;
    const std::vector<std::string> kept =
        FindFiles(home + "/User Game Base", fs::path(file).filename().string() + ".damaged-*");
    ASSERT_EQ(kept.size(), 1u) << import.err;
    EXPECT_NE(import.err.find("damaged: " + file), std::string::npos) << import.err;
    EXPECT_NE(import.err.find("a copy is kept as " + home + "/User Game Base/" + kept[0]),
              std::string::npos)
        << import.err;
    std::size_t i = 0;
    for (const std::string& f : TPositionBase::FileSet(base))
      EXPECT_EQ(test::ReadFileBytes(f), before[i++]) << f;
  }
}

// A comment number a user move names but the comment base lacks (its record gone, the move
// kept) is damage: info, walk and import name the comment base and fail.
TEST_F(DamageTest, CommentNumbersTheCommentBaseLacksAreNamed) {
  const std::string home = Home("lost-comment");
  const std::string moves = home + "/moves.sgf";
  std::ofstream(moves, std::ios::binary) << "(;GM[1];B[pp]C[star];W[nq](;B[pn]C[new])(;W[qq]))";
  ASSERT_EQ(RunCli({"import", home, moves}).status, kExitOk);
  const std::string name = home + "/User Game Base/Data";
  {
    TPositionBase base;
    base.SetReadOnly(false);
    ASSERT_TRUE(base.Open(name));
    ASSERT_EQ(base.CommentBase().MaxID(), 2u);
    base.CommentBase().Delete(2);
  }
  const ToolRun info = RunInfo({name + ".pos"});
  EXPECT_EQ(info.status, kExitCheckFailed) << info.out;
  EXPECT_NE(info.out.find("1 moves name comments the comment base lacks (first: 2)"),
            std::string::npos)
      << info.out;
  const std::string told = "damaged: " + name + ".str: ";
  const ToolRun walk = RunCli({"walk", home});
  EXPECT_EQ(walk.status, kExitCheckFailed) << walk.err;
  EXPECT_NE(walk.err.find(told), std::string::npos) << walk.err;
  EXPECT_NE(walk.err.find("1 moves name comments it lacks (first: 2)"), std::string::npos)
      << walk.err;
  const ToolRun import = RunCli({"import", home, moves});
  EXPECT_EQ(import.status, kExitCheckFailed) << import.err;
  EXPECT_NE(import.err.find(told), std::string::npos) << import.err;
}

// Files the user may not open are named as such, not as damage.
TEST_F(DamageTest, AFileThatMayNotBeOpenedSaysPermissionDenied) {
  const std::string home = Home("denied");
  // Every open is refused as a file without read permission would be (root reads any file).
  SetFaultHook([](TFileOp op) { return op == TFileOp::foOpen ? EACCES : 0; });
  const ToolRun r = RunCli({"walk", home});
  SetFaultHook({});
  EXPECT_EQ(r.status, kExitCheckFailed);
  EXPECT_NE(r.err.find("Joseki.net: permission denied"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kessaro-tool walk: not read: "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
}

// Every file of a home that the user may not open, or that another program holds for writing,
// is named with that reason by the command that reads it, never as damage nor as a home
// without it, and the command fails.
TEST_F(DamageTest, EachFileNotReadIsNamedWithItsReason) {
  const std::string home = Home("not-read");
  const std::string moves = home + "/moves.sgf";
  std::ofstream(moves, std::ios::binary) << "(;GM[1];B[pp]C[star];W[nq](;B[pn]C[new])(;W[qq]))";
  ASSERT_EQ(RunCli({"import", home, moves}).status, kExitOk);
  using TArgs = std::vector<std::string>;
  const TArgs walk = {"walk", home}, gamesAt = {"games", home, "--at", "pd"},
              import = {"import", home, moves};
  const struct {
    const char* file;
    std::vector<TArgs> readers;
  } cases[] = {
      {"/Net/Joseki.net", {walk}},
      {"/Net/Joseki.ngl", {gamesAt}},
      {"/Sub Base/Joseki.sbs", {walk}},
      {"/Sub Base/Joseki Games.sbs", {gamesAt}},
      {"/Sub Base/Joseki.sns", {walk}},
      {"/Sub Base/Joseki.stc", {walk}},
      {"/Vars Base/Vars.vpb", {walk}},
      {"/Vars Base/Vars.vim", {walk}},
      {"/Vars Base/Vars.vdm", {walk, import}},
      {"/Index/Joseki by Black.sbx", {walk}},
      {"/Index/Joseki Games by Date.sbx", {gamesAt}},
      {"/Game Base/Games.kgb", {gamesAt}},
      {"/Game Base/Games.str", {walk}},
      {"/Game Base/Games.sid", {gamesAt}},
      {"/User Game Base/Data.pos", {walk}},
      {"/User Game Base/Data.str", {walk, import}},
      {"/User Game Base/Data.sid", {walk}},
      {"/User Game Base/Data.ltr", {import}},
      {"/User Game Base/Data.lid", {walk}},
  };
  const auto expectNamed = [&](const TArgs& args, const std::string& file, const char* reason) {
    const ToolRun r = RunCli(args);
    SCOPED_TRACE(args[0] + " " + (args.size() > 2 ? args[2] : ""));
    EXPECT_EQ(r.status, kExitCheckFailed) << r.out << r.err;
    EXPECT_NE(r.err.find(file + ": " + reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("error bits"), std::string::npos) << r.err;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = home + c.file;
    ASSERT_TRUE(fs::exists(file));
    const test::TBytes bytes = test::ReadFileBytes(file);
    // Root reads any file: the refusal a file without permission meets is injected.
    SetOpenFaultHook([&](const std::string& path) { return path == file ? EACCES : 0; });
    for (const TArgs& args : c.readers) expectNamed(args, file, kPermissionDenied);
    SetOpenFaultHook({});
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    for (const TArgs& args : c.readers) expectNamed(args, file, kFileInUse);
    ::close(fd);
    EXPECT_EQ(test::ReadFileBytes(file), bytes) << "a file not read is left as it is";
  }
  EXPECT_EQ(RunCli(walk).status, kExitOk);
  EXPECT_EQ(RunCli(gamesAt).status, kExitOk);
}

}  // namespace
}  // namespace kessaro::tool
