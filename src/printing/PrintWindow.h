#pragma once
// The board window a printout walks, as printing sees it: its board control, its current node
// and move number, and its navigation. The workspace's board windows are adapted to it, so that
// printing needs nothing above its own floor.
#include "display/Board.h"
#include "records/BoardFormTypes.h"

namespace kessaro {

class TPrintWindow {
 public:
  virtual ~TPrintWindow() = default;
  virtual TBoard& Board() = 0;
  virtual const TBoard& Board() const = 0;
  virtual TSequence* Current() const = 0;
  virtual int MoveNumber() const = 0;
  // Count 0 goes to the start (Back) or to the end of the line (Forward).
  virtual void Back(int count) = 0;
  virtual void Forward(int count) = 0;
  // 1 when the child at the point (caller coordinates) became current.
  virtual int PlayMove(TBoardPoint point) = 0;
  // From the start, along the line of `node` (a node of this tree or a copy of its line).
  virtual void FollowLine(const TSequence* node) = 0;
};

}  // namespace kessaro
