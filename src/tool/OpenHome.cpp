/*
 * Prepares a holder for a home: damage is watched first, Look makes it read-only, Write creates
 * the position folder, then the start folders are applied.
 */
#include "tool/OpenHome.h"

#include <filesystem>
#include <system_error>

#include "bases/BaseHolder.h"
#include "tool/HomeDamage.h"

namespace kessaro::tool {

void OpenHome(TBaseHolder& holder, const ToolIo& io, const std::string& command,
              const std::string& home, THomeAccess access) {
  const THolderDirs dirs = DefaultHolderDirs(home);
  WatchHomeDamage(io, command, holder);
  if (access == THomeAccess::Look) {
    holder.SetReadOnly(true);  // looking never writes
  } else {
    // The error_code overload does not throw, and an existing folder is no error.
    std::error_code ec;
    std::filesystem::create_directories(dirs.PositionDir, ec);
  }
  holder.ApplyStartDirs(dirs);
}

}  // namespace kessaro::tool
