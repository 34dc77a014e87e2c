#pragma once
// The value types every layer shares: single-precision vectors, rotations and colours.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
// Unit quaternion; glm stores it as (w, x, y, z) but exposes x, y, z, w members.
using Quaternion = glm::quat;
// Colour channels r, g, b, a, nominally 0..1 and never clamped.
using Color = glm::vec4;

}  // namespace Platform
