#pragma once
// kessaro-tool games HOME --at MOVE... [--index NAME] [--find TEXT] [--limit N] [--json]:
// the games of the game base that reached the corner position after the moves.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tool/Tool.h"

namespace kessaro::tool {

struct TGamesAtArgs {
  std::string Home, IndexName;
  std::vector<std::string> Moves;
  std::optional<std::string> Find;
  std::size_t Limit = 0;  // 0: all
  bool Json = false;
};

// Shown in place of the fields of a game whose record could not be read.
inline constexpr const char* kUnreadableRecord = "(record could not be read)";

int RunGamesAt(const ToolIo& io, const TGamesAtArgs& args);

}  // namespace kessaro::tool
