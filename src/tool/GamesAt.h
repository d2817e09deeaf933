#pragma once
// kessaro-tool games HOME --at MOVE... [--index NAME] [--find TEXT] [--limit N] [--json]:
// the games of the game base that reached the corner position after the moves.

#include <cstddef>
#include <string>
#include <vector>

#include "bases/BaseSorting.h"
#include "tool/Tool.h"

namespace kessaro::tool {

// The entry ranges of an index whose keys start with the text (UTF-8): a plain ASCII text in
// each language of the language table, any other in English; overlapping ranges merged.
std::vector<TSortRange> GamesSearchRanges(TBaseSorting& index, const std::string& utf8);

struct TGamesAtArgs {
  std::string Home, IndexName;
  std::vector<std::string> Moves;
  const std::string* Find = nullptr;
  std::size_t Limit = 0;  // 0: all
  bool Json = false;
};

int RunGamesAt(const ToolIo& io, const TGamesAtArgs& args);

}  // namespace kessaro::tool
