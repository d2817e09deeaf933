/*
 * Models what a disk keeps after a power cut by keeping a copy of each file that matches the
 * prefix in a separate folder, each copy named by the file's inode. Arm copies every such file
 * once as its durable state. The trace copies a file again at each sync. Cut then writes the last
 * copy back over any file whose bytes differ, and empties a file that has no copy. Arm must run
 * before the child and Cut after it.
 */
#include "support/PowerCut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "support/ByteFixtures.h"

namespace kessaro::test {

namespace fs = std::filesystem;

namespace {

// The durable copy of a file is named by its inode, which a rename keeps.
std::string CopyName(const std::string& shadow, ino_t inode) {
  return shadow + "/" + std::to_string(static_cast<unsigned long long>(inode));
}

// Plain POSIX, past the file layer, so that neither the fault hook nor the trace sees it.
void CopyOut(int fd, const std::string& to) {
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) return;
  std::vector<char> buffer(1 << 16);
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
    // A read of zero ends the copy at end of file; a read error leaves the copy short.
    if (n <= 0) break;
    if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) break;
    at += n;
  }
  ::close(out);
}

}  // namespace

TPowerCut::TPowerCut(std::string folder, std::string prefix)
    : folder_(std::move(folder)),
      prefix_(std::move(prefix)),
      shadow_(TempPath(prefix_ + ".durable")) {}

void TPowerCut::Arm() const {
  // Clearing first drops copies left by an earlier run.
  fs::remove_all(shadow_);
  fs::create_directories(shadow_);
  for (const auto& entry : fs::directory_iterator(folder_)) {
    if (!entry.is_regular_file() || entry.path().filename().string().rfind(prefix_, 0) != 0)
      continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0) CopyOut(fd, CopyName(shadow_, st.st_ino));
    if (fd >= 0) ::close(fd);
  }
}

TSyncTrace TPowerCut::Trace() const {
  // The lambda captures its own copy of the shadow path rather than this object.
  return [shadow = shadow_](TFileHandle handle) {
    struct stat st {};
    if (::fstat(handle, &st) == 0 && S_ISREG(st.st_mode))
      CopyOut(handle, CopyName(shadow, st.st_ino));
  };
}

int TPowerCut::Cut() const {
  int lost = 0;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    if (!entry.is_regular_file() || entry.path().filename().string().rfind(prefix_, 0) != 0)
      continue;
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) != 0) continue;
    const std::string copy = CopyName(shadow_, st.st_ino);
    const TBytes durable = fs::exists(copy) ? ReadFileBytes(copy) : TBytes{};
    // A file with no copy is compared against empty bytes. If it was never synced and is still
    // empty, it is not counted; if it has bytes, it is emptied and counted.
    if (ReadFileBytes(entry.path().string()) == durable) continue;
    ++lost;
    WriteFileBytes(entry.path().string(), durable);
  }
  return lost;
}

}  // namespace kessaro::test
