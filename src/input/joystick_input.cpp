#include "input/joystick_input.h"

#include <glm/geometric.hpp>

#include "foundation/math.h"
#include "input/mobile_input.h"

using Platform::Vector2;
using Utility::Math::MathExtensions::clamp;

void JoystickInput::OnFrame() {
  const Vector2 drag = MobileInput::displacement();
  const Vector2 screen = MobileInput::screenSize();
  const Vector2 v(clamp(sensitivity * drag.x / screen.x, -1, 1), clamp(sensitivity * drag.y / screen.y, -1, 1));
  const float length = glm::length(v);
  const Vector2 steering = length > 0.00001f ? v * length : Vector2(0, 0);
  _dx = steering.x;
  _dy = steering.y;
  _action = MobileInput::touchUp();
}
