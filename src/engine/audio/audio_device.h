#pragma once
// The sound device the mixed stream plays on.
#include <memory>
#include <string>

#include "engine/audio/audio_session.h"

namespace Platform {

// Opens the system's default sound output for mono samples at sampleRate. Returns nullptr, with the reason in
// `why`, when there is none to be had (no device, no sound server).
std::unique_ptr<AudioSink> OpenAudioDevice(int sampleRate, std::string& why);

}  // namespace Platform
