/*
 * Turns a scene's light into plain shader values, falling back on default settings and a fixed
 * direction when there is none.
 */
#include "engine/render/gl/sun_light.h"

#include <algorithm>

#include "engine/core/scene_node.h"
#include "engine/render/render.h"

namespace Platform {

SunLight SunOf(const Light* light) {
  static const Light defaults;
  const Light& l = light ? *light : defaults;
  const Vector3 travel = light ? light->Node().Rotation() * Vector3(0, 0, 1) : Vector3(0.45f, -0.8f, 0.4f);
  // Light travels along the node's +z, so the negated direction points at the sun.
  return {glm::normalize(-travel), Vector3(l.color) * l.intensity,           Vector3(l.skyColor),
          Vector3(l.groundColor),  std::clamp(l.shadowStrength, 0.0f, 1.0f), l.shadows};
}

}  // namespace Platform
