#pragma once
// A user home loaded through the base holder as the desktop program loads it, for the
// commands that read it (games, walk) or write the user's moves into it (import). The
// holder's load finishes a build that was interrupted while moving its files into place.

#include <string>

#include "tool/Tool.h"

namespace kessaro {
class TBaseHolder;
}  // namespace kessaro

namespace kessaro::tool {

enum class THomeAccess {
  Look,   // read-only; every damaged file is told on io.err ("kessaro-tool CMD: damaged: ...")
  Write,  // writable, the user game base folder created when missing
};

// Loads `home` into `holder`.
void OpenHome(TBaseHolder& holder, const ToolIo& io, const std::string& command,
              const std::string& home, THomeAccess access);

}  // namespace kessaro::tool
