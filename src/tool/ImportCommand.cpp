// kessaro-tool import HOME FILE.sgf... [--json]: merges the variations of SGF files into the
// joseki sub-net of a user home as the user's own moves, annotations and comments, as the
// desktop program's "Import Joseki" does, and prints the counters of each file. The position
// base under "User Game Base" is created when missing and saved at the end.
// What the reader rejected, cut or repaired goes to stderr, a line per game (and to the JSON).
// Exit status 1 when the home has no joseki sub-net or position base, or its position base is
// damaged (nothing is imported), 2 when a file could not be read (the other files are still
// imported).

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "bases/BaseHolder.h"
#include "bases/PositionBase.h"
#include "records/LoadSequence.h"
#include "storage/LogUnit.h"
#include "tool/OpenHome.h"
#include "tool/Tool.h"
#include "workspace/JosekiImport.h"

namespace kessaro::tool {
namespace {

using nlohmann::json;

const char* OutcomeText(TImportOutcome outcome) {
  switch (outcome) {
    case TImportOutcome::Imported:
      return "imported";
    case TImportOutcome::Unreadable:
      return "unreadable";
    case TImportOutcome::NoGame:
      return "no game";
    case TImportOutcome::NoNet:
      return "no net";
  }
  return "";
}

json CountersJson(const TImportCounters& c) {
  return {{"varsLoaded", c.VarsLoaded},
          {"varsAdded", c.VarsAdded},
          {"movesAdded", c.MovesAdded},
          {"commentsAdded", c.CommentsAdded},
          {"varsSkipped", c.VarsSkipped}};
}

std::string CountersText(const TImportCounters& c) {
  std::string s = "  Vars Loaded: " + std::to_string(c.VarsLoaded) +
                  "\n  Vars Added: " + std::to_string(c.VarsAdded) +
                  "\n  Moves Added: " + std::to_string(c.MovesAdded) +
                  "\n  Comments Added: " + std::to_string(c.CommentsAdded) + "\n";
  if (c.VarsSkipped != 0) s += "  Vars Skipped: " + std::to_string(c.VarsSkipped) + "\n";
  return s;
}

int RunImport(const ToolIo& io, const std::string& home, const std::vector<std::string>& files,
              bool asJson) {
  // Opening a home for writing creates its position base: a home that is not there would be
  // made up empty.
  std::error_code ec;
  if (!std::filesystem::is_directory(home, ec)) {
    io.err << "kessaro-tool import: no home folder " << home << "\n";
    return kExitCheckFailed;
  }
  TBaseHolder holder;
  OpenHome(holder, io, "import", home, THomeAccess::Write);
  TSubNety* net = holder.JosekiNet();
  if (net == nullptr || holder.PositionBase() == nullptr) {
    // Files that are there but could not be opened have said why above: in use, not
    // permitted, damaged.
    io.err << "kessaro-tool import: no joseki sub-net or position base under " << home << "\n";
    return kExitCheckFailed;
  }
  // A position base that failed its checks is open read-only: importing into it would lose
  // what it still holds at the save.
  if (holder.PositionBase()->ReadOnly()) {
    io.err << "kessaro-tool import: nothing imported, the position base is damaged and left as it"
              " is\n";
    return kExitCheckFailed;
  }
  // Damage that leaves the base writable (comments its moves name but the comment base lacks)
  // has been told; the import fails after it has run.
  int status = kExitOk;
  for (const THolderDamage& damage : holder.Damage())
    if (damage.Kind == THolderDamage::dkPositionBase) status = kExitCheckFailed;
  TJosekiImport import(net, holder.PositionBase());
  // The reader logs into the home being imported into.
  TLoger log((std::filesystem::path(home) / kGameLoadLog).string(), kGameLoadLogBytes);
  import.Log = &log;
  json report = json::array();
  for (const std::string& file : files) {
    const TImportResult r = import.ImportFile(file);
    if (r.Outcome == TImportOutcome::Unreadable) {
      io.err << "kessaro-tool import: cannot read " << file << "\n";
      status = kExitUsage;
    }
    // What the reader dropped or cut is said, never passed over.
    for (const std::string& line : r.ReaderNotes)
      io.err << "kessaro-tool import: " << file << ": " << line << "\n";
    if (asJson) {
      json entry = CountersJson(r.Counters);
      entry["file"] = file;
      entry["outcome"] = OutcomeText(r.Outcome);
      entry["readerNotes"] = r.ReaderNotes;
      report.push_back(std::move(entry));
    } else {
      io.out << file << ": " << OutcomeText(r.Outcome) << "\n" << CountersText(r.Counters);
    }
  }
  if (asJson) io.out << report.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  // Saved here rather than at exit, so that a save the disk cannot take is told: nothing of
  // it is committed and the base stays as it was.
  TPositionBase& base = *holder.PositionBase();
  if (!base.Save()) {
    io.err << "kessaro-tool import: not saved, the position base is unchanged: cannot write "
           << base.LastSaveFailure() << "\n";
    return kExitCheckFailed;
  }
  return status;
}

}  // namespace

void AddImportCommand(CLI::App& app, ToolContext& ctx) {
  auto* cmd = app.add_subcommand(
      "import", "Merge the variations of SGF files into the joseki sub-net as the user's moves");
  auto home = std::make_shared<std::string>();
  auto files = std::make_shared<std::vector<std::string>>();
  auto asJson = std::make_shared<bool>(false);
  cmd->add_option("HOME", *home, "User home with the folders Net, Sub Base, User Game Base")
      ->required();
  cmd->add_option("FILE", *files, "SGF files of joseki variations")->required();
  cmd->add_flag("--json", *asJson, "Write the counters as JSON");
  cmd->callback([&ctx, home, files, asJson] {
    ctx.run = [&ctx, home, files, asJson] { return RunImport(ctx.io, *home, *files, *asJson); };
  });
}

}  // namespace kessaro::tool
