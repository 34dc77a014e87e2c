/*
 * The audio system's mute flag is the live state of the switch; the store only carries it to the
 * next run.
 */
#include "flow/game_sound.h"

#include "engine/input/input.h"
#include "engine/store/store.h"
#include "flow/sounds.h"

Platform::Ref<GameSound> GameSound::main;

bool GameSound::On() { return !Platform::Audio::Muted(); }

void GameSound::Toggle() {
  const bool on = !On();
  if (main) Platform::CurrentStore().SetInt(main->storeKey, on ? 1 : 0);
  // Heard when switching on; switching off mutes it within a few milliseconds.
  Platform::Audio::SetMuted(!on);
  Platform::Audio::Play(Sounds::Tap);
}

void GameSound::OnCreated() {
  main = this;
  // Only a stored 0 mutes, and this comes before PlayMusic so a muted run starts its tune
  // silently.
  Platform::Audio::SetMuted(Platform::CurrentStore().GetInt(storeKey, 1) == 0);
  if (!music.name.empty()) Platform::Audio::PlayMusic(music.name);
}

void GameSound::OnFrame() {
  if (Platform::Input::KeyPressed(toggleKey)) Toggle();
}
