// A build moves its files into place as one: killed at any file operation of the move, or
// with any operation failing, the home holds the old database or the new one, whole, once
// the next holder (or build) has opened it, and no side file, record or build folder stays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "bases/BaseHolder.h"
#include "bases/DatabaseBuilder.h"
#include "records/BoardFormFunc.h"
#include "support/ByteFixtures.h"
#include "support/KillLoop.h"

namespace kessaro {
namespace {

namespace fs = std::filesystem;

using TTree = std::map<std::string, test::TBytes>;

TTree Files(const std::string& home) {
  TTree files;
  for (const auto& e : fs::recursive_directory_iterator(home))
    if (e.is_regular_file())
      files[fs::relative(e.path(), home).string()] = test::ReadFileBytes(e.path());
  return files;
}

class BuildCommit : public ::testing::Test {
 protected:
  void SetUp() override {
    oldInput_ = test::TempPath("commit-old.sgf");
    newInput_ = test::TempPath("commit-new.sgf");
    std::ofstream(oldInput_, std::ios::binary) << "(;GM[1]SZ[19];B[dd];W[fc])(;GM[1]SZ[19];B[dd])";
    std::ofstream(newInput_, std::ios::binary) << "(;GM[1]SZ[19];B[cc])(;GM[1]SZ[19];B[cc])";
    oldHome_ = test::TempPath("commit-old-home");
    fs::remove_all(oldHome_);
    TBuildSummary s;
    ASSERT_TRUE(BuildDatabase({oldInput_}, oldHome_, {}, s)) << s.Error;
    old_ = Files(oldHome_);
    // Files the two builds write alike (a string base with the same texts) tell old from new
    // nothing; the rest must all be old or all be new.
    const std::string newHome = test::TempPath("commit-new-home");
    fs::remove_all(newHome);
    ASSERT_TRUE(BuildDatabase({newInput_}, newHome, {}, s)) << s.Error;
    for (const auto& [name, bytes] : Files(newHome))
      if (old_.count(name) != 0 && old_[name] == bytes) alike_.insert(name);
    home_ = test::TempPath("commit-home");
  }
  void Prepare() {
    fs::remove_all(home_);
    fs::copy(oldHome_, home_, fs::copy_options::recursive);
  }
  // The rebuild; the hook counts only the operations of the move into place (once the build
  // folder's list exists).
  bool Rebuild(const TFaultHook& hook) {
    const std::string list = home_ + "/.build-Joseki/sides";
    SetFaultHook([&](TFileOp op) { return ::access(list.c_str(), F_OK) == 0 ? hook(op) : 0; });
    TBuildSummary s;
    const bool built = BuildDatabase({newInput_}, home_, {}, s);
    SetFaultHook({});
    return built;
  }
  // Opens the home as the desktop program would and says whether it holds the new database;
  // every database file is old, or none is.
  bool CheckedIsNew(const std::string& where) {
    TBaseHolder holder;
    holder.SetReadOnly(true);
    holder.ApplyStartDirs(DefaultHolderDirs(home_));
    EXPECT_TRUE(holder.Damage().empty()) << where;
    const TTree now = Files(home_);
    int same = 0, files = 0;
    for (const auto& [name, bytes] : now) {
      EXPECT_EQ(name.find(".saving"), std::string::npos) << where << ": " << name;
      EXPECT_EQ(name.rfind(".build", 0), std::string::npos) << where << ": " << name;
      if (alike_.count(name) != 0) continue;
      ++files;
      const auto it = old_.find(name);
      same += it != old_.end() && it->second == bytes ? 1 : 0;
    }
    EXPECT_EQ(files + alike_.size(), old_.size()) << where;
    EXPECT_TRUE(same == 0 || same == files) << where << ": " << same << " of " << files << " old";
    TSubNety* net = holder.JosekiNet();
    EXPECT_NE(net, nullptr) << where;
    if (net == nullptr) return false;
    TSequence* root = NewNodeUnder(nullptr);
    net->ExpandRoot(root);
    const bool isNew = root->FirstChild != nullptr && MoveX(root->FirstChild->Point) == 2;
    ReleaseTree(root);
    EXPECT_EQ(isNew, same == 0) << where;
    return isNew;
  }

  std::string oldInput_, newInput_, oldHome_, home_;
  TTree old_;
  std::set<std::string> alike_;
};

TEST_F(BuildCommit, KillAtEveryFileOperationOfTheMove) {
  int olds = 0, news = 0;
  test::KillAtEveryFileOperation([&] { Prepare(); }, [&](const TFaultHook& hook) { Rebuild(hook); },
                                 [&](int n, bool finished) {
                                   const bool isNew =
                                       CheckedIsNew("killed at operation " + std::to_string(n));
                                   (isNew ? news : olds)++;
                                   if (finished) {
                                     EXPECT_TRUE(isNew);
                                   }
                                 });
  EXPECT_GT(olds, 10);  // kills before the record
  EXPECT_GT(news, 5);   // and after it
}

TEST_F(BuildCommit, FailEachOperationOfTheMove) {
  for (const TFileOp op : {TFileOp::foWrite, TFileOp::foSync, TFileOp::foRename, TFileOp::foOpen}) {
    bool built = false;
    test::FailEachFileOperation(
        op, false, [&] { Prepare(); }, [&](const TFaultHook& hook) { built = Rebuild(hook); },
        [&](int n, bool fired) {
          const std::string where =
              "op " + std::to_string(static_cast<int>(op)) + " failing at " + std::to_string(n);
          // A failure the move can live with (the list's folder sync) still builds.
          const bool isNew = CheckedIsNew(where);
          if (!fired) {
            EXPECT_TRUE(built) << where;
          }
          if (built) {
            EXPECT_TRUE(isNew) << where;
          }
        });
    if (testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace kessaro
