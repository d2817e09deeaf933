#pragma once
// The desktop program's own command-line options, read before any window or display is
// opened: --help and --version print their text and end the program; an argument the
// program does not know ends it with a usage error. Qt's standard options (-platform NAME,
// -style NAME, ...) are left for QApplication.

#include <iosfwd>
#include <optional>

namespace kessaro {

constexpr int kProgramExitUsage = 2;

// The version of the build, from the project's version.
const char* ProgramVersion();

// The exit status when the command line asks the program not to start (its text written to
// out or err); std::nullopt when the program starts.
std::optional<int> ReadProgramCommandLine(int argc, const char* const* argv, std::ostream& out,
                                          std::ostream& err);
// The same, writing to the standard output and error.
std::optional<int> ReadProgramCommandLine(int argc, const char* const* argv);

}  // namespace kessaro
