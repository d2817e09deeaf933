// The click sound's wave file lies beside the program and may be replaced: any bytes must
// parse or be refused without harm, and a parsed wave must be one the player can play.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzTarget.h"
#include "display/Wave.h"

using namespace kessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const auto wave = ParseWave(bytes);
  if (!wave) return 0;
  if (wave->Channels < 1 || wave->Channels > 8) std::abort();
  if (wave->SampleRate < 1000 || wave->SampleRate > 384000) std::abort();
  if (wave->BitsPerSample != 8 && wave->BitsPerSample != 16) std::abort();
  if (wave->Samples.size() + 20 > size) std::abort();  // the samples came from the file
  return 0;
}
