// The exit save: the user's own moves and comments survive the program being killed at any
// moment while the workspace writes them at exit (the old base or the new one, never a mix),
// and a kill while the first start creates the base leaves a base the next start saves to.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "bases/PositionBase.h"
#include "support/ByteFixtures.h"
#include "support/KillLoop.h"
#include "support/TestSupport.h"
#include "workspace/WorkspaceFixture.h"
#include "workspace/wspMain.h"

namespace kessaro::test {
namespace {

const TRegionWord kCorner = MakeRegion(rkCorner, 10, 10);

std::vector<TMatrix> Positions(unsigned seed, int count) {
  std::mt19937 rng(seed);
  std::vector<TMatrix> list;
  for (int i = 0; i < count; ++i) list.push_back(RandomPosition(rng, 10, 10, 30));
  return list;
}

// A workspace on the given user base folder; every other folder is empty.
std::unique_ptr<TWorkspaceFixture> Open(const std::string& folder) {
  auto key = std::make_unique<TMemoryRegistry>();
  WriteString(*key, "User Game Base Dir", folder);
  for (const char* name : {"Game Base Dir", "Vars Base Dir", "Index Path", "Net Path", "Sub Path"})
    WriteString(*key, name, "");
  auto f = std::make_unique<TWorkspaceFixture>(std::move(key));
  f->Workspace->LoadSettings();
  return f;
}

// Stores one own move with comment `first + i` at each position, and the comments.
void Store(TPositionBase& base, const std::vector<TMatrix>& positions, std::uint32_t first) {
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const auto id = static_cast<std::uint32_t>(first + i);
    TPosMoves moves{{MakeMove(2, 3), 0, 0, id}};
    ASSERT_TRUE(base.StoreMoves(positions[i], kCorner, moves));
    TStringSet comment;
    comment.SetText(kEnglish, "comment " + std::to_string(id));
    base.CommentBase().Write(id, &comment);
  }
}

// How many of the positions hold their move and comment; a position with one of the two only
// counts as damage.
int Found(TPositionBase& base, const std::vector<TMatrix>& positions, std::uint32_t first,
          int& damaged) {
  int found = 0;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const auto id = static_cast<std::uint32_t>(first + i);
    TPosMoves moves;
    const bool move =
        base.FindMoves(positions[i], kCorner, moves) && moves.size() == 1 && moves[0].Comment == id;
    TStringSet comment;
    base.CommentBase().Read(id, comment);
    const bool text = comment.GetText(kEnglish) == "comment " + std::to_string(id);
    if (move && text)
      ++found;
    else if (move || text)
      ++damaged;
  }
  return found;
}

TEST(WorkspaceExit, AKilledExitSaveLeavesTheOldBaseOrTheNewOne) {
  const std::string folder = TempPath("workspace-exit");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto saved = Positions(1, 50);
  const auto added = Positions(2, 1000);
  {
    auto f = Open(folder);
    TPositionBase* base = f->Workspace->Holder().PositionBase();
    ASSERT_NE(base, nullptr);
    Store(*base, saved, 1);
  }
  const std::string pristine = folder + ".saved";
  std::filesystem::remove_all(pristine);
  std::filesystem::copy(folder, pristine);
  int olds = 0, news = 0;
  for (int delayUs : {0, 100, 300, 1000, 2000, 4000, 8000, 15000, 30000, 60000}) {
    std::filesystem::remove_all(folder);
    std::filesystem::copy(pristine, folder);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      auto f = Open(folder);
      Store(*f->Workspace->Holder().PositionBase(), added, 1000);
      f->Workspace->SaveSettings();
      (void)!write(ready[1], "x", 1);
      f.reset();  // the exit: windows, sources, then the position base is written
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    usleep(static_cast<useconds_t>(delayUs));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    auto f = Open(folder);
    TPositionBase* base = f->Workspace->Holder().PositionBase();
    ASSERT_NE(base, nullptr) << "killed after " << delayUs << " us";
    int damaged = 0;
    EXPECT_EQ(Found(*base, saved, 1, damaged), 50) << delayUs;
    const int added_found = Found(*base, added, 1000, damaged);
    EXPECT_EQ(damaged, 0) << delayUs;
    EXPECT_TRUE(added_found == 0 || added_found == 1000) << added_found << " after " << delayUs;
    (added_found == 0 ? olds : news)++;
  }
  std::printf("killed exits: %d kept the old base, %d the new one\n", olds, news);
}

}  // namespace
}  // namespace kessaro::test

