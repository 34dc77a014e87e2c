#pragma once
#include "engine/core/math_types.h"
#include "input/computed_input.h"

// Steers from the finger's drag on the touch tracker: each axis is the drag over that screen dimension times
// sensitivity, clamped into -1..1, then the vector is scaled by its own length (a quadratic response, so small
// drags give fine control). A diagonal that saturates both axes therefore reaches length 2. The action is the
// frame the finger lifts.
class JoystickInput : public ComputedInput {
 public:
  PLATFORM_COMPONENT_NAME("JoystickInput")
  // Vectors no longer than this steer nowhere.
  static constexpr float kDeadZone = 0.00001f;

  // Editor range 1..100; at 4 a drag of a quarter of the screen saturates.
  float sensitivity = 1;

  // The drag as this source reads it before its response: each axis over its screen dimension times
  // sensitivity, clamped into -1..1.
  Platform::Vector2 Axes(Platform::Vector2 drag, Platform::Vector2 screen) const;

 protected:
  void OnFrame() override;
};
