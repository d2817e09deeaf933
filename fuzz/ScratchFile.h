#pragma once
// Harnesses whose readers open files by name write each input to one scratch file of their
// process, created on first use and removed at exit.

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline const char* ScratchPath() {
  // A plain array: it must outlive the exit handler that removes the file.
  static char path[] = "/tmp/kessaro-fuzz-XXXXXX";
  static const bool made = [] {
    const int fd = mkstemp(path);
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { unlink(path); });
    return true;
  }();
  (void)made;
  return path;
}

inline void WriteScratch(const void* data, std::size_t size) {
  FILE* f = std::fopen(ScratchPath(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace fuzz

namespace fuzz {

// One scratch folder of the process, made on first use and removed with all it holds at exit.
inline const std::string& ScratchFolder() {
  // A plain array: it must outlive the exit handler that removes the folder.
  static char path[] = "/tmp/kessaro-fuzz-folder-XXXXXX";
  static const std::string folder = [] {
    if (mkdtemp(path) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    });
    return std::string(path);
  }();
  return folder;
}

}  // namespace fuzz
