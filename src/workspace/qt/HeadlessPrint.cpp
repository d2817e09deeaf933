/*
 * Runs the PDF printout from the command line. AsksForPrintPdf spots the flag, and
 * PreferOffscreenWithoutDisplay chooses the offscreen Qt platform before the application exists.
 * RunPrintPdf parses the remaining arguments, opens the source, lays out pages into a PDF target
 * and prints the page count. It returns 0 on success, 2 for usage errors and 1 for failures.
 */
#include "workspace/qt/HeadlessPrint.h"

#include <QString>
#include <cstdlib>
#include <ostream>
#include <string_view>

#include "display/BoardProperties.h"
#include "display/qt/QtCanvas.h"
#include "printing/PrintDiagrams.h"
#include "printing/PrintRequest.h"
#include "printing/qt/QtPrintTarget.h"
#include "workspace/PrintSource.h"

namespace kessaro {

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// An environment variable counts as unset when it is absent or empty.
bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0';
}

}  // namespace

bool AsksForPrintPdf(int argc, const char* const* argv) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  // Only argv[1] is checked; both a bare "--print-pdf" and the "--print-pdf=..." form match.
  return first == "--print-pdf" || first.starts_with("--print-pdf=");
}

void PreferOffscreenWithoutDisplay() {
  // The platform is forced only when none is chosen and neither an X11 nor a Wayland display is
  // set.
  if (Unset("QT_QPA_PLATFORM") && Unset("DISPLAY") && Unset("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

int RunPrintPdf(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args.front().empty()) {
    err << "kessaro: --print-pdf needs an output file and a source: kessaro --print-pdf "
           "OUT.pdf SOURCE [--type game|tree|position] [--moves N;N;N] "
           "[--numbering each|mod100|global] [--game N]\n";
    return kExitUsage;
  }
  // The first argument is the output file; the rest go to ParsePrintArguments.
  const std::string file = args.front();
  std::string error;
  const std::optional<TPrintRequest> request =
      ParsePrintArguments({args.begin() + 1, args.end()}, error);
  if (!request) {
    err << "kessaro: " << error << "\n";
    return kExitUsage;
  }
  TPrintSource source;
  if (!source.Open(*request, error)) {
    err << "kessaro: " << error << "\n";
    return kExitFailure;
  }
  TPrintOptions options = DefaultPrintOptions();
  source.Apply(options);
  TQtGraphics graphics(1);
  TBoardProperties appearance(graphics);
  SetPrintAppearance(appearance);
  TPdfTarget target(QString::fromStdString(file));
  ComputePageLayout(options, source.Window(), target);
  int pageY = 0;
  const bool printed = PrintDiagrams(options, source.Window(), appearance, pageY, jpSingle, target);
  // Finish runs even when printing failed, and either failure reports the same message.
  if (!target.Finish() || !printed) {
    err << "kessaro: cannot write " << file << "\n";
    return kExitFailure;
  }
  // One page prints "out.pdf: 1 page", three print "out.pdf: 3 pages".
  out << file << ": " << target.PageCount() << (target.PageCount() == 1 ? " page" : " pages")
      << "\n";
  return 0;
}

}  // namespace kessaro
