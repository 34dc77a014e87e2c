#pragma once
#include "input/input_manager.h"

// Steers nobody: a character given this source stands still and never acts.
class DisabledInput : public InputManager {
 public:
  PLATFORM_COMPONENT_NAME("DisabledInput")
  float dx() const override { return 0; }
  float dy() const override { return 0; }
  bool action() const override { return false; }
};
