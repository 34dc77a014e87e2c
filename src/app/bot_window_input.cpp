/*
 * Merges two input sources, each polled into a frame of its own so neither disturbs the other's
 * held state. While the engine is paused the window's frame is passed on whole; otherwise the
 * finger's frame is the base and selected window events are laid over it.
 */
#include "app/bot_window_input.h"

#include "engine/core/engine.h"
#include "engine/render/ui_button.h"
#include "flow/game_sound.h"

bool BotWindowInput::OnControl(Platform::Vector2 point) const {
  for (const Platform::UiButton* button : engine_.FindComponents<Platform::UiButton>())
    if (button->Node().ActiveInTree() && button->Contains(point)) return true;
  return false;
}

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
  if (const GameSound* sound = GameSound::main.get(); sound && windowFrame_.keysPressed.contains(sound->toggleKey))
    frame.keysPressed.insert(sound->toggleKey);
  // Tested only on the frame of the press, so a drag that slides onto a control later stays out.
  if (windowFrame_.pointerPressed[0] && OnControl(windowFrame_.pointerPosition)) controlPress_ = true;
  if (controlPress_) {
    frame.pointerHeld[0] = windowFrame_.pointerHeld[0];
    frame.pointerPressed[0] = windowFrame_.pointerPressed[0];
    frame.pointerReleased[0] = windowFrame_.pointerReleased[0];
    frame.pointerPosition = windowFrame_.pointerPosition;
    // Cleared after the copy above, so the release still reaches the control before the finger's
    // pointer returns.
    controlPress_ = windowFrame_.pointerHeld[0] && !windowFrame_.pointerReleased[0];
  }
}
