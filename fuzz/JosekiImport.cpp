// Arbitrary bytes imported as an SGF file of joseki variations into a small database: a net
// built once from a few corner games, and a fresh position base for every input. The import
// must end without a crash, and the base must close cleanly after it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "bases/BaseHolder.h"
#include "bases/DatabaseBuilder.h"
#include "bases/PositionBase.h"
#include "workspace/JosekiImport.h"

using namespace kessaro;

namespace {

char gHome[] = "/tmp/kessaro-fuzz-import-XXXXXX";

void RemoveHome() {
  std::error_code ec;
  std::filesystem::remove_all(gHome, ec);
}

constexpr const char* kGames =
    "(;GM[1]SZ[19]RE[B+R];B[dd];W[fc];B[cf];W[ci];B[eg])"
    "(;GM[1]SZ[19]RE[W+R];B[dd];W[fc];B[cf])"
    "(;GM[1]SZ[19];B[cf];W[fc];B[dd])(;GM[1]SZ[19];B[dd];W[cc];B[dc];W[cd])"
    "(;GM[1]SZ[19];B[dc];W[ce];B[fd])(;GM[1]SZ[19];B[dd];W[dd])";

// The built database, opened once for every input.
struct TDatabase {
  TDatabase() {
    if (mkdtemp(gHome) == nullptr) std::abort();
    std::atexit(RemoveHome);
    home = gHome;
    std::filesystem::create_directories(home + "/input");
    FILE* f = std::fopen((home + "/input/games.sgf").c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fputs(kGames, f);
    std::fclose(f);
    std::vector<std::string> missing;
    TBuildOptions options;
    options.MinGames = 1;
    TBuildSummary summary;
    if (!BuildDatabase(CollectInputFiles({home + "/input"}, missing), home, options, summary))
      std::abort();
    holder.SetReadOnly(true);
    holder.ApplyStartDirs(DefaultHolderDirs(home));
    if (holder.JosekiNet() == nullptr) std::abort();
  }
  std::string home;
  TBaseHolder holder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TDatabase db;
  const std::string base = db.home + "/Position/Data";
  std::error_code ec;
  std::filesystem::remove_all(db.home + "/Position", ec);
  std::filesystem::create_directories(db.home + "/Position");
  TPositionBase positions;
  positions.SetReadOnly(false);
  if (!positions.Open(base)) std::abort();
  TJosekiImport import(db.holder.JosekiNet(), &positions);
  const TImportResult r = import.ImportBytes(data, size);
  const TImportCounters& c = r.Counters;
  if (c.VarsAdded > c.VarsLoaded || c.VarsSkipped > c.VarsLoaded) std::abort();
  positions.Close();
  return 0;
}
