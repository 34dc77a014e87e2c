#pragma once
// The game's sound settings for the whole run, on the start-up object: the background tune, and the one sound
// on/off switch, kept in the store under its own key. The 'm' key flips the switch in any scene.
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

class GameSound : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("GameSound")

  // The sound settings of the run: the copy created last.
  static Platform::Ref<GameSound> main;

  // The looping tune to play; none when empty.
  Platform::SoundName music;
  // Store key of the switch: 1 sound on (also when missing), 0 off.
  std::string storeKey = "Sound";
  // Key name that flips the switch.
  std::string toggleKey = "m";

  // Whether sound is on.
  static bool On();
  // Switches sound off or on and stores the choice (without a GameSound, only for this run).
  static void Toggle();

 protected:
  void OnCreated() override;
  void OnFrame() override;
};
