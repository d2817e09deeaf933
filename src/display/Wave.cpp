/*
 * Walks the RIFF chunks of a wave held in memory and returns the bytes of the first data chunk,
 * with the format read from an fmt chunk that must come before it. Each chunk's size is checked
 * against the bytes left before it is used.
 */
#include "display/Wave.h"

#include <cstring>

#include "storage/ByteOrder.h"

namespace kessaro {

std::optional<TWaveData> ParseWave(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  TWaveData wave;
  bool haveFormat = false;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + pos;
    const std::size_t size = LoadLE32(chunk + 4);
    const std::size_t body = pos + 8;
    // Compared as a subtraction, so a huge declared size cannot overflow body + size.
    if (size > bytes.size() - body) return std::nullopt;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || LoadLE16(chunk + 8) != 1) return std::nullopt;
      wave.Channels = LoadLE16(chunk + 10);
      wave.SampleRate = static_cast<int>(LoadLE32(chunk + 12));
      wave.BitsPerSample = LoadLE16(chunk + 22);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return std::nullopt;
      wave.Samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                          bytes.begin() + static_cast<std::ptrdiff_t>(body + size));
      if (wave.Channels < 1 || wave.Channels > 8 || wave.SampleRate < 1000 ||
          wave.SampleRate > 384000 || (wave.BitsPerSample != 8 && wave.BitsPerSample != 16))
        return std::nullopt;
      return wave;
    }
    // Chunks are padded to an even length: a 5-byte chunk at 12 puts the next one at 26 (12 + 8 +
    // 5 + 1).
    pos = body + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace kessaro
