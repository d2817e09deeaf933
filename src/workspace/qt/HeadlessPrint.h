#pragma once
// The desktop program's headless printout: `kessaro --print-pdf OUT.pdf SOURCE [options]`
// writes the PDF that Export PDF would write for the source opened as a hidden board window,
// with the default print options, and opens no window.
#include <iosfwd>
#include <string>
#include <vector>

namespace kessaro {

// Whether the command line asks for the headless printout (its first argument).
bool AsksForPrintPdf(int argc, const char* const* argv);

// Before the application object: a process without a display draws offscreen.
void PreferOffscreenWithoutDisplay();

// Runs the printout; the application object must exist. `args` are the arguments after
// "--print-pdf". 0 when the file was written, 2 for a usage error, 1 when the source cannot
// be read or the file cannot be written, each with a message on `err`.
int RunPrintPdf(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kessaro
