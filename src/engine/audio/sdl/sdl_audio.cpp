// The sound device through SDL's audio subsystem alone, so it lives beside whatever else of SDL the window
// uses. The game pushes each frame's mix into SDL's queue; the device drains it in real time.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "engine/media/media_entries.h"

namespace Platform {
namespace {

// Queued ahead at the start, so that an uneven frame does not starve the device...
constexpr double kLeadSeconds = 0.05;
// ...and the most that may wait: when the game got ahead of the device (or the device stalled), the queue is
// dropped and refilled rather than letting the sound lag further and further behind the picture.
constexpr double kMostQueuedSeconds = 0.25;

class SdlAudioDevice : public AudioSink {
 public:
  SdlAudioDevice(SDL_AudioDeviceID device, int sampleRate) : device_(device), sampleRate_(sampleRate) {
    Lead();
    SDL_PauseAudioDevice(device_, 0);
  }
  ~SdlAudioDevice() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Write(std::span<const float> samples) override {
    const Uint32 most = static_cast<Uint32>(kMostQueuedSeconds * sampleRate_) * sizeof(float);
    if (SDL_GetQueuedAudioSize(device_) > most) {
      SDL_ClearQueuedAudio(device_);
      Lead();
    }
    if (!samples.empty()) SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(float)));
  }

 private:
  void Lead() {
    silence_.assign(static_cast<size_t>(kLeadSeconds * sampleRate_), 0.0f);
    SDL_QueueAudio(device_, silence_.data(), static_cast<Uint32>(silence_.size() * sizeof(float)));
  }

  SDL_AudioDeviceID device_;
  int sampleRate_;
  std::vector<float> silence_;
};

// Sound libraries under SDL print their own complaints to stderr while SDL tries one after the other; the game
// reports a missing device in one line of its own, so stderr is closed for the attempt (at start-up, before
// anything else of the game runs on another thread).
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace

std::unique_ptr<AudioSink> OpenSdlAudioDevice(int sampleRate, std::string& why) {
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = nullptr;  // queued: the game pushes samples
  // SDL converts to whatever the device takes.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    why = SDL_GetError();
    // The audio subsystem stays up: closing it waits for the sound library's device-watching thread, which
    // sleeps up to a tenth of a second between looks, and that would hold up the first frame.
    return nullptr;
  }
  return std::make_unique<SdlAudioDevice>(device, sampleRate);
}

}  // namespace Platform
