#pragma once
// The core's periodic timer over a QTimer: it ticks on the thread that made it, and stops when
// its owner (a board or window logic) destroys it. The QTimer has no parent, so that only that
// owner ever deletes it.

#include <QTimer>
#include <functional>

#include "display/BoardHost.h"

namespace kessaro {

class TQtTimer : public TTimer {
 public:
  TQtTimer(unsigned intervalMs, std::function<void()> tick);

 private:
  QTimer timer_;
};

}  // namespace kessaro
