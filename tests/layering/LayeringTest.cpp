// The core is Qt-free: only files inside a qt/ folder or under src/app may include Qt headers.
// The folders under src/ are floors: a file includes only from its own floor or below, and no
// two folders include each other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first; folders on one floor may include each other.
const std::map<std::string, int> kFloors = {
    {"platform", 0}, {"storage", 1}, {"board", 2},   {"strings", 3},
    {"records", 4},  {"bases", 5},   {"display", 6}, {"workspace", 7},
    {"printing", 7}, {"lists", 7},   {"app", 8},     {"tool", 8},
};

// Gives no floor for a folder missing from the table. This includes the empty name that
// IncludedFolder returns for non-project lines, so FloorViolation lets such lines pass.
std::optional<int> FloorOf(const std::string& folder) {
  const auto it = kFloors.find(folder);
  if (it == kFloors.end()) return std::nullopt;
  return it->second;
}

// The project folder an include line uses ("bases" for "bases/Nety.h"), or "" for none.
std::string IncludedFolder(const std::string& line) {
  // Captures only the first path segment, and only when it is all lowercase letters inside quotes.
  // Angle-bracket includes and quoted headers without a folder yield nothing. Spaces around the #
  // are allowed.
  static const std::regex projectInclude(R"(^\s*#\s*include\s*"([a-z]+)/[^"]*")");
  std::smatch match;
  if (!std::regex_search(line, match, projectInclude)) return "";
  return match[1].str();
}

// The complaint about one include line of the file at src/<folder>/..., or "" when it keeps
// to the floors. Only includes of project folders ("bases/Nety.h") are judged.
std::string FloorViolation(const std::string& folder, const std::string& fileName,
                           const std::string& line) {
  const std::string usedFolder = IncludedFolder(line);
  const auto own = FloorOf(folder);
  const auto used = FloorOf(usedFolder);
  // The scan test requires every folder under src to be in the table. A line that includes no
  // known folder is not judged.
  if (!own || !used) return "";
  // The same floor or a lower one passes. Bases (5) may include records (4), and workspace and
  // lists (both 7) may include each other. Board (2) including bases (5) fails.
  if (*used <= *own) return "";
  return "src/" + folder + "/" + fileName + " (floor " + std::to_string(*own) + ", " + folder +
         ") includes " + usedFolder + "/ (floor " + std::to_string(*used) + "): " + line;
}

// Folders on one floor may include each other, but not both ways: a loop between two folders
// means a type sits in the wrong one. The pairs (a, b) of folders that include each other.
using TFolderEdges = std::set<std::pair<std::string, std::string>>;
std::vector<std::string> MutualIncludes(const TFolderEdges& edges) {
  std::vector<std::string> loops;
  for (const auto& [from, to] : edges)
    if (from < to && edges.count({to, from})) loops.push_back(from + " <-> " + to);
  return loops;
}

bool AllowedToUseQt(const fs::path& relative) {
  const std::string text = relative.generic_string();
  // A prefix test on the slash-separated form, so every file at any depth under src/app/ may use
  // Qt.
  if (text.rfind("src/app/", 0) == 0) return true;
  // Only directory components are checked, so a qt folder at any depth, under src or tests, allows
  // Qt.
  for (const auto& part : relative.parent_path())
    if (part == "qt") return true;
  return false;
}

TEST(Layering, QtHeadersOnlyInQtFolders) {
  const char* root = std::getenv("KESSARO_SOURCE_DIR");
  ASSERT_NE(root, nullptr) << "KESSARO_SOURCE_DIR is set by CTest";
  // Matches Q followed by letters (QImage) or a Qt module path (QtWidgets/QWidget), in angle
  // brackets or quotes. A lowercase q, as in <queue>, does not match.
  const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]+/[^>"]*)[>"])");
  std::vector<std::string> offenders;
  int scanned = 0;
  for (const char* top : {"src", "tests"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / top)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp")) continue;
      const fs::path relative = fs::relative(entry.path(), root);
      // Allowed files are counted too, so the count shows only that the tree was found.
      ++scanned;
      if (AllowedToUseQt(relative)) continue;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line))
        if (std::regex_search(line, qtInclude))
          offenders.push_back(relative.string() + ": " + line);
    }
  }
  // Guards against a wrong root: with no files scanned, an empty offender list would prove
  // nothing.
  EXPECT_GT(scanned, 10);
  EXPECT_TRUE(offenders.empty()) << offenders.size() << " Qt includes outside qt/, first: "
                                 << (offenders.empty() ? "" : offenders.front());
}

