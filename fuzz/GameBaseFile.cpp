// Game base files come from outside: any bytes in the ".kgb" beside a sound string base must
// open or fail cleanly, and every game of an opened base must load or fail within the file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "ScratchFile.h"
#include "bases/GameBase.h"
#include "records/GameFunc.h"

using namespace kessaro;

namespace {

// The game base's name; its string base holds 64 small texts, written once.
const std::string& BaseName() {
  static const std::string name = [] {
    const std::string n = fuzz::ScratchPath();
    TStringBase strings;
    strings.SetReadOnly(false);
    if (!strings.CreateNew(n)) std::abort();
    for (std::uint32_t id = 1; id <= 64; ++id) {
      TStringSet set;
      set.SetText(id % 3 == 0 ? 1041 : 0, "text " + std::to_string(id));
      strings.Write(id, &set);
    }
    strings.Close();
    std::atexit([] {
      for (const char* ext : {".kgb", ".str", ".sid", ".sbk"})
        unlink((std::string(fuzz::ScratchPath()) + ext).c_str());
    });
    return n;
  }();
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& name = BaseName();
  FILE* f = std::fopen((name + kGameBaseExt).c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  TGameBase base;
  if (!base.Open(name)) return 0;
  const std::uint32_t count = base.GameCount();
  for (std::uint32_t n = 0; n <= count + 1 && n < 500; ++n) {
    TGame game;
    InitGame(game);
    base.LoadGame(n, game);
    TGameOrigin origin;
    base.ReadOrigin(n, origin);
    base.TakeErrors();
  }
  base.Identity();
  return 0;
}
