#pragma once
// Damage met by a command that loads a user home through the base holder: every damaged file
// the holder refused, and every error that reading the joseki sub-net ran into, is told on
// standard error in the words of ErrorText, and the command's exit status says so.

#include <cstdint>
#include <string>

#include "tool/Tool.h"

namespace kessaro {
class TBaseHolder;
class TSubNety;
}  // namespace kessaro

namespace kessaro::tool {

// Tells each damaged file on io.err as the holder meets it ("kessaro-tool CMD: damaged: ...").
void WatchHomeDamage(const ToolIo& io, const std::string& command, TBaseHolder& holder);

// kExitCheckFailed (after telling the errors) when the holder met damage, at open or in the
// records the command read, or reading `net` set error bits; `status` otherwise.
int HomeDamageStatus(const ToolIo& io, const std::string& command, TBaseHolder& holder,
                     TSubNety* net, int status);

}  // namespace kessaro::tool
