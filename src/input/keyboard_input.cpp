/*
 * Turns the two axes into a steering vector by way of their angle and reads the action key's
 * press.
 */
#include "input/keyboard_input.h"

#include <cmath>

#include "engine/input/input.h"
#include "foundation/math.h"

using Utility::Math::MathExtensions::clamp;

namespace {
// Signed angle from +x to (h, v); 0 for no input, and -180 rather than 180 straight left.
float SignedAngleFromRight(float h, float v) {
  const float length = std::sqrt(h * h + v * v);
  // The clamp keeps a rounded ratio inside acos's domain.
  const float unsignedAngle = length < 1e-15f ? 0 : std::acos(clamp(h / length, -1, 1)) * 57.29578f;
  return v > 0 ? unsignedAngle : -unsignedAngle;
}
}  // namespace

void KeyboardInput::OnFrame() {
  const float h = clamp(Platform::Input::Axis("Horizontal"), -1, 1);
  const float v = clamp(Platform::Input::Axis("Vertical"), -1, 1);
  angle = SignedAngleFromRight(h, v);
  const float radians = angle * 0.017453292f;
  // The cosine and sine carry the signs, hence abs. Both axes at 1 give 45 degrees and about
  // (0.71, 0.71).
  _dx = std::abs(h) * std::cos(radians);
  _dy = std::abs(v) * std::sin(radians);
  _action = Platform::Input::KeyPressed(actionKey);
}