TEST(Layering, IncludesRunOnlyDownTheFloors) {
  const char* root = std::getenv("KESSARO_SOURCE_DIR");
  ASSERT_NE(root, nullptr) << "KESSARO_SOURCE_DIR is set by CTest";
  const fs::path src = fs::path(root) / "src";
  std::vector<std::string> offenders;
  TFolderEdges edges;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".inc")) continue;
    const fs::path relative = fs::relative(entry.path(), src);
    // The first component under src names the floor, so src/display/qt/QtCanvas.cpp is judged as
    // display.
    const std::string folder = relative.begin()->string();
    // A new top-level folder under src must be added to kFloors before this test can pass.
    ASSERT_TRUE(FloorOf(folder)) << "src/" << folder << "/ has no floor in the table";
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      const std::string complaint = FloorViolation(folder, relative.filename().string(), line);
      if (!complaint.empty()) offenders.push_back(complaint);
      const std::string used = IncludedFolder(line);
      // Includes within one folder add no edge, so a folder never loops with itself.
      if (!used.empty() && used != folder) edges.insert({folder, used});
    }
  }
  std::string all;
  for (const auto& o : offenders) all += "\n  " + o;
  EXPECT_TRUE(offenders.empty()) << offenders.size() << " includes from a higher floor:" << all;
  std::string loops;
  for (const auto& l : MutualIncludes(edges)) loops += "\n  " + l;
  // The floor check allows equal floors in both directions; this check catches two same-floor
  // folders that include each other.
  EXPECT_TRUE(loops.empty()) << "folders that include each other:" << loops;
}

TEST(Layering, TheFloorRuleJudgesIncludes) {
  struct Case {
    const char* folder;
    const char* line;
    bool wrong;
  } const cases[] = {
      {"board", "#include \"bases/Nety.h\"", true},
      {"records", "#include \"bases/SubNety.h\"", true},
      {"storage", "  #  include \"display/Canvas.h\"", true},
      {"bases", "#include \"records/BoardFormTypes.h\"", false},
      {"workspace", "#include \"lists/GamesList.h\"", false},
      {"display", "#include \"display/Board.h\"", false},
      {"tool", "#include \"bases/BaseHolder.h\"", false},
      {"board", "#include <vector>", false},
  };
  // The file name appears only in the complaint text; the verdict depends on the folder and the
  // line alone.
  for (const auto& c : cases)
    EXPECT_EQ(!FloorViolation(c.folder, "X.cpp", c.line).empty(), c.wrong)
        << c.folder << ": " << c.line;
}

TEST(Layering, TheLoopRuleFindsFoldersThatIncludeEachOther) {
  // The indented form, with spaces after the #, still yields its folder.
  EXPECT_EQ(IncludedFolder("  #  include \"workspace/JosekiImport.h\""), "workspace");
  EXPECT_EQ(IncludedFolder("#include <vector>"), "");
  const TFolderEdges oneWay = {
      {"workspace", "lists"}, {"workspace", "printing"}, {"lists", "bases"}};
  EXPECT_TRUE(MutualIncludes(oneWay).empty());
  TFolderEdges loop = oneWay;
  loop.insert({"lists", "workspace"});
  EXPECT_EQ(MutualIncludes(loop), std::vector<std::string>{"lists <-> workspace"});
}

TEST(Layering, TheRuleCatchesAQtInclude) {
  // This repeats the pattern of the scan test; both must change together for these checks to cover
  // the scan.
  const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]+/[^>"]*)[>"])");
  EXPECT_TRUE(std::regex_search("#include <QImage>", qtInclude));
  EXPECT_TRUE(std::regex_search("  #  include <QtWidgets/QWidget>", qtInclude));
  EXPECT_FALSE(std::regex_search("#include \"display/Canvas.h\"", qtInclude));
  EXPECT_FALSE(std::regex_search("#include <queue>", qtInclude));
  // Path strings convert to fs::path here; paths under tests/ are judged by the same qt folder
  // rule.
  EXPECT_FALSE(AllowedToUseQt("src/display/Board.cpp"));
  EXPECT_TRUE(AllowedToUseQt("src/display/qt/QtCanvas.cpp"));
  EXPECT_TRUE(AllowedToUseQt("src/app/main.cpp"));
  EXPECT_TRUE(AllowedToUseQt("tests/display/qt/RenderTest.cpp"));
}

}  // namespace
