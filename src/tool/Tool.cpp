/*
 * Builds one CLI11 application and lets each Add...Command register its subcommand. Each
 * subcommand's callback stores a runner in the shared ToolContext. After parsing, RunTool calls
 * that runner.
 */
#include "tool/Tool.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace kessaro::tool {

int RunTool(int argc, const char* const* argv, ToolIo io) {
  CLI::App app{"kessaro-tool: build, inspect and check Kessaro joseki databases", "kessaro-tool"};
  app.require_subcommand(1);
  ToolContext ctx{io, {}};
  AddChecksumCommand(app, ctx);
  AddPositionCommand(app, ctx);
  AddInfoCommand(app, ctx);
  AddSgfCommand(app, ctx);
  AddWalkCommand(app, ctx);
  AddDrillCommand(app, ctx);
  AddGamesCommand(app, ctx);
  AddBuildCommand(app, ctx);
  AddImportCommand(app, ctx);
  AddPrintCommand(app, ctx);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e, io.out, io.err);
    // CLI11 returns status 0 for help and version requests, and these map to success. Every other
    // parse error maps to the usage status.
    return code == 0 ? kExitOk : kExitUsage;
  }
  // If parsing selects no subcommand callback, run stays empty, and that also counts as bad usage.
  return ctx.run ? ctx.run() : kExitUsage;
}

}  // namespace kessaro::tool
