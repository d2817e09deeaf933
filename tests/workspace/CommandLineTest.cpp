// The desktop program's command line: its own options end the program with their text, Qt's
// options are left for Qt, anything else is a usage error.
#include "workspace/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kessaro {
namespace {

// Result of one command-line read: an empty status means the program goes on to start, otherwise
// it is the exit status; out and err hold the text written to each stream.
struct Read {
  std::optional<int> status;
  std::string out, err;
};

Read ReadArgs(std::vector<const char*> args) {
  // The program name goes in as the first argument, so each case lists only what follows it.
  args.insert(args.begin(), "kessaro");
  std::ostringstream out, err;
  const auto status = ReadProgramCommandLine(static_cast<int>(args.size()), args.data(), out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandLine, OwnOptionsPrintTheirTextAndEnd) {
  struct Case {
    std::vector<const char*> args;
    std::string text;
  };
  const std::string version = std::string("kessaro ") + ProgramVersion() + "\n";
  const std::vector<Case> cases = {
      {{"--help"}, "Usage: kessaro"},
      {{"-h"}, "Usage: kessaro"},
      {{"--version"}, version},
      {{"-platform", "offscreen", "--version"}, version},
      {{"--help", "--bogus"}, "Usage: kessaro"},
  };
  for (const Case& c : cases) {
    const Read r = ReadArgs(c.args);
    // Every case ends with status 0 and nothing on err, even "--help" followed by the unknown
    // "--bogus".
    EXPECT_EQ(r.status, 0) << c.args.back();
    EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // The version text must not be "unknown".
  EXPECT_STRNE(ProgramVersion(), "unknown");
}

TEST(CommandLine, QtOptionsAndNoArgumentsStartTheProgram) {
  const std::vector<std::vector<const char*>> starts = {
      {},
      {"-platform", "offscreen"},
      {"--platform", "xcb", "-style=Fusion", "-reverse"},
      {"-session", "abc", "-qwindowgeometry", "400x300+10+10"},
      // A value that looks like an option is still the value of the one before it.
      {"-title", "--help"},
  };
  for (const auto& args : starts) {
    const Read r = ReadArgs(args);
    // No status and no text at all, even for "-title --help", where "--help" is taken as the
    // title's value.
    EXPECT_EQ(r.status, std::nullopt) << r.err;
    EXPECT_EQ(r.out + r.err, "");
  }
}

TEST(CommandLine, UnknownArgumentsAreUsageErrors) {
  struct Case {
    std::vector<const char*> args;
    std::string message;
  };
  // "-reverse" starts the program, but "-reverse=1" is refused.
  const std::vector<Case> cases = {
      {{"--bogus"}, "kessaro: unknown option '--bogus'"},
      {{"-platform", "offscreen", "-x"}, "kessaro: unknown option '-x'"},
      {{"-reverse=1"}, "kessaro: unknown option '-reverse=1'"},
      {{"games.sgf"}, "kessaro: unknown argument 'games.sgf'"},
  };
  for (const Case& c : cases) {
    const Read r = ReadArgs(c.args);
    // Each usage error names the offending argument on err, points to "kessaro --help" and writes
    // nothing to out.
    EXPECT_EQ(r.status, kProgramExitUsage) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kessaro --help"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace kessaro
