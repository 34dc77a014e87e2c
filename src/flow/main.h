#pragma once
#include "engine/core/component.h"

// Puts the persistent start-up object in place once, when the application starts.
class Main : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Main")
  // Spawns one copy of the "Main" template and keeps it across every scene load.
  static void Load();
};
