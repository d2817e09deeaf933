#pragma once
// A user home with the database built from the sample games (the joseki net from the empty
// board: B dd, then W fc or a tenuki or B jj) and an empty user game base, and the settings
// that point the workspace at it. The database is built once per process and copied.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bases/DatabaseBuilder.h"
#include "platform/Registry.h"
#include "support/ByteFixtures.h"
#include "support/TestSupport.h"

namespace kessaro::test {

// The home's path; empty when the sample database could not be built.
inline std::string SampleHome(const std::string& name) {
  namespace fs = std::filesystem;
  static const std::string built = [] {
    const std::string folder = TempPath("sample-database");
    fs::remove_all(folder);
    std::vector<std::string> missing;
    TBuildOptions options;
    options.MinGames = 1;
    TBuildSummary summary;
    const bool ok = BuildDatabase(CollectInputFiles({SourceDir() + "/data/sample/games"}, missing),
                                  folder, options, summary);
    return ok ? folder : std::string();
  }();
  if (built.empty()) return {};
  const std::string home = TempPath(name);
  fs::remove_all(home);
  fs::copy(built, home, fs::copy_options::recursive);
  fs::create_directories(home + "/User Game Base");
  return home;
}

// Settings whose database folders are those of a holder home (bases/HolderHome.h).
inline std::unique_ptr<TMemoryRegistry> HolderHomeSettings(const std::string& home) {
  auto key = std::make_unique<TMemoryRegistry>();
  for (const auto& [name, dir] :
       std::vector<std::pair<std::string, std::string>>{{"Net Path", "Net"},
                                                        {"Sub Path", "Sub Base"},
                                                        {"Vars Base Dir", "Vars Base"},
                                                        {"User Game Base Dir", "User Game Base"},
                                                        {"Index Path", "Index"}})
    WriteString(*key, name, home + "/" + dir);
  return key;
}

// The same with the built home's game base.
inline std::unique_ptr<TMemoryRegistry> SampleSettings(const std::string& home) {
  auto key = HolderHomeSettings(home);
  WriteString(*key, "Game Base Dir", home + "/Game Base");
  return key;
}

}  // namespace kessaro::test
