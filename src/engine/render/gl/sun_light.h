#pragma once
// The sun as the shaders take it: where it shines from, its light and the sky and ground light in the shade.
#include "engine/core/math_types.h"

namespace Platform {

class Light;

struct SunLight {
  // Towards the sun, unit length.
  Vector3 toSun{0, 1, 0};
  // Colour times intensity.
  Vector3 color{1, 1, 1};
  Vector3 sky{0.5f, 0.5f, 0.5f};
  Vector3 ground{0.4f, 0.4f, 0.4f};
  float shadowStrength = 0;
  bool shadows = false;
};

// The light of a scene's sun; without one, a sun of the Light defaults high up behind the default view's left
// shoulder.
SunLight SunOf(const Light* light);

}  // namespace Platform