namespace kessaro::test {
namespace {

TEST(WorkspaceExit, SaveBaseWritesWhatTheUserSeesSaved) {
  const std::string folder = TempPath("workspace-save-base");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto positions = Positions(3, 20);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto f = Open(folder);
    Store(*f->Workspace->Holder().PositionBase(), positions, 1);
    const bool saved = f->Workspace->SaveBase() && f->Joseki.SourceSaves == 1;
    _exit(saved ? 0 : 1);  // a crash right after "Save Base": nothing else is written
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "saved, with the comment sources";
  auto f = Open(folder);
  TPositionBase* base = f->Workspace->Holder().PositionBase();
  ASSERT_NE(base, nullptr);
  int damaged = 0;
  EXPECT_EQ(Found(*base, positions, 1, damaged), 20);
  EXPECT_EQ(damaged, 0);
}

}  // namespace
}  // namespace kessaro::test

namespace kessaro::test {
namespace {

// The first start creates the position base; a kill at any file operation of that, or before
// the first save, leaves a home whose next start has a base, Save Base enabled, and saves.
TEST(WorkspaceExit, AKillWhileTheFirstStartCreatesTheBaseLeavesABaseTheNextStartSaves) {
  const std::string folder = TempPath("workspace-first-start");
  const auto positions = Positions(4, 5);
  const int runs = KillAtEveryFileOperation(
      [&] {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
      },
      [&](const TFaultHook& hook) {
        SetFaultHook(hook);
        auto f = Open(folder);
        SetFaultHook({});
        if (TPositionBase* base = f->Workspace->Holder().PositionBase()) Store(*base, positions, 1);
        _exit(0);  // killed before the first save
      },
      [&](int n, bool) {
        const std::string where = "killed at operation " + std::to_string(n);
        auto f = Open(folder);
        TPositionBase* base = f->Workspace->Holder().PositionBase();
        ASSERT_NE(base, nullptr) << where;
        EXPECT_TRUE(f->Workspace->Holder().Damage().empty()) << where;
        EXPECT_TRUE(f->Workspace->State(TAction::actSaveBase)->Enabled) << where;
        Store(*base, positions, 1);
        EXPECT_TRUE(f->Workspace->SaveBase()) << where;
        f.reset();
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
          const std::string file = entry.path().filename().string();
          EXPECT_TRUE(file.rfind("Data.", 0) == 0 && file.find(".saving") == std::string::npos &&
                      file.find(".commit") == std::string::npos)
              << where << ": " << file;
        }
        f = Open(folder);
        TPositionBase* again = f->Workspace->Holder().PositionBase();
        ASSERT_NE(again, nullptr) << where;
        int damaged = 0;
        EXPECT_EQ(Found(*again, positions, 1, damaged), 5) << where;
        EXPECT_EQ(damaged, 0) << where;
      });
  EXPECT_GT(runs, 15);  // the kills fell on every step of the creation
}

}  // namespace
}  // namespace kessaro::test

namespace kessaro::test {
namespace {

// Edits reach the disk by themselves: a few seconds after the last committed edit, never more
// often than every few seconds, and a kill afterwards loses none of them.
TEST(WorkspaceExit, EditsAreSavedByThemselvesAndSurviveAKill) {
  const std::string folder = TempPath("workspace-auto-save");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto first = Positions(5, 10);
  const auto second = Positions(6, 10);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto f = Open(folder);
    TMainWorkSpace& w = *f->Workspace;
    std::vector<bool> told;
    w.OnUnsaved = [&told](bool unsaved) { told.push_back(unsaved); };
    // The counter runs at 1000 ticks a second; each step is one tick of the host's timer.
    const auto tickAt = [&](std::int64_t ms) {
      f->Counter = ms;
      return w.AutoSaveTick();
    };
    bool ok = !tickAt(0) && !w.UnsavedEdits();
    Store(*w.Holder().PositionBase(), first, 1);
    ok = ok && w.UnsavedEdits() && !tickAt(1000) && !tickAt(2000) && !tickAt(3900);
    ok = ok && tickAt(4100) && !w.UnsavedEdits();  // quiet for three seconds: saved
    Store(*w.Holder().PositionBase(), second, 100);
    ok = ok && !tickAt(5000) && !tickAt(8500);  // quiet, but the last save is too recent
    ok = ok && tickAt(9200) && !w.UnsavedEdits();
    ok = ok && told == std::vector<bool>{true, false, true, false};
    _exit(ok ? 0 : 1);  // a kill: nothing is written at exit
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "saved on the expected ticks, the mark told each time";
  auto f = Open(folder);
  TPositionBase* base = f->Workspace->Holder().PositionBase();
  ASSERT_NE(base, nullptr);
  int damaged = 0;
  EXPECT_EQ(Found(*base, first, 1, damaged), 10);
  EXPECT_EQ(Found(*base, second, 100, damaged), 10);
  EXPECT_EQ(damaged, 0);
}

}  // namespace
}  // namespace kessaro::test
