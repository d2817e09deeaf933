// kessaro-tool print SOURCE [MOVE...] [--type game|tree|position] [--moves N;N;N]
// [--numbering each|mod100|global] [--game N] [--json | --pdf OUT.pdf]: prints a game of an
// SGF file, or the variations below a line of a home's joseki net, as book diagrams through a
// hidden board window, the way the desktop program prints. --json describes the printout as
// data (per page its diagrams: header, numbering, the stones with their numbers or marks, and
// the captured-move notes) laid out on an A4 page at 600 pixels per inch; without it a short
// summary is written. --pdf has the desktop program beside the tool write the PDF file
// (kessaro --print-pdf), as the tool itself has no fonts or pages, and passes its exit status.
// Exit status 2 on bad usage or an unreadable source.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "display/BoardProperties.h"
#include "display/NullGraphics.h"
#include "printing/PrintDiagrams.h"
#include "printing/PrintRequest.h"
#include "printing/RecordingTarget.h"
#include "tool/Tool.h"
#include "workspace/PrintSource.h"

// The process environment, copied entry by entry into the desktop program's environment in RunPdf.
extern char** environ;

namespace kessaro::tool {
namespace {

using nlohmann::json;

// Options of one print run, filled by CLI11; an empty string means the option was not given, and
// game counts from 1.
struct TPrintArgs {
  std::string source;
  std::vector<std::string> line;
  std::string type, moves, numbering, pdf;
  int game = 1;
  bool asJson = false;
};

// SGF colour letter: 1 gives B, 2 gives W, any other value an empty string.
std::string ColourText(int colour) {
  return colour == 1 ? "B" : colour == 2 ? "W" : "";
}

// SGF point from 1-based board coordinates: x=4, y=3 gives 'a'+3 and 'a'+2, that is "dc".
std::string PointText(int x, int y) {
  return {static_cast<char>('a' + x - 1), static_cast<char>('a' + y - 1)};
}

// Each cell carries its point and colour, with number and mark only when non-zero; a note gives
// its move's colour and number, and what it was played on: either Pass or a stone by colour with
// its number or mark when non-zero.
json DiagramJson(const TPrintedDiagram& d) {
  json cells = json::array(), notes = json::array();
  for (const TPrintedCell& c : d.Cells) {
    json cell = {{"point", PointText(c.X, c.Y)}, {"colour", ColourText(c.Colour)}};
    if (c.Number != 0) cell["number"] = c.Number;
    if (c.Mark != 0) cell["mark"] = c.Mark;
    cells.push_back(std::move(cell));
  }
  for (const TPrintedNote& n : d.Notes) {
    json note = {{"colour", ColourText(n.Colour)}, {"number", n.Number}};
    if (n.Pass) {
      note["on"] = "Pass";
    } else {
      json on = {{"colour", ColourText(n.OnColour)}};
      if (n.OnNumber != 0) on["number"] = n.OnNumber;
      if (n.OnMark != 0) on["mark"] = n.OnMark;
      note["on"] = std::move(on);
    }
    notes.push_back(std::move(note));
  }
  // moves is the pair [first, last]; rect lists the edges as left, top, right, bottom.
  return {{"diagram", d.Counter},
          {"header", d.Header},
          {"firstNumber", d.FirstNumber},
          {"numberOffset", d.NumberOffset},
          {"moves", {d.FirstMove, d.LastMove}},
          {"rect", {d.Rect.Left, d.Rect.Top, d.Rect.Right, d.Rect.Bottom}},
          {"cells", cells},
          {"notes", notes}};
}

// Any type other than game or tree is named position.
const char* TypeName(TDiagramType type) {
  switch (type) {
    case dtGame:
      return "game";
    case dtVariationsTree:
      return "tree";
    default:
      return "position";
  }
}

// The desktop program beside this executable writes the PDF.
int RunPdf(const ToolIo& io, const TPrintArgs& a) {
  std::error_code ec;
  // On Linux /proc/self/exe links to this executable; on failure ec is set and the path is empty.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path program = self.parent_path() / "kessaro";
  // A failed lookup or a program that cannot be executed ends with kExitCheckFailed before
  // anything is started.
  if (ec || access(program.c_str(), X_OK) != 0) {
    io.err << "kessaro-tool print: writing PDF needs the desktop program, which is not at "
           << program.string() << "\n";
    return kExitCheckFailed;
  }
  // The arguments mirror the tool's own: the line's moves follow the source, and each option is
  // passed only when given, --game only when not 1.
  std::vector<std::string> args{program.string(), "--print-pdf", a.pdf, a.source};
  args.insert(args.end(), a.line.begin(), a.line.end());
  if (!a.type.empty()) args.insert(args.end(), {"--type", a.type});
  if (!a.moves.empty()) args.insert(args.end(), {"--moves", a.moves});
  if (!a.numbering.empty()) args.insert(args.end(), {"--numbering", a.numbering});
  if (a.game != 1) args.insert(args.end(), {"--game", std::to_string(a.game)});
  std::vector<char*> argv;
  // argv points into args, so args must stay alive and unchanged until posix_spawn returns.
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  // Without a display the program draws on Qt's offscreen platform.
  std::vector<std::string> env;
  // The environment is copied so that an entry can be added for the child without changing this
  // process.
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // offscreen is added only when neither DISPLAY nor WAYLAND_DISPLAY is non-empty and no platform
  // was chosen already.
  if ((display == nullptr || *display == 0) && (wayland == nullptr || *wayland == 0) &&
      std::getenv("QT_QPA_PLATFORM") == nullptr)
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  // Flushed so that whatever was already written to io.out goes out before the program starts.
  io.out.flush();
  pid_t pid = 0;
  // No file actions or attributes: the child inherits the open descriptors.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
    io.err << "kessaro-tool print: cannot start " << program.string() << "\n";
    return kExitCheckFailed;
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it; any other failure ends with kExitCheckFailed.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kExitCheckFailed;
  }
  // A normal exit passes the program's own status on; an end by signal is reported and gives
  // kExitCheckFailed.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  io.err << "kessaro-tool print: " << program.string() << " ended abnormally\n";
  return kExitCheckFailed;
}

// The option texts are parsed first, so bad usage gives kExitUsage with --pdf too; then the
// desktop program is run, or the source is opened and printed through null graphics into a
// recording target, and a summary or the JSON report is written.
int RunPrint(const ToolIo& io, const TPrintArgs& a) {
  TPrintRequest request;
  request.Source = a.source;
  request.Line = a.line;
  request.Game = a.game;
  // Each option is parsed only when given; a text that does not parse leaves an empty optional and
  // ends with kExitUsage.
  if (!a.type.empty()) {
    request.Type = ParseDiagramType(a.type);
    if (!request.Type) {
      io.err << "kessaro-tool print: --type must be game, tree or position\n";
      return kExitUsage;
    }
  }
  if (!a.moves.empty()) {
    const auto moves = ParseMovesPerDiagram(a.moves);
    if (!moves) {
      io.err << "kessaro-tool print: --moves must be positive numbers separated by ';'\n";
      return kExitUsage;
    }
    request.MovesPerDiagram = *moves;
  }
  if (!a.numbering.empty()) {
    request.Numbering = ParseDiagramNumbering(a.numbering);
    if (!request.Numbering) {
      io.err << "kessaro-tool print: --numbering must be each, mod100 or global\n";
      return kExitUsage;
    }
  }
  // The raw option texts go to the desktop program, not the parsed request.
  if (!a.pdf.empty()) return RunPdf(io, a);

  TPrintSource source;
  std::string error;
  if (!source.Open(request, error)) {
    io.err << "kessaro-tool print: " << error << "\n";
    return kExitUsage;
  }
  // The options start from the defaults and source.Apply adjusts them; the type reported below is
  // read from the options, not from --type.
  TPrintOptions options = DefaultPrintOptions();
  source.Apply(options);
  TRecordingPrintTarget target;
  TNullGraphics graphics;
  TBoardProperties properties(graphics);
  TPrintRecord record;
  ComputePageLayout(options, source.Window(), target);
  int pageY = 0;
  // A false result ends with kExitCheckFailed, not a usage error.
  if (!PrintDiagrams(options, source.Window(), properties, pageY, jpSingle, target, &record)) {
    io.err << "kessaro-tool print: the printout failed\n";
    return kExitCheckFailed;
  }
  if (!a.asJson) {
    io.out << TypeName(options.DiagramType) << " diagrams of " << a.source << ": "
           << record.Diagrams.size() << " on " << record.Pages << " page(s)\n";
    // Pages are stored from 0 and shown from 1: Page 0 prints as page 1.
    for (const TPrintedDiagram& d : record.Diagrams)
      io.out << "  page " << d.Page + 1 << " #" << d.Counter << " "
             << (d.Header.empty() ? "(no header)" : d.Header) << ", " << d.Notes.size()
             << " note(s)\n";
    return kExitOk;
  }
  json pages = json::array();
  // One entry per page with an empty diagrams list, so a page without diagrams still appears.
  for (int p = 0; p < record.Pages; ++p) pages.push_back({{"diagrams", json::array()}});
  // A diagram whose page lies outside 0..Pages-1 is left out of the JSON.
  for (const TPrintedDiagram& d : record.Diagrams)
    if (d.Page >= 0 && d.Page < record.Pages)
      pages[static_cast<std::size_t>(d.Page)]["diagrams"].push_back(DiagramJson(d));
  const TPageLayout& l = options.Layout;
  const json report = {
      {"source", a.source},
      {"type", TypeName(options.DiagramType)},
      {"page", {{"width", l.PageWidth}, {"height", l.PageHeight}, {"dpi", l.DpiX}}},
      {"gameInfo", record.GameInfo},
      {"pages", pages}};
  // Indented by one space; replace substitutes invalid UTF-8 in headers or game info instead of
  // throwing.
  io.out << report.dump(1, ' ', false, json::error_handler_t::replace) << "\n";
  return kExitOk;
}

}  // namespace

