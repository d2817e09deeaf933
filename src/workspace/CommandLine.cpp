/*
 * Decides from argv, before Qt starts, whether the program runs at all. ReadProgramCommandLine
 * walks the arguments once and stops at the first that settles it: help or version text returns 0,
 * and an argument that is neither and not a Qt option returns kProgramExitUsage with a message on
 * err. Qt options pass through, and a value option also skips the next argument unless its value
 * came after '='. When every argument passes, std::nullopt tells the caller to go on with the same
 * argv.
 */
#include "workspace/CommandLine.h"

#include <algorithm>
#include <iostream>
#include <span>
#include <string_view>

#ifndef KESSARO_VERSION
// A build that defines no version still compiles, and --version then prints this text.
#define KESSARO_VERSION "unknown"
#endif

namespace kessaro {

namespace {

// QApplication's options that take a value, and those that take none; Qt accepts each with
// one dash or two, and a value also after '='.
constexpr std::string_view kQtValueOptions[] = {"platform",
                                                "platformpluginpath",
                                                "platformtheme",
                                                "plugin",
                                                "qwindowgeometry",
                                                "geometry",
                                                "qwindowtitle",
                                                "title",
                                                "qwindowicon",
                                                "icon",
                                                "session",
                                                "style",
                                                "stylesheet",
                                                "display",
                                                "name",
                                                "visual",
                                                "ncols",
                                                "cmap",
                                                "qmljsdebugger"};
constexpr std::string_view kQtFlagOptions[] = {"reverse", "widgetcount", "testability", "nograb",
                                               "dograb",  "sync",        "dialogs"};

// An exact, case-sensitive match on the name with its dashes stripped, so "-Style" is reported as
// unknown.
bool Contains(std::span<const std::string_view> names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

void WriteHelp(std::ostream& out) {
  out << "Usage: kessaro [--help] [--version] [Qt options such as -platform NAME, -style NAME]\n"
         "       kessaro --print-pdf OUT.pdf SOURCE [options]\n"
         "Kessaro: study joseki, the corner sequences of Go, on nets built from professional "
         "games.\n"
         "\n"
         "Options:\n"
         "  -h, --help     show this text and exit\n"
         "  --version      show the version and exit\n"
         "  --print-pdf OUT.pdf SOURCE [--type game|tree|position] [--moves N;N;N]\n"
         "                 [--numbering each|mod100|global] [--game N] [MOVE...]\n"
         "                 write the diagrams of an SGF file's game, or of a home's joseki\n"
         "                 net below the line of MOVEs, into a PDF file and exit, without\n"
         "                 opening a window\n"
         "\n"
         "Environment:\n"
         "  KESSARO_HOME   the home the program reads its databases from and writes the\n"
         "                 user's moves to (else $XDG_DATA_HOME/Kessaro, by default\n"
         "                 ~/.local/share/Kessaro)\n"
         "\n"
         "Databases are built from SGF files with kessaro-tool build (kessaro-tool --help).\n";
}

}  // namespace

const char* ProgramVersion() {
  return KESSARO_VERSION;
}

std::optional<int> ReadProgramCommandLine(int argc, const char* const* argv, std::ostream& out,
                                          std::ostream& err) {
  // Starts at 1 to skip the program name. Arguments are judged in order, so "kessaro --bogus
  // --help" ends with the usage error before --help is seen.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      WriteHelp(out);
      return 0;
    }
    if (arg == "--version") {
      out << "kessaro " << ProgramVersion() << "\n";
      return 0;
    }
    // Strips two dashes or one. An argument without a dash gets an empty name, matches no option,
    // and is reported as an "argument". "---style" keeps one dash and is unknown.
    std::string_view name = arg;
    if (name.starts_with("--"))
      name.remove_prefix(2);
    else if (name.starts_with("-"))
      name.remove_prefix(1);
    else
      name = {};
    // "-style=fusion" gives the name "style" with hasValue true. A flag written with '=', such as
    // "-sync=1", then fails the flag test below and is reported.
    const std::size_t equals = name.find('=');
    const bool hasValue = equals != std::string_view::npos;
    if (hasValue) name = name.substr(0, equals);
    // When a value option is the last argument, ++i passes argc and the loop just ends, so the
    // command line still passes.
    if (!name.empty() && Contains(kQtValueOptions, name)) {
      // The value is the next argument unless it came after '='.
      if (!hasValue) ++i;
      continue;
    }
    if (!name.empty() && !hasValue && Contains(kQtFlagOptions, name)) continue;
    // The whole original argument is echoed, dashes and value included.
    err << "kessaro: unknown " << (name.empty() ? "argument" : "option") << " '" << arg
        << "'\nRun 'kessaro --help' for the options.\n";
    return kProgramExitUsage;
  }
  return std::nullopt;
}

std::optional<int> ReadProgramCommandLine(int argc, const char* const* argv) {
  return ReadProgramCommandLine(argc, argv, std::cout, std::cerr);
}

}  // namespace kessaro
