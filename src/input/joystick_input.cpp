/*
 * Turns the tracked drag into a steering vector each frame and reports the finger's lift; the
 * overlay calls Axes too, so knob and steering read a drag alike.
 */
#include "input/joystick_input.h"

#include <glm/geometric.hpp>

#include "foundation/math.h"
#include "input/mobile_input.h"

using Platform::Vector2;
using Utility::Math::MathExtensions::clamp;

Vector2 JoystickInput::Axes(Vector2 drag, Vector2 screen) const {
  return {clamp(sensitivity * drag.x / screen.x, -1, 1), clamp(sensitivity * drag.y / screen.y, -1, 1)};
}

void JoystickInput::OnFrame() {
  const Vector2 v = Axes(MobileInput::displacement(), MobileInput::screenSize());
  const float length = glm::length(v);
  // At sensitivity 1, a drag of half the screen width gives v = (0.5, 0), length 0.5 and steering
  // 0.25.
  const Vector2 steering = length > kDeadZone ? v * length : Vector2(0, 0);
  _dx = steering.x;
  _dy = steering.y;
  _action = MobileInput::touchUp();
}
