/*
 * Plays a parsed wave on the default ALSA device from a worker thread. PlayAsync parses the bytes,
 * joins the finished previous thread, marks the player busy and starts a thread, which clears busy
 * when its blocking playback ends. A sound that arrives while busy is dropped, not queued; the
 * destructor and Wait join the worker.
 */
#include "display/qt/AlsaSound.h"

#include <alsa/asoundlib.h>

namespace kessaro {

namespace {

// ALSA reports a missing device on stderr; a silent click is the intended behaviour there.
void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

void PlayBlocking(const TWaveData& wave) {
  static const bool quiet = (snd_lib_error_set_handler(SilentAlsaErrors), true);
  (void)quiet;
  snd_pcm_t* pcm = nullptr;
  // The device is opened non-blocking, so a device held elsewhere fails at once instead of
  // waiting; blocking mode is then restored for writing and draining.
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
  snd_pcm_nonblock(pcm, 0);
  const snd_pcm_format_t format =
      wave.BitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED,
                         static_cast<unsigned>(wave.Channels),
                         static_cast<unsigned>(wave.SampleRate), 1, 100000) >= 0) {
    const std::size_t frameBytes =
        static_cast<std::size_t>(wave.Channels) * static_cast<std::size_t>(wave.BitsPerSample / 8);
    const std::uint8_t* data = wave.Samples.data();
    // For 16-bit stereo, frameBytes is 4, so 4000 sample bytes make 1000 frames; bytes of a
    // trailing partial frame are not played.
    snd_pcm_uframes_t frames = wave.Samples.size() / frameBytes;
    int retries = 3;
    while (frames > 0) {
      const snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, frames);
      if (written < 0) {
        // At most three recoveries are tried; after that, or when recovery fails, the rest of the
        // sound is skipped.
        if (--retries < 0 || snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) break;
        continue;
      }
      data += static_cast<std::size_t>(written) * frameBytes;
      frames -= static_cast<snd_pcm_uframes_t>(written);
    }
    snd_pcm_drain(pcm);
  }
  snd_pcm_close(pcm);
}

}  // namespace

TAlsaSoundPlayer::~TAlsaSoundPlayer() {
  Wait();
}

void TAlsaSoundPlayer::Wait() {
  if (worker_.joinable()) worker_.join();
}

void TAlsaSoundPlayer::PlayAsync(const std::vector<std::uint8_t>& bytes) {
  if (busy_) return;
  auto wave = ParseWave(bytes);
  if (!wave) return;
  Wait();  // the previous thread has finished its sound; only its exit is left
  busy_ = true;
  ++started_;
  worker_ = std::thread([this, data = std::move(*wave)] {
    PlayBlocking(data);
    busy_ = false;
  });
}

}  // namespace kessaro
