#pragma once
#include <string>

#include "input/computed_input.h"

// Steers from the "Horizontal" and "Vertical" axes; a diagonal is no faster than a straight line. The action
// is the frame in which actionKey goes down.
class KeyboardInput : public ComputedInput {
 public:
  PLATFORM_COMPONENT_NAME("KeyboardInput")
  // Key name as the platform input knows it ("space", "e", ...).
  std::string actionKey = "space";
  // Degrees counter-clockwise from +x to the axis input, in -180..180; written every frame.
  float angle = 0;

 protected:
  void OnFrame() override;
};
