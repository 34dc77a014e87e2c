#include "app/bot_window_input.h"

#include "engine/core/engine.h"

void BotWindowInput::Poll(Platform::InputFrame& frame) {
  // Read every frame, so that the window's events never pile up and a close request is seen.
  window_.Poll(windowFrame_);
  if (engine_.Paused()) {
    frame = windowFrame_;
    return;
  }
  finger_.Poll(fingerFrame_);
  frame = fingerFrame_;
  frame.focusLost = windowFrame_.focusLost;
  frame.focusGained = windowFrame_.focusGained;
  frame.minimised = windowFrame_.minimised;
  if (windowFrame_.keysPressed.contains("escape")) frame.keysPressed.insert("escape");
}
