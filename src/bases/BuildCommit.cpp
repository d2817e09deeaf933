#include "bases/BuildCommit.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "bases/DatabaseBuilder.h"
#include "bases/HomeFolders.h"
#include "platform/AtomicWrite.h"
#include "platform/FileCommit.h"

namespace kessaro {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBuildLockName = ".build.lock";
constexpr const char* kBuildFolderPrefix = ".build-";
// The list of the files of a complete build, in its folder: the side files the move into
// place may have made beside their targets.
constexpr const char* kBuildListName = "sides";
// The commit record of the move into place, in the home.
constexpr const char* kBuildRecordName = ".build.commit";
constexpr const char* kSideSuffix = ".saving";
// The folders of a home a build writes into.
constexpr const char* kBuildDirs[] = {kNetDir, kSubBaseDir, kVarsBaseDir, kIndexDir, kGameBaseDir};

// A path as a build lists it: a plain file name inside one of the build's folders (a
// subfolder of it is allowed), nothing that climbs out.
bool BuildPath(const std::string& f) {
  if (f.empty() || f[0] == '/' || f.find("..") != std::string::npos ||
      f.find('\0') != std::string::npos || f.back() == '/')
    return false;
  for (const char* dir : kBuildDirs) {
    const std::string prefix = std::string(dir) + "/";
    if (f.rfind(prefix, 0) == 0 && f.size() > prefix.size()) return true;
  }
  return false;
}

// The listed files of a build folder; empty when the list is missing or names anything a
// build does not write.
std::vector<std::string> ReadBuildList(const std::string& temp) {
  std::ifstream in(temp + kBuildListName, std::ios::binary);
  std::vector<std::string> files;
  for (std::string line; in && std::getline(in, line);) {
    if (!BuildPath(line)) return {};
    files.push_back(line);
  }
  return files;
}

// The side files a commit record of this home may rename: only "F.saving" onto "F" for
// files a build writes. Empty when the record names anything else (it is then torn or
// planted, and nothing it names is followed).
std::vector<std::string> RecordSides(const std::string& home) {
  std::vector<std::string> sides;
  for (const TCommitEntry& e : ReadCommitRecord(home + kBuildRecordName)) {
    if (e.Target.rfind(home, 0) != 0 || !BuildPath(e.Target.substr(home.size())) ||
        e.Side != e.Target + kSideSuffix)
      return {};
    sides.push_back(e.Side);
  }
  return sides;
}

// Removes the side files a build folder's list names and the folder itself.
void DiscardBuild(const std::string& home, const std::string& temp,
                  const std::vector<std::string>& files) {
  for (const std::string& f : files)
    if (FileExists(home + f + kSideSuffix)) RemoveFile(home + f + kSideSuffix);
  std::error_code ec;
  fs::remove_all(temp, ec);
}

std::vector<fs::path> BuildFolders(const std::string& home) {
  std::vector<fs::path> folders;
  std::error_code ec;
  for (fs::directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(kBuildFolderPrefix, 0) == 0 && it->is_directory(ec))
      folders.push_back(it->path());
  return folders;
}

}  // namespace

std::string HomeFolder(const std::string& home) {
  return home.empty() || home.back() == '/' ? home : home + "/";
}

THomeLock::THomeLock(const std::string& home)
    : handle_(OpenFile(home + kBuildLockName, TFileAccess::faReadWrite, TFileCreation::fcOpenAlways,
                       TFileShare::fsExclusive)),
      path_(home + kBuildLockName) {}

THomeLock::~THomeLock() {
  if (!Held()) return;
  RemoveFile(path_);
  CloseFile(handle_);
}

TBuildFolder::TBuildFolder(const std::string& home, const std::string& name)
    : path_(home + kBuildFolderPrefix + name + "/") {}

TBuildFolder::~TBuildFolder() {
  if (keep_) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

int FinishBuildsLocked(const std::string& home) {
  // A complete commit record: the move into place was decided, finish it. Anything else
  // leaves the old files, and the side files of the interrupted move go.
  int finished = 0;
  const std::string record = home + kBuildRecordName;
  if (FileExists(record)) {
    const TRecoverResult r = RecoverCommit(record, RecordSides(home), true);
    if (r == TRecoverResult::rrFailed) return 0;  // a mix may remain: leave it to a writer
    if (r == TRecoverResult::rrRolledForward) ++finished;
  }
  for (const fs::path& folder : BuildFolders(home)) {
    const std::string temp = folder.string() + "/";
    DiscardBuild(home, temp, ReadBuildList(temp));
  }
  SyncFolderOf(record);
  return finished;
}

int FinishInterruptedBuilds(const std::string& homeIn) {
  const std::string home = HomeFolder(homeIn);
  if (BuildFolders(home).empty() && !FileExists(home + kBuildRecordName)) return 0;
  // A build that is running holds the lock; its folder is its own.
  const THomeLock lock(home);
  if (!lock.Held()) return 0;
  return FinishBuildsLocked(home);
}

bool MoveIntoPlace(const std::string& home, const std::string& homeText, TBuildFolder& folder,
                   const std::vector<std::string>& files, std::string& error) {
  std::error_code ec;
  for (const char* dir : kHomeDirs) {
    fs::create_directories(home + dir, ec);
    if (ec) {
      error = "cannot write into " + homeText + ": " + ec.message();
      return false;
    }
  }
  // A target that cannot be replaced fails the build before anything is moved.
  for (const std::string& f : files) {
    if (!BuildPath(f)) {
      error = "cannot place " + f + ": not a database file of the home";
      return false;
    }
    if (fs::is_directory(home + f, ec)) {
      error = "cannot replace " + f + ": it is a folder";
      return false;
    }
  }
  // The list first, so that side files a kill leaves behind are found and removed.
  std::string list;
  for (const std::string& f : files) list += f + "\n";
  if (!WriteFileAtomically(folder.Path() + kBuildListName, list.data(), list.size())) {
    error = "cannot write into " + homeText;
    return false;
  }
  folder.Keep();
  // Every new file beside its target, then one commit of the set: the files are all old
  // until the record is written and all new once it is (RecoverCommit finishes the renames).
  std::vector<TCommitEntry> entries;
  std::set<std::string> targetFolders;
  bool ok = true;
  for (const std::string& f : files) {
    fs::create_directories(fs::path(home + f).parent_path(), ec);
    ok = ok && RenameFile(folder.Path() + f, home + f + kSideSuffix);
    entries.push_back({home + f + kSideSuffix, home + f});
    targetFolders.insert(fs::path(home + f).parent_path().string());
  }
  for (const std::string& dir : targetFolders) ok = ok && SyncFolderOf(dir + "/.");
  const TCommitResult result =
      ok ? CommitFiles(home + kBuildRecordName, entries) : TCommitResult::crNotCommitted;
  if (result == TCommitResult::crNotCommitted) {
    DiscardBuild(home, folder.Path(), files);
    error = "cannot move the files into " + homeText + "; it holds the files it held";
    return false;
  }
  if (result == TCommitResult::crPending) {
    error = "cannot move the files into place; the next build finishes it";
    return false;
  }
  fs::remove_all(folder.Path(), ec);
  return true;
}

}  // namespace kessaro
