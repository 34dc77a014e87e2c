#pragma once
#include "engine/core/component.h"

// Empty marker components: level designers tag objects with them; they carry no data and do nothing.
class Glissando : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Glissando")
};

class Initial : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Initial")
};
