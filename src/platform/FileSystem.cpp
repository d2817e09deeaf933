/*
 * Implements the file services on POSIX calls. Each open, read, write, sync, rename, truncation,
 * reservation and mapping first asks the test fault hook, and writes and reservations also draw on
 * an optional test disk budget, so a test can fail any step with a chosen errno. The hooks and the
 * budget are function-local statics shared by every call and replaced through the Set functions.
 * OpenFile checks both hooks, opens the path, refuses anything but a regular file, takes a
 * non-blocking flock that matches the share mode and truncates only then. CopyFileNoOverwrite
 * builds on OpenFile, WriteAt and SyncFile, so their hooks and budget apply to copies too.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace kessaro {
namespace {

// A function-local static exists from its first use, whatever order other files initialise in; it
// stays empty until SetFaultHook.
TFaultHook& Hook() {
  static TFaultHook hook;
  return hook;
}

TOpenFaultHook& OpenHook() {
  static TOpenFaultHook hook;
  return hook;
}

TSyncTrace& SyncTraceHook() {
  static TSyncTrace trace;
  return trace;
}

// Empty means the real disk; a value is the number of bytes still allowed to be written or
// reserved.
std::optional<std::uint64_t>& Budget() {
  static std::optional<std::uint64_t> budget;
  return budget;
}

// Takes `bytes` from the test disk's budget; false (ENOSPC) when they do not fit.
bool Spend(std::uint64_t bytes) {
  std::optional<std::uint64_t>& budget = Budget();
  if (!budget) return true;
  // An overdraft empties the budget. With 100 bytes left, Spend(150) fails and leaves 0, so every
  // later write fails too, however small.
  if (bytes > *budget) {
    *budget = 0;
    errno = ENOSPC;
    return false;
  }
  *budget -= bytes;
  return true;
}

// True when the hook refuses the operation; errno then holds its code.
bool Refused(TFileOp op) {
  const TFaultHook& hook = Hook();
  if (!hook) return false;
  // Zero lets the operation run; any other value becomes its errno.
  const int code = hook(op);
  if (code == 0) return false;
  errno = code;
  return true;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  // "a/b" gives "a", "b" gives "." and "/b" gives "/".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

void SetDiskBudget(std::optional<std::uint64_t> bytes) {
  Budget() = bytes;
}

void SetFaultHook(TFaultHook hook) {
  Hook() = std::move(hook);
}

void SetOpenFaultHook(TOpenFaultHook hook) {
  OpenHook() = std::move(hook);
}

void SetSyncTrace(TSyncTrace trace) {
  SyncTraceHook() = std::move(trace);
}

TFileHandle OpenFile(const std::string& path, TFileAccess access, TFileCreation creation,
                     TFileShare share) {
  if (Refused(TFileOp::foOpen)) return kInvalidHandle;
  if (const TOpenFaultHook& hook = OpenHook(); hook) {
    if (const int code = hook(path); code != 0) {
      errno = code;
      return kInvalidHandle;
    }
  }
  int flags = O_CLOEXEC | (access == TFileAccess::faRead ? O_RDONLY : O_RDWR);
  switch (creation) {
    case TFileCreation::fcOpenExisting:
      break;
    case TFileCreation::fcOpenAlways:
      flags |= O_CREAT;
      break;
    // No O_TRUNC here: an open that then loses the lock must not empty a file another process
    // holds.
    case TFileCreation::fcCreateAlways:
      flags |= O_CREAT;
      break;
    case TFileCreation::fcCreateNew:
      flags |= O_CREAT | O_EXCL;
      break;
  }
  int fd;
  do {
    // The mode applies only when the file is created, and the umask still narrows it.
    fd = ::open(path.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kInvalidHandle;
  struct stat st {};
  // A folder or other non-regular file opens successfully with open(2), so it is rejected here
  // with EISDIR.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int saved = errno != 0 ? errno : EISDIR;
    ::close(fd);
    errno = S_ISREG(st.st_mode) ? saved : EISDIR;
    return kInvalidHandle;
  }
  const int lock = share == TFileShare::fsExclusive ? LOCK_EX : LOCK_SH;
  // Non-blocking, so a conflicting open fails at once with EWOULDBLOCK instead of waiting; closing
  // the descriptor drops any lock it took.
  if (::flock(fd, lock | LOCK_NB) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return kInvalidHandle;
  }
  // Truncate only once the lock is held, so that a refused open leaves the file as it was.
  if (creation == TFileCreation::fcCreateAlways && ::ftruncate(fd, 0) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return kInvalidHandle;
  }
  return fd;
}

bool CloseFile(TFileHandle handle) {
  if (handle < 0) return false;
  return ::close(handle) == 0;
}

std::optional<std::size_t> ReadUpTo(TFileHandle handle, void* buffer, std::size_t count,
                                    std::uint64_t offset) {
  if (Refused(TFileOp::foRead)) return std::nullopt;
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    // Checked on every pass because the offset grows and off_t is signed.
    if (offset > static_cast<std::uint64_t>(LLONG_MAX)) return std::nullopt;
    const ssize_t got = ::pread(handle, p + done, count - done, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    // The loop stops here and returns fewer than `count` bytes; ReadAt treats that count as a
    // failure.
    if (got == 0) break;  // the end of the file
    done += static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return done;
}

bool ReadAt(TFileHandle handle, void* buffer, std::size_t count, std::uint64_t offset) {
  // A read that ends early (the file is shorter) fails like one that errs.
  const auto got = ReadUpTo(handle, buffer, count, offset);
  return got && *got == count;
}

bool WriteAt(TFileHandle handle, const void* buffer, std::size_t count, std::uint64_t offset) {
  // The budget is charged for the whole count before the first byte is written.
  if (Refused(TFileOp::foWrite) || !Spend(count)) return false;
  const auto* p = static_cast<const char*>(buffer);
  while (count > 0) {
    if (offset > static_cast<std::uint64_t>(LLONG_MAX)) return false;
    // pwrite may write less than asked, so the loop resumes after the written part. A zero result
    // counts as failure so that the loop cannot spin.
    const ssize_t put = ::pwrite(handle, p, count, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    count -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  return true;
}

std::optional<std::uint64_t> FileSizeOf(TFileHandle handle) {
  struct stat st {};
  if (handle < 0 || ::fstat(handle, &st) != 0 || st.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool SetEndOfFile(TFileHandle handle, std::uint64_t size) {
  if (Refused(TFileOp::foTruncate)) return false;
  if (size > static_cast<std::uint64_t>(LLONG_MAX)) return false;
  int rc;
  do {
    rc = ::ftruncate(handle, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool ReserveSpace(TFileHandle handle, std::uint64_t offset, std::uint64_t length) {
  // An empty reservation succeeds before the hook and the budget are consulted, so it never uses
  // up an injected fault.
  if (length == 0) return true;
  if (Refused(TFileOp::foReserve) || !Spend(length)) return false;
  // The end, offset plus length, must fit in a signed off_t.
  if (offset > static_cast<std::uint64_t>(LLONG_MAX) ||
      length > static_cast<std::uint64_t>(LLONG_MAX) - offset)
    return false;
  const int rc = ::posix_fallocate(handle, static_cast<off_t>(offset), static_cast<off_t>(length));
  // posix_fallocate returns its error code instead of setting errno, so the code is copied into
  // errno for callers.
  if (rc != 0) errno = rc;
  return rc == 0;
}

bool SyncFile(TFileHandle handle) {
  if (Refused(TFileOp::foSync)) return false;
  if (::fsync(handle) != 0) return false;
  // The trace runs only after fsync succeeded, so a power-cut test records only handles whose data
  // is durable.
  if (const TSyncTrace& trace = SyncTraceHook()) trace(handle);
  return true;
}

std::optional<unsigned> FileModeOf(TFileHandle handle) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return std::nullopt;
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
  return static_cast<unsigned>(st.st_mode & 07777);
}

bool SetFileMode(TFileHandle handle, unsigned mode) {
  return ::fchmod(handle, static_cast<mode_t>(mode)) == 0;
}

void* MapFile(TFileHandle handle, std::size_t size, bool writable) {
  // A zero size returns nullptr without asking the hook, since mmap refuses empty mappings.
  if (size == 0 || Refused(TFileOp::foMap)) return nullptr;
  const int prot = writable ? PROT_READ | PROT_WRITE : PROT_READ;
  void* view = ::mmap(nullptr, size, prot, MAP_SHARED, handle, 0);
  return view == MAP_FAILED ? nullptr : view;
}

bool UnmapFile(void* view, std::size_t size) {
  if (view == nullptr) return true;
  return ::munmap(view, size) == 0;
}

void ReleaseMappedPages(void* view, std::size_t offset, std::size_t size) {
  if (view == nullptr || size == 0) return;
  static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // madvise needs a page-aligned start. With 4096-byte pages, offset 5000 and size 100, `first` is
  // 4096 and the length is 1004, covering bytes 4096 to 5100.
  const std::size_t first = offset / page * page;
  // A shared file mapping loses no data: written pages are already in the page cache.
  ::madvise(static_cast<char*>(view) + first, offset + size - first, MADV_DONTNEED);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool FileInUse(const std::string& path) {
  // Opened directly rather than through OpenFile, so no hook is asked and no lock is kept. A
  // missing file gives false.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared lock is refused only while another descriptor holds LOCK_EX; when the probe succeeds,
  // its shared lock ends with the close.
  const bool inUse = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return inUse;
}

bool RenameFile(const std::string& from, const std::string& to) {
  if (Refused(TFileOp::foRename)) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

bool SyncFolderOf(const std::string& path) {
  if (Refused(TFileOp::foSync)) return false;
  // Syncing the folder itself makes its entries durable, which includes a rename done inside it.
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string ResolvePath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::optional<std::uint64_t> FreeSpace(const std::string& path) {
  struct statvfs vfs {};
  // When the path itself cannot be queried, as for a file not yet created, its folder is queried
  // instead.
  if (::statvfs(path.c_str(), &vfs) != 0 && ::statvfs(FolderOf(path).c_str(), &vfs) != 0)
    return std::nullopt;
  const std::uint64_t free =
      static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
  // Under a test budget, the reported space never exceeds what the budget still allows.
  return Budget() ? std::min(free, *Budget()) : free;
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& mask) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // With FNM_PERIOD, a leading dot must be matched literally, so "*" skips hidden names.
    if (::fnmatch(mask.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
    struct stat st {};
    const std::string full = (folder.empty() ? std::string(".") : folder) + "/" + name;
    // stat follows symbolic links, so a link to a regular file is listed and a link to a folder is
    // not.
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool CopyFileNoOverwrite(const std::string& from, const std::string& to) {
  const TFileHandle in =
      OpenFile(from, TFileAccess::faRead, TFileCreation::fcOpenExisting, TFileShare::fsShareRead);
  if (in == kInvalidHandle) return false;
  const TFileHandle out =
      OpenFile(to, TFileAccess::faReadWrite, TFileCreation::fcCreateNew, TFileShare::fsExclusive);
  if (out == kInvalidHandle) {
    CloseFile(in);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  std::uint64_t offset = 0;
  bool ok = true;
  for (;;) {
    ssize_t got;
    do {
      got = ::pread(in, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!WriteAt(out, buffer.data(), static_cast<std::size_t>(got), offset)) {
      ok = false;
      break;
    }
    offset += static_cast<std::uint64_t>(got);
  }
  // The source's permission bits are set before the sync, so the sync also makes them durable.
  if (const auto mode = FileModeOf(in)) SetFileMode(out, *mode);
  ok = SyncFile(out) && ok;
  CloseFile(in);
  CloseFile(out);
  // Removing the target here is safe because fcCreateNew means this call created it, so only a
  // partial copy is lost.
  if (!ok) RemoveFile(to);
  return ok;
}

}  // namespace kessaro
