/*
 * Keeps the current session and the sound switches in one place for the whole process.
 */
#include "engine/audio/audio_output.h"

namespace Platform {
namespace {

struct AudioState {
  // Not owned; a session that is still current clears this pointer in its own destructor.
  AudioSession* session = nullptr;
  bool muted = false;
  bool musicOn = true;
};
AudioState& State() {
  static AudioState state;
  return state;
}

}  // namespace

namespace Audio {
void SetMusicOn(bool on) { State().musicOn = on; }
bool MusicOn() { return State().musicOn; }
void SetMuted(bool muted) { State().muted = muted; }
bool Muted() { return State().muted; }
void Use(AudioSession* session) { State().session = session; }
AudioSession* Current() { return State().session; }
}  // namespace Audio

}  // namespace Platform
