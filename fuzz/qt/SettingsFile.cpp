// The settings file as a user's editor or a crash may leave it: any bytes in the INI file read
// through the front end's settings key. An unreadable file is set aside and the store starts
// empty; a readable one gives every value to the options record, which saves what it read into
// a fresh file and reads that back.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzTarget.h"
#include "ScratchFile.h"
#include "platform/qt/QtRegistry.h"
#include "workspace/WorkspaceOptions.h"

using namespace kessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fuzz::ScratchFolder(), ec))
    fs::remove(entry.path(), ec);
  const std::string file = fuzz::ScratchFolder() + "/Kessaro.ini";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  TWorkspaceOptions options;
  {
    TQtRegistry settings(file);
    // An unreadable file goes aside whole; the store then reads as empty.
    if (!settings.SetAside().empty() && fs::exists(file)) std::abort();
    if (settings.Opened()) options.Load(settings);
  }
  const std::string saved = fuzz::ScratchFolder() + "/Saved.ini";
  {
    TQtRegistry fresh(saved);
    options.Save(fresh);
    if (!fresh.Flush()) std::abort();
  }
  TQtRegistry again(saved);
  if (!again.Opened() || !again.SetAside().empty()) std::abort();  // what we write reads again
  TWorkspaceOptions reread;
  reread.Load(again);
  return 0;
}
