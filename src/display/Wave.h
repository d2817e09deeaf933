#pragma once
// The click sound's file: the PCM part of a RIFF wave, read from bytes held in memory. The
// file lies beside the program and may be replaced by the user, so every size in it is
// checked against the bytes.
#include <cstdint>
#include <optional>
#include <vector>

namespace kessaro {

// The PCM part of a RIFF wave: 8- or 16-bit samples.
struct TWaveData {
  int Channels = 0;
  int SampleRate = 0;
  int BitsPerSample = 0;
  std::vector<std::uint8_t> Samples;
};

// Parses a wave held in memory; nullopt for anything but uncompressed 8/16-bit PCM.
std::optional<TWaveData> ParseWave(const std::vector<std::uint8_t>& bytes);

}  // namespace kessaro
