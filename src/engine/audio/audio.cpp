#include "engine/audio/audio.h"

#include "engine/audio/audio_session.h"

namespace Platform {
namespace {

struct AudioState {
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
void Play(std::string_view effect) {
  if (AudioSession* s = State().session) s->Play(effect);
}
void PlayMusic(std::string_view tune) {
  if (AudioSession* s = State().session) s->PlayMusic(tune);
}
void SetMusicOn(bool on) { State().musicOn = on; }
bool MusicOn() { return State().musicOn; }
void SetMuted(bool muted) { State().muted = muted; }
bool Muted() { return State().muted; }
void Use(AudioSession* session) { State().session = session; }
AudioSession* Current() { return State().session; }
}  // namespace Audio

void FieldCodec<SoundName>::Read(SoundName& out, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_string()) throw FieldError("expected the name of a sound");
  const std::string name = j.get<std::string>();
  if (!name.empty() && !ctx.content().AssetJson("sounds", name))
    throw FieldError("no sound named \"" + name + "\" (sounds/" + name + ".json)");
  out.name = name;
}

}  // namespace Platform
