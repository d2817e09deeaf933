// The settings file: one that cannot be parsed is moved aside and replaced at the next write,
// so the settings changed afterwards are kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform/UserHome.h"
#include "platform/qt/QtRegistry.h"

namespace kessaro {
namespace {

namespace fs = std::filesystem;

TEST(QtRegistry, AnUnreadableFileIsMovedAsideAndANewOneWritten) {
  const std::string dir = UserHomePath("registry-unreadable");
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = dir + "/Kessaro.ini";
  const std::string garbage = "[unclosed section\n\x01\x02 = =\n";
  std::ofstream(file, std::ios::binary) << garbage;
  {
    TQtRegistry registry(file);
    EXPECT_TRUE(registry.Opened());
    EXPECT_TRUE(registry.Writable());
    EXPECT_FALSE(registry.QueryValue("Zoom").has_value());
    WriteInteger(registry, "Zoom", 42);
    EXPECT_TRUE(registry.Flush());
  }
  TQtRegistry reread(file);
  EXPECT_TRUE(reread.Opened());
  EXPECT_EQ(ReadInteger(reread, "Zoom", 0), 42u);

  // The old file keeps its bytes under a dated name next to the new one.
  std::vector<fs::path> aside;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (e.path().filename() != "Kessaro.ini") aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(std::regex_match(aside[0].filename().string(),
                               std::regex(R"(Kessaro\.ini\.unreadable-\d{8}-\d{6})")))
      << aside[0];
  std::ifstream in(aside[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

}  // namespace
}  // namespace kessaro
