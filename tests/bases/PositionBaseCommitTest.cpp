// The position base saves its five files as one: whatever stops a save (a kill at any file
// operation or at any moment, a failing operation), the next open finds the five files all
// old or all new, every comment readable and no side file left. It creates them as one too:
// whatever stops the creation, the next open finds a whole, writable base.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "bases/PositionBase.h"
#include "platform/FileCommit.h"
#include "platform/FileSystem.h"
#include "support/ByteFixtures.h"
#include "support/KillLoop.h"
#include "support/PowerCut.h"
#include "support/TestSupport.h"

namespace kessaro {
namespace {

using test::TBytes;

constexpr TRegionWord kBoard9 = MakeRegion(rkWholeBoard, 9, 9);
const char* const kExts[] = {".pos", ".str", ".sid", ".ltr", ".lid"};

TMatrix OldPosition() {
  return test::Diagram(
      "X........\n..O......\n.........\n.........\n....X....\n"
      ".........\n.........\n.........\n.........\n",
      9, 9);
}
TMatrix NewPosition() {
  return test::Diagram(
      ".X.......\n.........\n...O.....\n.........\n.........\n"
      "......X..\n.........\n.........\n.........\n",
      9, 9);
}

std::unique_ptr<TStringSet> Text(const std::string& text) {
  auto s = std::make_unique<TStringSet>();
  s->SetText(1033, text);
  return s;
}

std::string TextOf(TStringBase& base, std::uint32_t id) {
  TStringSet s;
  base.Read(id, s);
  return s.GetText(1033);
}

std::string FreshBase(const std::string& name) {
  for (const char* ext : kExts) test::TempPath(name + ext);
  test::TempPath(name + ".pos.commit");
  return test::TempPath(name);
}

using TImages = std::vector<TBytes>;
TImages Images(const std::string& name) {
  TImages images;
  for (const char* ext : kExts) images.push_back(test::ReadFileBytes(name + ext));
  return images;
}

// The old state: one position with a commented move and its source name.
TImages MakeOldBase(const std::string& name) {
  TPositionBase b;
  b.SetReadOnly(false);
  EXPECT_TRUE(b.Open(name));
  EXPECT_TRUE(b.StoreMoves(OldPosition(), kBoard9, {{MakeMove(1, 1), 0, kPosMoveFromGames, 1}}));
  for (std::uint32_t id = 1; id < 40; ++id)  // enough records that the files span pages
    b.CommentBase().Write(id, Text("old comment " + std::to_string(id)).get());
  b.LetterBase().Write(1, Text("old source").get());
  b.Close();
  EXPECT_EQ(b.TakeErrors(), 0u);
  return Images(name);
}

// The save under test changes all five files; the hook is active only while they are saved.
std::uint32_t SaveNewState(const std::string& name, const TFaultHook& hook) {
  TPositionBase b;
  b.SetReadOnly(false);
  if (!b.Open(name)) return 0xDEAD;
  b.StoreMoves(NewPosition(), kBoard9, {{MakeMove(2, 2), 0, kPosMoveFromGames, 41}});
  b.CommentBase().Write(1, Text("changed comment").get());
  b.CommentBase().Write(41, Text("new comment").get());
  b.LetterBase().Write(2, Text("new source").get());
  SetFaultHook(hook);
  b.Close();
  SetFaultHook({});
  return b.TakeErrors();
}

enum class TState { kOld, kNew };

// Opens the base as the next program would, checks it whole and returns which state it holds.
TState CheckedState(const std::string& name, const TImages& oldImages, const std::string& where) {
  TPositionBase b;
  b.SetReadOnly(false);
  EXPECT_TRUE(b.Open(name)) << where;
  EXPECT_EQ(b.TakeErrors(), 0u) << where;
  b.Close();
  for (const char* ext : kExts) EXPECT_FALSE(FileExists(name + ext + ".saving")) << where << ext;
  EXPECT_FALSE(FileExists(name + ".pos.commit")) << where;

  const TImages now = Images(name);
  int old = 0;
  for (std::size_t i = 0; i < now.size(); ++i) old += now[i] == oldImages[i] ? 1 : 0;
  EXPECT_TRUE(old == 0 || old == 5) << where << ": " << old << " of the five files are old";

  b.SetReadOnly(true);
  EXPECT_TRUE(b.Open(name)) << where;
  EXPECT_TRUE(CheckPositionBase(b).Ok()) << where;
  TPosMoves moves;
  const bool isNew = b.FindMoves(NewPosition(), kBoard9, moves);
  EXPECT_EQ(isNew, old == 0) << where;
  if (isNew) {
    EXPECT_EQ(TextOf(b.CommentBase(), 41), "new comment") << where;
    EXPECT_EQ(TextOf(b.CommentBase(), 1), "changed comment") << where;
    EXPECT_EQ(TextOf(b.LetterBase(), 2), "new source") << where;
  } else {
    EXPECT_EQ(TextOf(b.CommentBase(), 1), "old comment 1") << where;
    EXPECT_EQ(TextOf(b.LetterBase(), 2), "") << where;
  }
  for (std::uint32_t id = 2; id < 40; ++id)
    EXPECT_EQ(TextOf(b.CommentBase(), id), "old comment " + std::to_string(id)) << where;
  EXPECT_EQ(b.TakeErrors(), 0u) << where;
  b.Close();
  return isNew ? TState::kNew : TState::kOld;
}

TEST(PositionBaseCommit, KillAtEveryFileOperationOfTheSave) {
  int olds = 0, news = 0;
  std::string base;
  TImages oldImages;
  test::KillAtEveryFileOperation(
      [&] {
        base = FreshBase("Killed");
        oldImages = MakeOldBase(base);
      },
      [&](const TFaultHook& hook) { SaveNewState(base, hook); },
      [&](int n, bool finished) {
        const std::string where = "killed at operation " + std::to_string(n);
        const TState s = CheckedState(base, oldImages, where);
        (s == TState::kOld ? olds : news)++;
        if (finished) {
          EXPECT_EQ(s, TState::kNew) << where;
        }
      });
  EXPECT_GT(olds, 20);  // the kills really fell inside the save
  EXPECT_GT(news, 1);   // and after the commit record
}

// A power cut at each file operation: what was not synced is lost (a file never synced is
// empty), the folder changes made before it stay. The save must have synced every file and its
// commit record before it renamed anything.
TEST(PositionBaseCommit, PowerCutAtEveryFileOperationOfTheSave) {
  int olds = 0, news = 0, lossy = 0;
  std::string base;
  TImages oldImages;
  std::unique_ptr<test::TPowerCut> power;
  test::KillAtEveryFileOperation(
      [&] {
        base = FreshBase("PowerCut");
        oldImages = MakeOldBase(base);
        const std::filesystem::path path(base);
        power = std::make_unique<test::TPowerCut>(path.parent_path().string(),
                                                  path.filename().string());
        power->Arm();
      },
      [&](const TFaultHook& hook) {
        SetSyncTrace(power->Trace());
        SaveNewState(base, hook);
        SetSyncTrace({});
      },
      [&](int n, bool finished) {
        lossy += power->Cut() > 0 ? 1 : 0;
        const std::string where = "power cut at operation " + std::to_string(n);
        const TState s = CheckedState(base, oldImages, where);
        (s == TState::kOld ? olds : news)++;
        if (finished) {
          EXPECT_EQ(s, TState::kNew) << where;
        }
      });
  EXPECT_GT(olds, 20);
  EXPECT_GT(news, 1);
  EXPECT_GT(lossy, 5) << "the cuts fell where written bytes were not yet synced";
  std::printf("power cuts: %d kept the old base, %d the new one, %d lost unsynced bytes\n", olds,
              news, lossy);
}

TEST(PositionBaseCommit, KillAtRandomTimes) {
  const std::string base = FreshBase("Timed");
  TImages oldImages = MakeOldBase(base);
  const auto start = std::chrono::steady_clock::now();
  SaveNewState(base, {});
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  std::mt19937 rng(11);
  std::uniform_int_distribution<long> delay(0, std::max<long>(took, 1000));
  for (int i = 0; i < 25; ++i) {
    const std::string name = FreshBase("Timed");
    oldImages = MakeOldBase(name);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SaveNewState(name, {});
      _exit(0);
    }
    usleep(static_cast<useconds_t>(delay(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    CheckedState(name, oldImages, "run " + std::to_string(i));
    if (testing::Test::HasFailure()) break;
  }
}

TEST(PositionBaseCommit, FailEachOperationOnceAndForGood) {
  for (const TFileOp op : {TFileOp::foWrite, TFileOp::foSync, TFileOp::foRename,
                           TFileOp::foTruncate, TFileOp::foOpen}) {
    for (const bool forGood : {false, true}) {
      std::string name;
      TImages oldImages;
      std::uint32_t errors = 0;
      test::FailEachFileOperation(
          op, forGood,
          [&] {
            name = FreshBase("Faults");
            oldImages = MakeOldBase(name);
          },
          [&](const TFaultHook& hook) { errors = SaveNewState(name, hook); },
          [&](int n, bool fired) {
            const std::string where = "op " + std::to_string(static_cast<int>(op)) + " n " +
                                      std::to_string(n) + (forGood ? " for good" : " once");
            if (fired) {
              EXPECT_TRUE(errors & ErrIO) << where;
            } else {
              EXPECT_EQ(errors, 0u) << where;
            }
            const TState s = CheckedState(name, oldImages, where);
            if (!fired) {
              EXPECT_EQ(s, TState::kNew) << where;
            }
          });
      if (testing::Test::HasFailure()) return;
    }
  }
}

TEST(PositionBaseCommit, AnUnchangedBaseIsNeverWritten) {
  const std::string name = FreshBase("Quiet");
  const TImages before = MakeOldBase(name);
  int operations = 0;
  {
    TPositionBase b;
    b.SetReadOnly(false);
    ASSERT_TRUE(b.Open(name));
    TPosMoves moves;
    EXPECT_TRUE(b.FindMoves(OldPosition(), kBoard9, moves));
    EXPECT_EQ(TextOf(b.CommentBase(), 1), "old comment 1");
    SetFaultHook([&](TFileOp op) {
      if (op != TFileOp::foRead && op != TFileOp::foMap) ++operations;
      return 0;
    });
    b.Close();
    SetFaultHook({});
  }
  EXPECT_EQ(Images(name), before);
  EXPECT_LE(operations, 5) << "closing an unchanged base writes or syncs";
}

// A disk with `budget` bytes left, at budgets from none up to what the save needs and its
// reserve, in steps of 1500 bytes (so they fall at varied offsets within the files' pages): the
// save commits the five files or none, says which file it could not write, keeps the edits in
// memory, and commits them once the disk has room again.
TEST(PositionBaseCommit, ASmallDiskSavesAllFilesOrNone) {
  constexpr std::uint64_t kPlenty = 8 << 20;
  std::uint64_t needed = 0;
  {
    const std::string name = FreshBase("Budget");
    MakeOldBase(name);
    SetDiskBudget(kPlenty);
    EXPECT_EQ(SaveNewState(name, {}), 0u);
    needed = kPlenty - *FreeSpace(name + ".pos");
    SetDiskBudget(std::nullopt);
    ASSERT_GT(needed, 0u);
  }
  int committed = 0, refused = 0;
  for (std::uint64_t budget = 0; budget < needed + 0x8000 + 4096; budget += 1500) {
    const std::string where = "budget " + std::to_string(budget);
    const std::string name = FreshBase("Budget");
    const TImages oldImages = MakeOldBase(name);
    TPositionBase b;
    b.SetReadOnly(false);
    ASSERT_TRUE(b.Open(name)) << where;
    b.StoreMoves(NewPosition(), kBoard9, {{MakeMove(2, 2), 0, kPosMoveFromGames, 41}});
    b.CommentBase().Write(1, Text("changed comment").get());
    b.CommentBase().Write(41, Text("new comment").get());
    b.LetterBase().Write(2, Text("new source").get());
    SetDiskBudget(budget);
    const bool saved = b.Save();
    SetDiskBudget(std::nullopt);
    const TImages now = Images(name);
    if (saved) {
      ++committed;
      EXPECT_NE(now, oldImages) << where;
    } else {
      ++refused;
      EXPECT_EQ(now, oldImages) << where << ": a refused save left files changed";
      EXPECT_FALSE(b.LastSaveFailure().empty()) << where;
      EXPECT_TRUE(b.TakeErrors() & ErrIO) << where;
      EXPECT_TRUE(b.Save()) << where << ": the edits are saved once there is room";
    }
    b.Close();
    EXPECT_EQ(CheckedState(name, oldImages, where), TState::kNew) << where;
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GT(committed, 0);
  EXPECT_GT(refused, 0);
}

// ---------------------------------------------------------------------------------------------
// Creation: the five files of a new base come into being together, complete.

// No file of the base, no side file and no record.
std::string EmptyPlace(const std::string& name) {
  for (const char* ext : kExts) test::TempPath(name + ext + std::string(".saving"));
  return FreshBase(name);
}

int FilesPresent(const std::string& name) {
  int present = 0;
  for (const char* ext : kExts) present += FileExists(name + ext) ? 1 : 0;
  return present;
}

// What a program does on its first start: open (which creates the base), then note a move
// and its comment that are not saved yet. The hook is active only while the base is created.
void CreateAndNote(const std::string& name, const TFaultHook& hook) {
  TPositionBase b;
  b.SetReadOnly(false);
  SetFaultHook(hook);
  const bool opened = b.Open(name);
  SetFaultHook({});
  if (!opened) return;
  b.StoreMoves(OldPosition(), kBoard9, {{MakeMove(1, 1), 0, kPosMoveFromGames, 1}});
  b.CommentBase().Write(1, Text("unsaved").get());
  _exit(0);  // killed before the first save
}

// The next start: the base opens clean, empty or not, takes a move, a comment and a source,
// saves them and finds them again; no side file or record is left.
void CheckUsable(const std::string& name, const std::string& where) {
  {
    TPositionBase b;
    b.SetReadOnly(false);
    ASSERT_TRUE(b.Open(name)) << where;
    EXPECT_EQ(b.TakeErrors(), 0u) << where;
    for (const char* ext : kExts)
      EXPECT_FALSE(FileExists(name + ext + std::string(".saving"))) << where << ext;
    EXPECT_FALSE(FileExists(name + ".pos.commit")) << where;
    EXPECT_EQ(FilesPresent(name), 5) << where;
    EXPECT_TRUE(CheckPositionBase(b).Ok()) << where;
    ASSERT_TRUE(b.StoreMoves(NewPosition(), kBoard9, {{MakeMove(2, 2), 0, 0, 7}})) << where;
    b.CommentBase().Write(7, Text("saved").get());
    b.LetterBase().Write(1, Text("source").get());
    b.Close();
    EXPECT_EQ(b.TakeErrors(), 0u) << where;
  }
  TPositionBase b;
  b.SetReadOnly(true);
  ASSERT_TRUE(b.Open(name)) << where;
  TPosMoves moves;
  EXPECT_TRUE(b.FindMoves(NewPosition(), kBoard9, moves)) << where;
  EXPECT_FALSE(b.FindMoves(OldPosition(), kBoard9, moves)) << where << ": an unsaved move";
  EXPECT_EQ(TextOf(b.CommentBase(), 7), "saved") << where;
  EXPECT_EQ(TextOf(b.LetterBase(), 1), "source") << where;
  EXPECT_EQ(b.TakeErrors(), 0u) << where;
}

TEST(PositionBaseCreation, KillAtEveryFileOperationOfTheCreation) {
  int none = 0, whole = 0;
  std::string name;
  test::KillAtEveryFileOperation(
      [&] { name = EmptyPlace("Created"); },
      [&](const TFaultHook& hook) { CreateAndNote(name, hook); },
      [&](int n, bool finished) {
        const std::string where = "killed at operation " + std::to_string(n);
        // Before the next open recovers: no file, or all five, or a commit to finish.
        const int present = FilesPresent(name);
        const bool record = FileExists(name + ".pos.commit");
        EXPECT_TRUE(present == 0 || present == 5 || record) << where << ": " << present;
        if (finished) {
          EXPECT_EQ(present, 5) << where;
        }
        (present == 0 && !record ? none : whole)++;
        CheckUsable(name, where);
      });
  EXPECT_GT(none, 10);  // the kills fell before the commit record
  EXPECT_GT(whole, 1);  // and after it
  std::printf("killed creations: %d left no file, %d a whole set or a commit to finish\n", none,
              whole);
}

TEST(PositionBaseCreation, KillAtRandomTimes) {
  std::string name = EmptyPlace("CreatedTimed");
  const auto start = std::chrono::steady_clock::now();
  {
    TPositionBase b;
    b.SetReadOnly(false);
    ASSERT_TRUE(b.Open(name));
  }
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  std::mt19937 rng(15);
  std::uniform_int_distribution<long> delay(0, std::max<long>(took, 1000));
  for (int i = 0; i < 25; ++i) {
    name = EmptyPlace("CreatedTimed");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CreateAndNote(name, {});
      _exit(0);
    }
    usleep(static_cast<useconds_t>(delay(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    CheckUsable(name, "run " + std::to_string(i));
    if (testing::Test::HasFailure()) break;
  }
}

TEST(PositionBaseCreation, FailEachOperationOnceAndForGood) {
  for (const TFileOp op : {TFileOp::foWrite, TFileOp::foSync, TFileOp::foRename,
                           TFileOp::foTruncate, TFileOp::foOpen}) {
    for (const bool forGood : {false, true}) {
      std::string name;
      bool opened = false;
      std::uint32_t errors = 0;
      test::FailEachFileOperation(
          op, forGood, [&] { name = EmptyPlace("CreateFaults"); },
          [&](const TFaultHook& hook) {
            TPositionBase b;
            b.SetReadOnly(false);
            SetFaultHook(hook);
            opened = b.Open(name);
            SetFaultHook({});
            errors = b.TakeErrors();
          },
          [&](int n, bool fired) {
            const std::string where = "op " + std::to_string(static_cast<int>(op)) + " n " +
                                      std::to_string(n) + (forGood ? " for good" : " once");
            if (!fired) {
              EXPECT_TRUE(opened) << where;
            }
            if (!opened) {
              EXPECT_NE(errors, 0u) << where << ": a failed creation says so";
            }
            const int present = FilesPresent(name);
            EXPECT_TRUE(present == 0 || present == 5 || FileExists(name + ".pos.commit"))
                << where << ": " << present;
            CheckUsable(name, where);
          });
      if (testing::Test::HasFailure()) return;
    }
  }
}

// Files that are missing from a set are made with the others left as they are; a base in use
// by another program is not emptied under it.
TEST(PositionBaseCreation, MissingFilesAreAddedAndCreateNewReplacesTheSetAtOnce) {
  const std::string name = EmptyPlace("Partial");
  const TImages old = MakeOldBase(name);
  RemoveFile(name + ".ltr");
  RemoveFile(name + ".lid");
  {
    TPositionBase b;
    b.SetReadOnly(false);
    ASSERT_TRUE(b.Open(name));
    EXPECT_EQ(TextOf(b.CommentBase(), 1), "old comment 1");
    EXPECT_EQ(TextOf(b.LetterBase(), 1), "");
  }
  const TImages now = Images(name);
  EXPECT_EQ(now[0], old[0]);
  EXPECT_EQ(now[1], old[1]);
  EXPECT_EQ(now[2], old[2]);

  TPositionBase holder;
  holder.SetReadOnly(false);
  ASSERT_TRUE(holder.Open(name));
  {
    TPositionBase b;
    b.SetReadOnly(false);
    EXPECT_FALSE(b.CreateNew(name));
    EXPECT_NE(b.TakeErrors(), 0u);
  }
  holder.Close();
  EXPECT_EQ(Images(name), now);
  for (const char* ext : kExts) EXPECT_FALSE(FileExists(name + ext + std::string(".saving")));

  TPositionBase b;
  b.SetReadOnly(false);
  ASSERT_TRUE(b.CreateNew(name));
  TPosMoves moves;
  EXPECT_FALSE(b.FindMoves(OldPosition(), kBoard9, moves));
  EXPECT_EQ(TextOf(b.CommentBase(), 1), "");
  b.Close();
  EXPECT_EQ(b.TakeErrors(), 0u);
  EXPECT_NE(Images(name)[0], old[0]);
}

// A commit record names its set; a torn one is discarded with the side files, a complete one
// is finished even when some renames already ran.
TEST(FileCommit, RecoveryRollsForwardACompleteRecordAndDiscardsATornOne) {
  const std::string a = test::TempPath("a.dat"), b = test::TempPath("b.dat");
  const std::string record = test::TempPath("set.commit");
  const auto reset = [&] {
    test::WriteFileBytes(a, {1});
    test::WriteFileBytes(b, {2});
    test::WriteFileBytes(a + ".saving", {11});
    test::WriteFileBytes(b + ".saving", {22});
  };
  reset();
  ASSERT_EQ(CommitFiles(record, {{a + ".saving", a}, {b + ".saving", b}}),
            TCommitResult::crCommitted);
  EXPECT_EQ(test::ReadFileBytes(a), TBytes{11});
  EXPECT_EQ(test::ReadFileBytes(b), TBytes{22});
  EXPECT_FALSE(FileExists(record));

  // Stop after the record: its bytes are those of a commit that was cut off after one rename.
  reset();
  SetFaultHook(
      [n = 0](TFileOp op) mutable { return op == TFileOp::foRename && ++n == 2 ? EIO : 0; });
  EXPECT_EQ(CommitFiles(record, {{a + ".saving", a}, {b + ".saving", b}}),
            TCommitResult::crPending);
  SetFaultHook({});
  const TBytes complete = test::ReadFileBytes(record);
  EXPECT_EQ(ReadCommitRecord(record).size(), 2u);
  EXPECT_EQ(RecoverCommit(record, {a + ".saving", b + ".saving"}, true),
            TRecoverResult::rrRolledForward);
  EXPECT_EQ(test::ReadFileBytes(a), TBytes{11});
  EXPECT_EQ(test::ReadFileBytes(b), TBytes{22});

  for (std::size_t cut = 0; cut + 1 < complete.size(); cut += 7) {
    reset();
    test::WriteFileBytes(record, TBytes(complete.begin(), complete.begin() + cut));
    EXPECT_EQ(RecoverCommit(record, {a + ".saving", b + ".saving"}, false),
              TRecoverResult::rrNothing)
        << cut;  // a reader leaves a torn record alone
    EXPECT_EQ(RecoverCommit(record, {a + ".saving", b + ".saving"}, true),
              TRecoverResult::rrDiscarded)
        << cut;
    EXPECT_EQ(test::ReadFileBytes(a), TBytes{1}) << cut;
    EXPECT_EQ(test::ReadFileBytes(b), TBytes{2}) << cut;
    EXPECT_FALSE(FileExists(a + ".saving") || FileExists(b + ".saving") || FileExists(record));
  }
}

}  // namespace
}  // namespace kessaro
