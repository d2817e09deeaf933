/*
 * Finds the net records and the games that reached a corner position given as board moves. The
 * moves are moved into one corner region and played onto an empty matrix. The canonical key of
 * that matrix is hashed to look up the records, and GamesAtPosition then unites their game lists.
 */
#include "bases/PositionGames.h"

#include "bases/BuildNetGraph.h"
#include "board/PositionFunc.h"
#include "board/SymmetryFunctions.h"

namespace kessaro {

TPositionGames RecordsAtPosition(TGameLists& lists, const std::vector<TMoveWord>& moves) {
  TPositionGames out;
  const int w = lists.RegionWidth(), h = lists.RegionHeight();
  if (w < 1 || h < 1 || w > 19 || h > 19 || !IsValidRegion(MakeRegion(rkCorner, w, h))) {
    out.Error = "the game lists name no corner region";
    return out;
  }
  // The first corner (upper left, upper right, lower left, lower right) holding every move.
  constexpr TSymmetry corners[4] = {0, kSymMirrorX, kSymMirrorY, kSymMirrorX | kSymMirrorY};
  std::vector<TMoveWord> inRegion;
  // Each code mirrors the 19 x 19 board so that another corner becomes the upper left, and the
  // first code under which every move lands inside w x h is kept. A move off the board or outside
  // the region stops that try early, which leaves inRegion shorter than moves.
  for (TSymmetry code : corners) {
    inRegion.clear();
    for (TMoveWord m : moves) {
      int x = MoveX(m), y = MoveY(m);
      if (x >= 19 || y >= 19) break;
      TransformXY(x, y, code, 19, 19);
      if (x >= w || y >= h) break;
      inRegion.push_back(MakeMove(x, y, (m & kWhiteBit) != 0));
    }
    if (inRegion.size() == moves.size()) break;
  }
  if (inRegion.size() != moves.size()) {
    out.Error = "the moves do not fit into one corner region of " + std::to_string(w) + " x " +
                std::to_string(h);
    return out;
  }
  TMatrix p(static_cast<std::size_t>(w * h), kCellEmpty);
  for (TMoveWord m : inRegion) {
    // The test reads the matrix as PlaceStone leaves it after each earlier move, so an occupied
    // point is rejected only if it is still occupied at that move.
    if (p[static_cast<std::size_t>(MoveX(m) + MoveY(m) * w)] != kCellEmpty) {
      out.Error = "a move is played on an occupied point";
      return out;
    }
    PlaceStone(p, rkCorner, w, (m & kWhiteBit) ? kCellWhite : kCellBlack, MoveY(m), MoveX(m), h);
  }
  std::string key;
  TFrames(w, h).Canonical(p, key);
  out.Records = lists.RecordsAt(PositionKeyHash(key));
  // A position entry that fails its check ends the search: the records found are not all.
  if (lists.TakeErrors() != 0) out.Damaged = true;
  return out;
}

TPositionGames GamesAtPosition(TGameLists& lists, const std::vector<TMoveWord>& moves) {
  TPositionGames out = RecordsAtPosition(lists, moves);
  if (!out.Error.empty()) return out;
  std::vector<TGameList> parts;
  for (std::uint32_t r : out.Records) {
    TGameList list;
    // A list that cannot be read still adds whatever list ReadList produced and marks the whole
    // result damaged.
    if (!lists.ReadList(r, list)) out.Damaged = true;
    parts.push_back(std::move(list));
  }
  out.Games = UniteGameLists(parts);
  return out;
}

}  // namespace kessaro
