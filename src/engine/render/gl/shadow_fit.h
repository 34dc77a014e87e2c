#pragma once
// The sun's view of the shadowed slice of a camera's view: what can cast a shadow into the slice, and the box of
// the shadow map that holds it.
#include "engine/core/math_types.h"
#include "engine/render/gl/camera_math.h"

namespace Platform {

// World to the sun's view, turned only: +z is the way the light travels, +y as near the world's up as can be.
glm::mat4 SunRotation(Vector3 toSun);

// Everything whose shadow can fall into the slice: the slice as the sun sees it (its outline across the light),
// extruded up to reach towards the sun, and grown by margin on every side (the map's soft lookups reach a few
// texels past a point). What lies beyond the slice, seen from the sun, shadows nothing in it.
ViewVolume ShadowCasterVolume(Vector3 toSun, const FrustumCorners& slice, float reach, float margin);

struct ShadowBox {
  glm::mat4 viewProjection{1};
  // Width of one texel in world units, along the map's wider side.
  float texelSize = 0;
};
// The shadow map's box for a map of size x size texels: across the light it holds the slice's outline and no
// more, on whole units so its texel size holds while the camera moves, and moves by whole texels so they stay
// put on the world (edges do not crawl); along the light it reaches from reach before the slice to its far end.
ShadowBox FitShadowBox(Vector3 toSun, const FrustumCorners& slice, float reach, int size);

}  // namespace Platform
