/*
 * Builds, blends and measures rotations on top of glm, and does the matching arithmetic for plain
 * angles in degrees. Directions too short to normalise are caught first and give the identity. The
 * stepping functions measure the remaining angle and then blend or add part of it, relying on the
 * clamp of the blend factor for their limits.
 */
#include "engine/core/rotation.h"

#include <algorithm>
#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>

namespace Platform {
namespace {

constexpr Vector3 kRight{1, 0, 0};
constexpr Vector3 kUp{0, 1, 0};
constexpr Vector3 kForward{0, 0, 1};

// Below this squared length a direction counts as zero.
constexpr float kTinySquaredLength = 1e-12f;

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Wraps degrees into [0, 360).
float WrapDegrees(float degrees) {
  // fmod keeps the sign of its input: -370 gives -10, which the next line lifts to 350.
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  // A tiny negative value plus 360 rounds to 360 itself.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

Quaternion FromEulerDegrees(Vector3 degrees) { return FromEulerRadians(glm::radians(degrees)); }

Quaternion FromEulerRadians(Vector3 radians) {
  return glm::angleAxis(radians.y, kUp) * glm::angleAxis(radians.x, kRight) * glm::angleAxis(radians.z, kForward);
}

Vector3 ToEulerDegrees(Quaternion q) {
  float y = 0, x = 0, z = 0;
  glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), y, x, z);
  return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

Quaternion AngleAxis(float degrees, Vector3 axis) {
  if (glm::dot(axis, axis) < kTinySquaredLength) return glm::identity<Quaternion>();
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
  if (glm::dot(forward, forward) < kTinySquaredLength) return glm::identity<Quaternion>();
  const Vector3 direction = glm::normalize(forward);
  const Vector3 right = glm::cross(up, direction);
  // With up along forward (or no up at all) every roll is as good as any other: take the shortest turn.
  if (glm::dot(right, right) < kTinySquaredLength * std::max(1.0f, glm::dot(up, up))) {
    return TurnBetween(kForward, direction);
  }
  return glm::normalize(glm::quatLookAtLH(direction, up));
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) { return glm::normalize(glm::slerp(a, b, Clamp01(t))); }

Quaternion Lerp(Quaternion a, Quaternion b, float t) {
  // q and -q are the same rotation; a negative dot product means b is the far one of the pair, and
  // blending towards it would go the long way round.
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(glm::lerp(a, b, Clamp01(t)));
}

float Angle(Quaternion a, Quaternion b) {
  // atan2 on the relative rotation stays accurate for tiny angles, where acos of the dot product does not.
  const Quaternion relative = glm::inverse(a) * b;
  // The vector part's length is the sine of half the angle and w its cosine. Dropping the sign of
  // w folds long turns: for 270 degrees w is -0.707, and the result is 90.
  const float sine = glm::length(Vector3(relative.x, relative.y, relative.z));
  return glm::degrees(2.0f * std::atan2(sine, std::fabs(relative.w)));
}

Quaternion TurnBetween(Vector3 from, Vector3 to) {
  if (glm::dot(from, from) < kTinySquaredLength || glm::dot(to, to) < kTinySquaredLength) {
    return glm::identity<Quaternion>();
  }
  return Quaternion(from, to);
}

Quaternion Inverse(Quaternion q) { return glm::inverse(q); }

Quaternion TurnTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = Angle(from, to);
  // The test for zero matters when maxDegrees is negative: the second test then fails, and the
  // division below would be by zero.
  if (angle == 0 || angle <= maxDegrees) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3. A negative limit gives a negative t, which
  // Slerp clamps to 0.
  return Slerp(from, to, maxDegrees / angle);
}

float AngleDifference(float a, float b) {
  // From 350 to 10 the raw difference is -340, which becomes 20; from 10 to 350 it is 340, which
  // becomes -20. Exactly -180 becomes 180.
  float delta = std::fmod(b - a, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  if (delta <= -180.0f) delta += 360.0f;
  return delta;
}

float StepAngleTowards(float current, float target, float maxDelta) {
  const float delta = AngleDifference(current, target);
  const float step = std::max(maxDelta, 0.0f);
  if (std::fabs(delta) <= step) return target;
  return current + std::copysign(step, delta);
}

// The result is not wrapped: blending 350 fully towards 10 gives 370.
float BlendAngle(float a, float b, float t) { return a + AngleDifference(a, b) * Clamp01(t); }

}  // namespace Platform
