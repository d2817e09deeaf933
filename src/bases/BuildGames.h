#pragma once
// The database build's first stage: the SGF files read into games and their corner
// sequences, in file order whatever the number of reading threads.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bases/BuildTypes.h"
#include "bases/HomeFolders.h"
#include "bases/Statistic.h"
#include "bases/VarsBase.h"
#include "board/PointTypes.h"
#include "records/GameTypes.h"

namespace kessaro {

struct TGameEntry {
  // Every move of the main line but passes, in the game's own frame, and the sort keys (one
  // per sort index): held while the game is read, then on disk at MovesAt (MoveCount moves).
  TVarMoves Moves;
  std::array<std::string, kBuildSortIndexes> SortKeys;
  std::uint64_t MovesAt = 0;
  std::uint32_t MoveCount = 0;
  std::uint8_t BlackRank = 0, WhiteRank = 0;
  TStatCategory Category = scUnknown;
  int Winner = 0;                // 1 Black, 2 White
  std::uint32_t VarNumber = 0;   // in the variations base, 0 while not referenced
  std::uint32_t BaseNumber = 0;  // in the game base; within a file part, its BaseGames index
};

// A game as the game base takes it: its record without moves, the moves of its main line
// (passes included) and where it came from, with its sort keys.
struct TGameBaseItem {
  TGame Game;
  std::vector<TMoveWord> Moves;
  std::uint32_t GameInFile = 0, Offset = 0;
  std::array<std::string, kBuildSortIndexes> SortKeys;
};

// One corner of one game: its moves in the upper-left frame of the board, with the index of
// each in the game's move list.
struct TCornerSeq {
  std::uint32_t Game = 0;
  std::uint8_t Corner = 0;  // geometric code that brings the corner to the upper left
  std::vector<TMoveWord> Moves;
  std::vector<std::uint16_t> VarIndex;
  std::vector<std::uint16_t> MoveNumber;  // of each move among the main line's nodes, from 1
  bool EndedBySetup = false;  // set-up stones in the corner ended it before the game did
};

// What one file gave: its games that have a corner sequence, their sequences (Game counts
// from 0 within the part) and the reading counts of the summary.
struct TFilePart {
  std::string File;
  std::vector<TGameBaseItem> BaseGames;  // every game the reader gave, in file order
  std::vector<TGameEntry> Games;
  std::vector<TCornerSeq> Seqs;
  TBuildSummary Counts;
};

// The game base of a build, written while the files are read (its string base beside it).
inline const std::string kBuildGameBase = HomeFile(kGameBaseDir, "Games");
using TGameBaseKeys = std::vector<std::array<std::string, kBuildSortIndexes>>;

// A game record's header fields and texts, without its moves.
TGame CopyGameInfo(const TGame& game);

// Reads the files with `jobs` threads (1 to 256), each file into a part of its own, at most
// a few files per thread ahead of `take`; `take` gets the parts on the calling thread in file
// order, so that the result does not depend on the number of threads.
// Without `gameBase` the parts hold no BaseGames. With `professional` every dan rank is read
// as a professional one.
void ReadFilesInOrder(const std::vector<std::string>& files, int width, int height, unsigned jobs,
                      const std::function<void(TFilePart&)>& take, bool gameBase = true,
                      bool professional = false);

}  // namespace kessaro
