/*
 * Replaces a set of files as one step through a commit record written beside them. Each new file
 * is first written to a side file and synced, and CommitFiles then writes the record listing every
 * rename and removal, with an FNV-1a checksum, and syncs it before touching any target. Once the
 * record is durable the set counts as committed: the entries are applied, and the record is
 * removed only after they all succeed. After a crash, RecoverCommit either replays a valid and
 * plausible record or, when the record is missing or torn, leaves the side files or discards them.
 * TFolderLock takes an exclusive flock on the folder, so that only one process commits there at a
 * time.
 */
#include "platform/FileCommit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/FileSystem.h"

namespace kessaro {
namespace {

// The head line is checked byte for byte when reading, so changing it makes older records
// unreadable.
constexpr const char* kRecordHead = "kessaro commit 1\n";
// Records above 1 MiB are refused as damaged.
constexpr std::size_t kMaxRecordSize = 1 << 20;

// A bare name gives "." and a file in the root gives "/". For example, "/data/list.kes" gives
// "/data".
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// This is the 64-bit FNV-1a hash, using the standard offset basis and prime. It detects torn or
// damaged records, not deliberate edits.
std::uint64_t Fnv64(const std::string& text) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// A path as the record stores it: relative to the record's folder when it lies inside it
// (so that a moved folder keeps its record valid), else absolute.
std::string Stored(const std::string& path, const std::string& folder) {
  // For example, in folder "/data", "/data/a.kes" is stored as "a.kes" and "/other/b.kes" stays
  // absolute. A relative path outside the folder is made absolute, or kept as it is if that fails.
  if (folder == "." && !path.empty() && path[0] != '/') return path;
  const std::string prefix = folder == "/" ? folder : folder + "/";
  if (path.rfind(prefix, 0) == 0 && path.size() > prefix.size()) return path.substr(prefix.size());
  if (!path.empty() && path[0] == '/') return path;
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  return ec ? path : absolute;
}

// Any path not starting with "/" is taken as relative to the record's folder.
std::string Restored(const std::string& stored, const std::string& folder) {
  if (!stored.empty() && stored[0] == '/') return stored;
  return folder == "." ? stored : folder + "/" + stored;
}

bool ReadWhole(const std::string& path, std::string& out) {
  const TFileHandle h =
      OpenFile(path, TFileAccess::faRead, TFileCreation::fcOpenExisting, TFileShare::fsShareRead);
  if (h == kInvalidHandle) return false;
  const auto size = FileSizeOf(h);
  // A size that cannot be read, or one above the limit, fails. An empty file reads as empty text
  // without calling ReadAt.
  bool ok = size && *size <= kMaxRecordSize;
  if (ok) {
    out.assign(static_cast<std::size_t>(*size), '\0');
    ok = out.empty() || ReadAt(h, out.data(), out.size(), 0);
  }
  CloseFile(h);
  return ok;
}

void SyncFolders(const std::vector<TCommitEntry>& entries, bool& ok) {
  // The set keeps each target folder once, so a folder is synced once however many targets lie in
  // it.
  std::set<std::string> folders;
  for (const auto& e : entries) folders.insert(FolderOf(e.Target));
  for (const auto& f : folders)
    if (!SyncFolderOf(f + "/.")) ok = false;
}

// Runs the renames and removals of a committed set; a side file that is gone was renamed
// already.
bool Apply(const std::vector<TCommitEntry>& entries) {
  // Failures are noted but do not stop the loop, so as many entries as possible are applied.
  // Replaying a set after a partial run skips the renames already done.
  bool ok = true;
  for (const auto& e : entries) {
    if (e.Side.empty()) {
      if (FileExists(e.Target) && !RemoveFile(e.Target)) ok = false;
    } else if (FileExists(e.Side) && !RenameFile(e.Side, e.Target)) {
      ok = false;
    }
  }
  SyncFolders(entries, ok);
  return ok;
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A record found on disk is hostile: it may only rename the side files the caller expects
// onto the files they stand beside, and remove files of its own folder.
bool Plausible(const std::vector<TCommitEntry>& entries, const std::vector<std::string>& sides,
               const std::string& folder) {
  // For example, side "/d/games.kes.saving" may only be renamed onto "/d/games.kes", and only if
  // some expected side has the name "games.kes.saving". Removals must lie in the record's own
  // folder.
  const std::string suffix = ".saving";
  for (const auto& e : entries) {
    if (e.Side.empty()) {
      if (FolderOf(e.Target) != folder) return false;
      continue;
    }
    const std::string side = NameOf(e.Side), target = NameOf(e.Target);
    bool expected = false;
    for (const auto& s : sides) expected = expected || NameOf(s) == side;
    if (!expected || side != target + suffix || FolderOf(e.Side) != FolderOf(e.Target))
      return false;
  }
  return true;
}

}  // namespace

// Every check that fails gives an empty vector. A valid record with no entries also gives an empty
// vector, which RecoverCommit treats like a torn one.
std::vector<TCommitEntry> ReadCommitRecord(const std::string& record) {
  std::string text;
  if (!ReadWhole(record, text)) return {};
  // The checksum line is the last line written, so the last "E " marks its start even when paths
  // contain "E ".
  const auto tail = text.rfind("E ");
  if (text.rfind(kRecordHead, 0) != 0 || tail == std::string::npos || text.back() != '\n')
    return {};
  const std::string body = text.substr(0, tail);
  char expected[17];
  std::snprintf(expected, sizeof expected, "%016" PRIx64, Fnv64(body));
  // The sum covers everything before "E ", head line included, and must be 16 lowercase hex digits
  // followed by a newline.
  if (text.substr(tail + 2) != std::string(expected) + "\n") return {};
  const std::string folder = FolderOf(record);
  std::vector<TCommitEntry> entries;
  std::size_t at = std::char_traits<char>::length(kRecordHead);
  while (at < body.size()) {
    const auto end = body.find('\n', at);
    if (end == std::string::npos) return {};
    const std::string line = body.substr(at, end - at);
    at = end + 1;
    // Every line is a type letter, a space and at least one character. A rename line splits side
    // from target at its first tab.
    if (line.size() < 3 || line[1] != ' ') return {};
    TCommitEntry e;
    if (line[0] == 'R') {
      const auto tab = line.find('\t', 2);
      if (tab == std::string::npos) return {};
      e.Side = Restored(line.substr(2, tab - 2), folder);
      e.Target = Restored(line.substr(tab + 1), folder);
      if (e.Side.empty() || e.Target.empty()) return {};
    } else if (line[0] == 'D') {
      e.Target = Restored(line.substr(2), folder);
    } else {
      return {};
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

bool WriteSideFile(const std::string& side, const void* data, std::size_t size) {
  // Any leftover side file is removed first, so the exclusive create starts from no file.
  RemoveFile(side);
  const TFileHandle h =
      OpenFile(side, TFileAccess::faReadWrite, TFileCreation::fcCreateNew, TFileShare::fsExclusive);
  if (h == kInvalidHandle) return false;
  // The data is synced before the record can name this file. On any failure the partial side file
  // is removed, so it cannot be taken for a finished one.
  bool ok = (size == 0 || WriteAt(h, data, size, 0)) && SyncFile(h);
  ok = CloseFile(h) && ok;
  if (!ok) RemoveFile(side);
  return ok;
}

TCommitResult CommitFiles(const std::string& record, const std::vector<TCommitEntry>& entries) {
  const std::string folder = FolderOf(record);
  std::string text = kRecordHead;
  for (const auto& e : entries) {
    if (e.Side.empty())
      text += "D " + Stored(e.Target, folder) + "\n";
    else
      text += "R " + Stored(e.Side, folder) + "\t" + Stored(e.Target, folder) + "\n";
  }
  char sum[24];
  std::snprintf(sum, sizeof sum, "E %016" PRIx64 "\n", Fnv64(text));
  text += sum;

  // The record is written only after every side file exists. Its path, its order of entries and
  // its checksum follow the layout ReadCommitRecord expects.
  RemoveFile(record);
  const TFileHandle h = OpenFile(record, TFileAccess::faReadWrite, TFileCreation::fcCreateNew,
                                 TFileShare::fsExclusive);
  if (h == kInvalidHandle) return TCommitResult::crNotCommitted;
  bool ok = WriteAt(h, text.data(), text.size(), 0) && SyncFile(h);
  ok = CloseFile(h) && ok;
  // The record counts as written only after its folder entry is synced as well. Until then a
  // failure removes it and nothing has been renamed.
  ok = ok && SyncFolderOf(record);
  if (!ok) {
    RemoveFile(record);
    return TCommitResult::crNotCommitted;
  }
  // From here the set is committed.
  if (!Apply(entries)) return TCommitResult::crPending;
  // A removal that is not durable could bring the record back after a power cut.
  if (!RemoveFile(record) || !SyncFolderOf(record)) return TCommitResult::crPending;
  return TCommitResult::crCommitted;
}

TRecoverResult RecoverCommit(const std::string& record, const std::vector<std::string>& sides,
                             bool discard) {
  const bool hasRecord = FileExists(record);
  bool remnants = false;
  for (const auto& s : sides) remnants = remnants || FileExists(s);
  // With neither a record nor any expected side file there is nothing to recover.
  if (!hasRecord && !remnants) return TRecoverResult::rrNothing;

  if (hasRecord) {
    const std::vector<TCommitEntry> entries = ReadCommitRecord(record);
    // A record that fails to parse or claims unexpected paths is treated as torn and takes the
    // discard path below.
    if (!entries.empty() && Plausible(entries, sides, FolderOf(record))) {
      if (!Apply(entries)) return TRecoverResult::rrFailed;
      // With discard set, side files left over after the replay are removed as well.
      if (discard)
        for (const auto& s : sides)
          if (FileExists(s)) RemoveFile(s);
      if (!RemoveFile(record)) return TRecoverResult::rrFailed;
      SyncFolderOf(record);
      return TRecoverResult::rrRolledForward;
    }
  }
  // A torn record was being written when the save stopped: nothing was renamed yet.
  if (!discard) return TRecoverResult::rrNothing;
  bool ok = true;
  for (const auto& s : sides)
    if (FileExists(s) && !RemoveFile(s)) ok = false;
  if (hasRecord && !RemoveFile(record)) ok = false;
  SyncFolderOf(record);
  return ok ? TRecoverResult::rrDiscarded : TRecoverResult::rrFailed;
}

TFolderLock::TFolderLock(const std::string& path) {
  const std::string folder = FolderOf(path);
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  // 3000 tries 10 ms apart wait about 30 seconds. Errors other than busy or interrupted give up at
  // once.
  for (int tries = 0; tries < 3000; ++tries) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    ::usleep(10000);
  }
  ::close(fd_);
  // fd_ of -1 means no lock was taken.
  fd_ = -1;
}

TFolderLock::~TFolderLock() {
  // Closing the descriptor releases the flock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kessaro
