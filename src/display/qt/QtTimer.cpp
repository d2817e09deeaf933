/*
 * Starts the QTimer at once and calls tick on each timeout; the timer itself is the connection's
 * context, so ticks end with it.
 */
#include "display/qt/QtTimer.h"

#include <utility>

namespace kessaro {

TQtTimer::TQtTimer(unsigned intervalMs, std::function<void()> tick) {
  QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(tick));
  timer_.start(static_cast<int>(intervalMs));
}

}  // namespace kessaro
