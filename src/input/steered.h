#pragma once
// A character steered by an input source, as those who hand it another source see it (the register stops the
// cook at a lost level).
#include "engine/core/component.h"

class InputManager;

class Steered : public Platform::Component {
 public:
  // Steers by source from now on.
  virtual void SteerWith(InputManager& source) = 0;
};
