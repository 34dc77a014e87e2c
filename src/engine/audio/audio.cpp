/*
 * Passes sound requests to the current session, dropping them when there is none, and checks sound
 * names as they are read from content.
 */
#include "engine/audio/audio.h"

#include "engine/audio/audio_session.h"

namespace Platform {
namespace Audio {
void Play(std::string_view effect) {
  if (AudioSession* s = Current()) s->Play(effect);
}
void PlayMusic(std::string_view tune) {
  if (AudioSession* s = Current()) s->PlayMusic(tune);
}
}  // namespace Audio

void FieldCodec<SoundName>::Read(SoundName& out, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_string()) throw FieldError("expected the name of a sound");
  const std::string name = j.get<std::string>();
  // An empty name is accepted without looking for a recipe.
  if (!name.empty() && !ctx.content().AssetJson("sounds", name))
    throw FieldError("no sound named \"" + name + "\" (sounds/" + name + ".json)");
  out.name = name;
}

}  // namespace Platform
