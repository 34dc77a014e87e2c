#include "flow/sound_toggle.h"

#include "flow/game_sound.h"

void SoundToggle::Toggle() { GameSound::Toggle(); }

void SoundToggle::ShowState() {
  if (icon) icon->image = GameSound::On() ? onImage : offImage;
}
