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

// Either way every damaged file is told on io.err as it is met ("kessaro-tool CMD: damaged:
// ..."; "not read:" for a file in use or not permitted).
enum class THomeAccess {
  Look,   // read-only
  Write,  // writable, the user game base folder created when missing
};

// Loads `home` into `holder`.
void OpenHome(TBaseHolder& holder, const ToolIo& io, const std::string& command,
              const std::string& home, THomeAccess access);

}  // namespace kessaro::tool