void AddPrintCommand(CLI::App& app, ToolContext& ctx) {
  auto* cmd =
      app.add_subcommand("print", "Print a game, a variations tree or a position as book diagrams");
  // The shared_ptr keeps the arguments alive in the callbacks after this function returns; CLI11
  // writes the parsed values into them.
  auto a = std::make_shared<TPrintArgs>();
  cmd->add_option("SOURCE", a->source, "An SGF file, or a user home with a joseki net")->required();
  cmd->add_option("MOVE", a->line, "For a home: the net's line as SGF points (dc, B[dc])");
  cmd->add_option("--type", a->type, "game, tree or position");
  cmd->add_option("--moves", a->moves, "Moves per diagram in turn, as 50;50;100");
  cmd->add_option("--numbering", a->numbering, "each, mod100 or global");
  // PositiveNumber rejects 0 and negative numbers while parsing, so game is at least 1.
  cmd->add_option("--game", a->game, "The game of the SGF file, from 1")
      ->check(CLI::PositiveNumber);
  auto* jsonFlag = cmd->add_flag("--json", a->asJson, "Describe the printout as JSON");
  // CLI11 rejects --pdf given together with --json.
  cmd->add_option("--pdf", a->pdf, "Write the printout to this PDF file (by the desktop program)")
      ->excludes(jsonFlag);
  // Parsing only stores the run in ctx.run; printing happens when the caller calls it, so ctx must
  // outlive parsing.
  cmd->callback([&ctx, a] { ctx.run = [&ctx, a] { return RunPrint(ctx.io, *a); }; });
}

}  // namespace kessaro::tool
