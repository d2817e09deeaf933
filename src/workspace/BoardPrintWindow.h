#pragma once
// A board window as the printout walks it: the adapter that lets printing drive a workspace
// window (hidden or shown) through its navigation.
#include "printing/PrintWindow.h"
#include "workspace/BoardForm.h"

namespace kessaro {

class TBoardPrintWindow : public TPrintWindow {
 public:
  explicit TBoardPrintWindow(TBoardForm& window) : window_(window) {}
  TBoard& Board() override { return window_.Board(); }
  const TBoard& Board() const override { return window_.Board(); }
  TSequence* Current() const override { return window_.Current(); }
  int MoveNumber() const override { return window_.MoveNumber(); }
  void Back(int count) override { window_.Back(count); }
  void Forward(int count) override { window_.Forward(count); }
  int PlayMove(TBoardPoint point) override { return window_.PlayMove(point); }
  void FollowLine(const TSequence* node) override { window_.FollowLine(node); }

 private:
  TBoardForm& window_;
};

}  // namespace kessaro
