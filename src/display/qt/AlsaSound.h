#pragma once
// Asynchronous playback of an in-memory wave through ALSA. A sound is not started while
// another is playing; where there is no sound device the player stays silent.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "display/BoardProperties.h"
#include "display/Wave.h"

namespace kessaro {

class TAlsaSoundPlayer : public TSoundPlayer {
 public:
  TAlsaSoundPlayer() = default;
  ~TAlsaSoundPlayer() override;
  TAlsaSoundPlayer(const TAlsaSoundPlayer&) = delete;
  TAlsaSoundPlayer& operator=(const TAlsaSoundPlayer&) = delete;

  void PlayAsync(const std::vector<std::uint8_t>& wave) override;
  bool Busy() const { return busy_; }
  // Sounds handed to a playback thread so far (tests).
  int Started() const { return started_; }
  // Waits for the sound being played.
  void Wait();

 private:
  std::thread worker_;
  std::atomic<bool> busy_{false};
  int started_ = 0;
};

}  // namespace kessaro
