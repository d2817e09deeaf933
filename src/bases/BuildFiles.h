#pragma once
// The database build's fourth stage: the files of the database written into the build's
// temporary folder. The net with its records; the statistic of every record, whose owner
// (the sub-net) is known only at the end; the variations base with the referenced games (on
// a thread of its own when the build reads with several threads); the sub base over the
// variations base alone, the sub-net that binds it to the net, and the sort indexes.

#include <cstdint>
#include <string>
#include <vector>

#include "bases/BuildGames.h"
#include "bases/BuildNetGraph.h"
#include "bases/BuildRecords.h"
#include "bases/BuildTypes.h"

namespace kessaro {

struct TBuildContents {
  const TBuildOptions& Options;
  TNetGraph& Graph;
  TNetLayout& Layout;  // its records are let go once written
  const std::vector<TKeptGame>& Games;
  const TBuildSummary& Counts;  // of the reading stage
  TSpillFile& GameMoves;        // the moves of Games (TVarMove at each MovesAt)
  TSortKeySpill& GameKeys;      // the sort keys of Games, in their order
  TSortKeySpill& BaseKeys;      // the sort keys of the game base's games, game 1 first
  TSpillFile* Passes;           // the steps of the walks (TEdgePass), with a game base
};

struct TWrittenFiles {
  std::vector<std::string> Files;  // paths inside the folder, in the order they are listed
  std::uint32_t NetRecords = 0;
};

// Writes every file into `folder` (with a trailing slash). False with `error` set on failure,
// the folder then holding what was written so far. `homeText` is the home as the user gave
// it, for messages.
bool WriteBuildFiles(const std::string& folder, const std::string& homeText,
                     const TBuildContents& contents, TWrittenFiles& written, std::string& error);

}  // namespace kessaro
