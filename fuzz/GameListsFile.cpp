// Game list files come from outside: any bytes must open or fail cleanly; every list of an
// opened file must read or fail within it, and a position looked up must end.

#include <cstddef>
#include <cstdint>

#include "FuzzTarget.h"
#include "ScratchFile.h"
#include "bases/GameLists.h"
#include "bases/PositionGames.h"

using namespace kessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteScratch(data, size);
  TGameLists lists;
  if (!lists.Open(fuzz::ScratchPath())) return 0;
  TGameList list;
  for (std::uint32_t r = 0; r <= lists.RecordCount() + 1 && r < 2000; ++r) lists.ReadList(r, list);
  lists.RecordsAt(0);
  lists.RecordsAt(~std::uint64_t{0});
  GamesAtPosition(lists, {MakeMove(3, 3)});
  GamesAtPosition(lists, {MakeMove(15, 3), MakeMove(13, 2, true), MakeMove(16, 5)});
  lists.TakeErrors();
  return 0;
}
