#pragma once
// The database folders of a user home, by name. The holder finds its files there by default,
// and a build writes into them; every place that names one takes it from here.

#include <array>
#include <string>

namespace kessaro {

inline constexpr const char* kNetDir = "Net";
inline constexpr const char* kSubBaseDir = "Sub Base";
inline constexpr const char* kVarsBaseDir = "Vars Base";
inline constexpr const char* kIndexDir = "Index";
inline constexpr const char* kGameBaseDir = "Game Base";
inline constexpr const char* kUserGameBaseDir = "User Game Base";

// Every database folder of a home.
inline constexpr std::array<const char*, 6> kHomeDirs = {kNetDir,   kSubBaseDir,  kVarsBaseDir,
                                                         kIndexDir, kGameBaseDir, kUserGameBaseDir};

// "DIR/NAME": a file inside one of the folders, as a path relative to the home.
inline std::string HomeFile(const char* dir, const std::string& name) {
  return std::string(dir) + "/" + name;
}

}  // namespace kessaro
