// SGF files come from anywhere: any bytes must read without a crash, a hang or a leak, under
// every combination of the reader's options (taken from the first byte). The same bytes read
// from a file in small blocks (their size from the first byte too) must give the same games,
// numbers, offsets and report as read whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "ScratchFile.h"
#include "records/BoardFormFunc.h"
#include "records/LoadSequence.h"
#include "records/TreeText.h"

using namespace kessaro;

namespace {

std::string Digest(bool ok, const std::string& games, const TSgfReport& report) {
  std::string out = games + (ok ? "ok\n" : "failed\n");
  for (const std::string& line : report.Lines()) out += line + "\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int options = (data[0] & 1 ? IgnoreGameInfo : 0) | (data[0] & 2 ? IgnoreComments : 0) |
                      (data[0] & 4 ? EmptyNodeAsPass : 0) | (data[0] & 8 ? RootMoveAsFirst : 0);
  TSequence first;
  LoadGamesFromBytes(&first, data + 1, size - 1, options, {});
  ClearRoot(&first);

  if (size - 1 < 4) return 0;  // shorter files are refused before reading
  std::string whole, blocks;
  const auto into = [](std::string& out) {
    return [&out](TSequence& root, std::size_t game, std::size_t offset) {
      out += std::to_string(game) + "@" + std::to_string(offset) + " " + SgfTreeText(&root) + "\n";
    };
  };
  TSgfReport wholeReport, blockReport;
  const bool wholeOk =
      ReadGamesFromBytes(data + 1, size - 1, options, {}, into(whole), &wholeReport);
  fuzz::WriteScratch(data + 1, size - 1);
  const std::size_t kept = SetSgfReadBlock(1 + (data[0] >> 4));
  const bool blockOk =
      ReadGamesFromFile(fuzz::ScratchPath(), options, into(blocks), nullptr, &blockReport);
  SetSgfReadBlock(kept);
  if (Digest(wholeOk, whole, wholeReport) != Digest(blockOk, blocks, blockReport)) std::abort();
  return 0;
}
