#pragma once
// The games that reached a corner position: the moves are turned into the corner region of
// the game lists (whichever corner of the board holds them all), played with captures, and
// the position is looked up by its canonical form, so that any orientation, colour swap and
// move order finds it; the lists of every record reaching it are united.

#include <cstdint>
#include <string>
#include <vector>

#include "bases/GameLists.h"
#include "board/PointTypes.h"

namespace kessaro {

struct TPositionGames {
  std::string Error;                   // empty when the moves make a position
  std::vector<std::uint32_t> Records;  // net records reaching it
  TGameList Games;                     // each game once, ascending
  bool Damaged = false;                // a list could not be read whole
};

// `moves` are board points of a 19 x 19 board as move words (colour in bit 15).
TPositionGames GamesAtPosition(TGameLists& lists, const std::vector<TMoveWord>& moves);
// The same without the games: only the records reaching the position (Games stays empty).
TPositionGames RecordsAtPosition(TGameLists& lists, const std::vector<TMoveWord>& moves);

}  // namespace kessaro
