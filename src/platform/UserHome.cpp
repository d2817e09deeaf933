/*
 * Resolves where the program keeps user data and where its read-only resources lie, using
 * environment variables and the executable's own path. UserHomeDir tries KESSARO_HOME, then
 * $XDG_DATA_HOME/Kessaro, then $HOME/.local/share/Kessaro, and UserHomePath joins a relative name
 * onto that result. ProgramDir reads /proc/self/exe and falls back to "." when that link cannot be
 * read.
 */
#include "platform/UserHome.h"

#include <cstdlib>
#include <filesystem>

namespace kessaro {

std::string EnvironmentHome() {
  const char* home = std::getenv("KESSARO_HOME");
  return home != nullptr ? home : "";
}

std::string UserHomeDir() {
  if (std::string home = EnvironmentHome(); !home.empty()) return home;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return (std::filesystem::path(xdg) / "Kessaro").string();
  const char* user = std::getenv("HOME");
  // With HOME unset or empty the base is ".", so the home becomes ./.local/share/Kessaro under the
  // working directory.
  return (std::filesystem::path(user && *user ? user : ".") / ".local/share/Kessaro").string();
}

std::string UserHomePath(const std::string& relative) {
  return (std::filesystem::path(UserHomeDir()) / relative).string();
}

std::string ProgramDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  const auto dir = exe.parent_path();
  if (std::filesystem::is_directory(dir / "share")) return (dir / "share").string();
  // An installed program: bin/kessaro with its resources in share/kessaro/.
  if (std::filesystem::is_directory(dir.parent_path() / "share/kessaro"))
    return (dir.parent_path() / "share/kessaro").string();
  return dir.string();
}

}  // namespace kessaro
