#pragma once
#include <string>

#include "input/input_manager.h"

// Steers from the "Horizontal" and "Vertical" axes; a diagonal is no faster than a straight line. The action
// is the frame in which actionKey goes down.
class KeyboardInput : public InputManager {
 public:
  PLATFORM_COMPONENT_NAME("KeyboardInput")
  // Key name as the platform input knows it ("space", "e", ...).
  std::string actionKey = "space";
  // Degrees counter-clockwise from +x to the axis input, in -180..180; written every frame.
  float angle = 0;

  float dx() const override { return _dx; }
  float dy() const override { return _dy; }
  bool action() const override { return _action; }

 protected:
  void OnFrame() override;

 private:
  float _dx = 0;
  float _dy = 0;
  bool _action = false;
};
