#pragma once
#include "input/input_manager.h"

// A source whose steering and action its own per-frame step computes; it reports the last values (0, 0 and
// false before its first frame).
class ComputedInput : public InputManager {
 public:
  float dx() const override { return _dx; }
  float dy() const override { return _dy; }
  bool action() const override { return _action; }

 protected:
  float _dx = 0;
  float _dy = 0;
  bool _action = false;
};
