// The desktop program itself, started without a display: --help and --version answer and end
// without a window, an unknown option is a usage error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct ProgramRun {
  int status;
  std::string output;
};

// Runs the program with no display (and no offscreen platform to fall back on), its standard
// output and error together; the settings go into the test's temporary home.
ProgramRun RunProgram(const std::string& args) {
  const std::string home = std::getenv("KESSARO_HOME");
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME='" +
                          home + "/config' timeout 30 " + KESSARO_PROGRAM_PATH + " " + args +
                          " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return {-1, "popen failed"};
  std::string output;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) output += buf;
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output};
}

TEST(Program, AnswersItsOptionsWithoutADisplay) {
  struct Case {
    const char* args;
    int status;
    const char* text;
  };
  const Case cases[] = {
      {"--help", 0, "Usage: kessaro"},
      {"--version", 0, "kessaro " KESSARO_VERSION "\n"},
      {"--bogus", 2, "kessaro: unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = RunProgram(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.text), std::string::npos) << c.args << ": " << r.output;
  }
}

// The headless printout: a PDF of an SGF file's game written without a display or a window,
// and a clear message with a non-zero status when it cannot be made.
TEST(Program, PrintsAPdfWithoutAWindow) {
  const std::string home = std::getenv("KESSARO_HOME");
  const std::string game =
      std::string(std::getenv("KESSARO_SOURCE_DIR")) + "/data/sample/games/corners.sgf";
  const std::string pdf = home + "/printout.pdf";
  struct Case {
    std::string args;
    int status;
    const char* text;
  };
  const Case cases[] = {
      {"--print-pdf '" + pdf + "' '" + game + "' --type game", 0, "printout.pdf: 1 page"},
      {"--print-pdf", 2, "kessaro: --print-pdf needs an output file and a source"},
      {"--print-pdf '" + pdf + "' '" + game + "' --type chart", 2, "kessaro: "},
      {"--print-pdf '" + pdf + "' '" + home + "/missing.sgf'", 1, "kessaro: "},
      {"--print-pdf '" + home + "/no/such/folder/x.pdf' '" + game + "'", 1,
       "kessaro: cannot write"},
  };
  for (const Case& c : cases) {
    std::remove(pdf.c_str());
    const ProgramRun r = RunProgram(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.text), std::string::npos) << c.args << ": " << r.output;
    FILE* f = std::fopen(pdf.c_str(), "rb");
    char head[5] = {};
    if (f != nullptr) {
      EXPECT_EQ(std::fread(head, 1, 4, f), 4u);
      std::fclose(f);
    }
    EXPECT_EQ(std::string(head) == "%PDF", c.status == 0) << c.args;
  }
}

}  // namespace
