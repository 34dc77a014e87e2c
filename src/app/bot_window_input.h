#pragma once
// The input of a window where the bot plays: the game reads the bot's finger, and the window only for the
// player's pause. Losing focus, being minimised or Escape pause the bot's game as they pause a player's; while
// it is paused the game reads the window as it is (the player's resuming tap or Escape) and the bot's finger
// is left alone, so that what the bot queued goes on where it stopped once the game does. The player keeps the
// sound switch: its key, and a press that begins on an on-screen control, reach the game too.
#include "engine/input/input.h"

namespace Platform {
class Engine;
}

class BotWindowInput : public Platform::InputBackend {
 public:
  BotWindowInput(Platform::InputBackend& window, Platform::ScriptedInput& finger, const Platform::Engine& engine)
      : window_(window), finger_(finger), engine_(engine) {}

  void Poll(Platform::InputFrame& frame) override;

 private:
  // Whether a point of the window (pixels, y up) is on one of the game's on-screen controls.
  bool OnControl(Platform::Vector2 point) const;

  Platform::InputBackend& window_;
  Platform::ScriptedInput& finger_;
  const Platform::Engine& engine_;
  // Each source's own state, carried from its last frame.
  Platform::InputFrame windowFrame_;
  Platform::InputFrame fingerFrame_;
  // A press of the window's pointer that began on a control, followed until it is released.
  bool controlPress_ = false;
};
