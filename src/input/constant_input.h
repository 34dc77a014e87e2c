#pragma once
#include "input/input_manager.h"

// A fixed push, set in the scene; never acts.
class ConstantInput : public InputManager {
 public:
  PLATFORM_COMPONENT_NAME("ConstantInput")
  // Editor range -1..1.
  float horizontalSpeed = 0;
  // Editor range -1..1.
  float verticalSpeed = 0;

  float dx() const override { return horizontalSpeed; }
  float dy() const override { return verticalSpeed; }
  bool action() const override { return false; }
};
