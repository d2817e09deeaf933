#pragma once
// Where the program writes: $KESSARO_HOME when set, else $XDG_DATA_HOME/Kessaro
// (default ~/.local/share/Kessaro). Read-only resources live next to the executable.

#include <string>

namespace kessaro {

std::string UserHomeDir();
// $KESSARO_HOME, "" when it is not set: a home chosen for this run, which wins over the folders
// kept in the settings.
std::string EnvironmentHome();
// A path inside the user home ("GameLoad.log", "User Game Base/Data.pos", ...).
std::string UserHomePath(const std::string& relative);
// The folder of the running executable's resources: "share" next to it, else
// "../share/kessaro" of an installed program, else its folder.
std::string ProgramDir();

}  // namespace kessaro
