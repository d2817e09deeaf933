#pragma once
// The values the database build's stages share with the orchestrator (DatabaseBuilder) and
// its callers: the options, the progress and the summary of a build, and the sort indexes a
// build writes. The stages include this header, never the orchestrator's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "records/GameTypes.h"

namespace kessaro {

struct TBuildProgress {
  std::uint64_t FilesDone = 0, FilesTotal = 0;
  std::uint64_t Games = 0;
  double Seconds = 0;
};

struct TBuildOptions {
  std::string Name = "Joseki";
  int RegionWidth = 10, RegionHeight = 10;
  std::uint32_t MinGames = 2;
  // Threads that read the files (1 to 256). With more than one, the net is built on the
  // calling thread while they read ahead, so reading and building overlap.
  unsigned Jobs = 1;
  // Write the game base with its sub base, sort indexes and the game lists of the net.
  bool GameBase = true;
  // Read every dan rank as professional ("9d" in a collection of professional games).
  bool Professional = false;
  // Game list entries (8 bytes each) held at a time while the game lists are written; the
  // steps of a larger net are first sorted into files by record, at most 256 of them.
  std::uint64_t ListRunEntries = std::uint64_t{8} << 20;
  // Called on the calling thread after every file taken into the net.
  std::function<void(const TBuildProgress&)> Progress;
};

struct TBuildSummary {
  std::uint64_t FilesRead = 0;
  std::uint64_t FilesRejected = 0;  // the reader could not open or read the file
  std::uint64_t Games = 0;          // games the reader found
  std::uint64_t GamesRejected = 0;  // games the reader dropped (their reasons in ReaderNotes)
  // What the reader dropped or cut, one line each: "FILE: game N (byte B) rejected: REASON".
  std::vector<std::string> ReaderNotes;
  std::uint64_t GamesUsed = 0;  // games with at least one corner sequence
  std::uint64_t GamesNotNineteen = 0;
  // Games used, by the player category of their two ranks (indexed by TStatCategory).
  std::array<std::uint64_t, 6> GamesByCategory{};
  std::uint64_t Corners = 0;       // corner sequences with at least one move
  std::uint64_t CornersSetup = 0;  // corners skipped for set-up stones before their first move
  std::uint64_t CornersEndedBySetup = 0;  // sequences ended by set-up stones after they began
  std::uint64_t NetRecords = 0;           // NodeCount of the net
  std::uint64_t MoveNodes = 0;            // of which move nodes
  std::uint64_t Positions = 0;            // expanded positions (with the empty corner)
  std::uint64_t Transpositions = 0;       // rings joined (positions reached by several moves)
  std::uint64_t GameReferences = 0;       // leaves with a game reference
  std::uint64_t Variations = 0;           // games stored in the variations base
  std::uint64_t GameBaseGames = 0;        // games stored in the game base (every game read)
  std::vector<std::pair<std::string, std::uint64_t>> Files;  // path inside the home, size
  double Seconds = 0;
  std::string Error;  // empty on success
};

// The sort indexes written over the built sub base, in their order keys 1 to 4: by black
// player, white player, date and event, each with the date (or the event) as second key.
constexpr std::size_t kBuildSortIndexes = 4;
const std::vector<TGameInfoElement>& BuildSortIndexElements(std::size_t i);
// "Index/NAME by Black.sbx", "... by White.sbx", "... by Date.sbx", "... by Event.sbx".
std::string BuildSortIndexFile(const std::string& name, std::size_t i);

}  // namespace kessaro
