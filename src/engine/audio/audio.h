#pragma once
// Sound for game code: play an effect by its name in content/sounds, the background tune, and the master mute.
// Sound follows game time: what is played during a frame starts at that frame's start in the mixed stream,
// so a headless run mixes exactly what a run with a device plays. Without an audio output (headless, no
// device) every call is silent and cheap. Nothing here draws on the game's random source.
#include <string>
#include <string_view>

#include "engine/audio/audio_output.h"
#include "engine/core/content.h"

namespace Platform {

namespace Audio {
// Starts a sound effect, slightly detuned at random so repeats do not grate. The same effect asked for twice
// in one frame plays once.
void Play(std::string_view effect);
// Plays a looping sound as the background tune in place of any other; an empty name stops the tune.
void PlayMusic(std::string_view tune);
// The music and mute switches, and the session calls go to, are in engine/audio/audio_output.h.
}  // namespace Audio

// The name of a sound in content; reading one from content fails unless sounds/<name>.json exists.
struct SoundName {
  std::string name;
};
template <>
struct FieldCodec<SoundName> {
  static void Read(SoundName& out, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace Platform
