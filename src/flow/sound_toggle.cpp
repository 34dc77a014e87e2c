/*
 * Passes clicks to GameSound and picks the icon from its current state.
 */
#include "flow/sound_toggle.h"

#include "flow/game_sound.h"

void SoundToggle::Toggle() { GameSound::Toggle(); }

void SoundToggle::ShowState() {
  if (!icon) return;
  const std::string& shown = GameSound::On() ? onImage : offImage;
  if (icon->image != shown) icon->image = shown;
}
