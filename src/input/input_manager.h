#pragma once
#include "engine/core/component.h"

// What steers a character: a planar steering vector and a one-frame action pulse. dx runs along world x
// (screen right on the joystick), dy along world z (screen up). Consumers apply their own gain.
class InputManager : public Platform::Component {
 public:
  virtual float dx() const = 0;
  virtual float dy() const = 0;
  // True in the frame in which the source's action happens.
  virtual bool action() const = 0;
};
