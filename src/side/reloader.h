#pragma once
#include "engine/core/component.h"

// Reloads the first scene of the build once a finger has rested on the screen, without moving, for more
// than 2 seconds.
class Reloader : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Reloader")

  // Seconds the current touch has rested without moving.
  float RestTime() const { return f; }

 protected:
  void BeforeFirstFrame() override { f = 0; }
  void OnFrame() override;

 private:
  float f = 0;
};
