// What an interrupted build leaves: the list of its files in its folder and a commit record
// in the home. Whatever they say, finishing the build only renames side files ("F.saving")
// of the home's database folders onto their files, removes side files, and never touches a
// folder or anything outside the home.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzTarget.h"
#include "bases/DatabaseBuilder.h"

using namespace kessaro;
namespace fs = std::filesystem;

namespace {

char gRoot[] = "/tmp/kessaro-fuzz-commit-XXXXXX";

void RemoveRoot() {
  std::error_code ec;
  fs::remove_all(gRoot, ec);
}

const std::string& Root() {
  static const std::string root = [] {
    if (mkdtemp(gRoot) == nullptr) std::abort();
    std::atexit(RemoveRoot);
    return std::string(gRoot);
  }();
  return root;
}

void Touch(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fputs("x", f);
  std::fclose(f);
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string home = Root() + "/home";
  std::error_code ec;
  fs::remove_all(Root(), ec);
  fs::create_directories(home + "/.build-a", ec);
  fs::create_directories(home + "/Net/deep", ec);
  fs::create_directories(home + "/Net/dir.saving", ec);
  Touch(home + "/Net/a.net.saving");
  Touch(home + "/Net/deep/b.net.saving");
  Touch(home + "/Net/old.net");
  Touch(Root() + "/outside");
  // The input's first half is the list, the rest the record.
  const std::size_t half = size / 2;
  Write(home + "/.build-a/sides", data, half);
  Write(home + "/.build.commit", data + half, size - half);

  FinishInterruptedBuilds(home);

  // Nothing left the home or came into it from outside, no folder was moved, and the build
  // folder and the record are gone unless a rename failed.
  for (const auto& e : fs::directory_iterator(Root(), ec))
    if (e.path().filename() != "home" && e.path().filename() != "outside") std::abort();
  if (!fs::exists(Root() + "/outside")) std::abort();
  if (!fs::is_directory(home + "/Net") || !fs::exists(home + "/Net/old.net")) std::abort();
  if (!fs::is_directory(home + "/Net/dir.saving")) std::abort();
  return 0;
}
