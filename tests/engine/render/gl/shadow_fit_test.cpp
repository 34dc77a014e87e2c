// The sun's view of the shadowed slice: which things can cast into it, and the shadow map's box about it.
#include "engine/render/gl/shadow_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Platform::FrustumCorners;
using Platform::Vector3;

namespace {

// The sun high in the south-west, shining north-east and down.
const Vector3 kToSun = glm::normalize(Vector3(-0.45f, 0.8f, -0.4f));
constexpr float kReach = 30;

// A camera's slice as the game's views make one: a small near rectangle high up, a wide far one on the floor,
// offset by shift.
FrustumCorners Slice(Vector3 shift = Vector3(0)) {
  FrustumCorners s{};
  const Vector3 nearCentre(0, 10, -8), farCentre(0, 0, 8);
  for (int c = 0; c < 4; ++c) {
    const float sx = c & 1 ? 1.0f : -1.0f, sy = c & 2 ? 1.0f : -1.0f;
    s.corners[c] = nearCentre + Vector3(sx * 0.3f, sy * 0.4f, 0) + shift;
    s.corners[c + 4] = farCentre + Vector3(sx * 9, 0, sy * 8) + shift;
  }
  return s;
}

TEST(ShadowFitTest, CastersAreWhatLiesInTheSliceOrBetweenItAndTheSunWithinReach) {
  const FrustumCorners slice = Slice();
  const Platform::ViewVolume casters = Platform::ShadowCasterVolume(kToSun, slice, kReach, 0.1f);
  const Vector3 onFloor(2, 0.5f, 5);
  // A sideways direction across the light, along the floor.
  const Vector3 across = glm::normalize(glm::cross(kToSun, Vector3(0, 1, 0)));
  struct Case {
    const char* what;
    Vector3 centre;
    bool casts;
  } cases[] = {
      {"a pizza on the floor in view", onFloor, true},
      {"a lamp high above it towards the sun", onFloor + kToSun * 12.0f, true},
      {"a roof beyond the reach towards the sun", onFloor + kToSun * (kReach + 15), false},
      {"a beam high behind the camera whose shadow falls into view", Vector3(0, 0, 1) + kToSun * 25.0f, true},
      {"a counter far off to the side", onFloor + across * 40.0f, false},
      {"a crate below the far end of the slice, seen from the sun", Vector3(0, 0, 8) - kToSun * 12.0f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(casters.MayShow(c.centre, 0.5f), c.casts) << c.what;

  // Just outside the outline (past its corner furthest across the light), only a margin keeps a thing.
  Vector3 outermost = slice.corners[0];
  for (const Vector3& c : slice.corners)
    if (glm::dot(c, across) > glm::dot(outermost, across)) outermost = c;
  const Vector3 outside = outermost + across * 0.3f;
  EXPECT_FALSE(Platform::ShadowCasterVolume(kToSun, slice, kReach, 0).MayShow(outside, 0.05f));
  EXPECT_TRUE(Platform::ShadowCasterVolume(kToSun, slice, kReach, 0.4f).MayShow(outside, 0.05f));
}

TEST(ShadowFitTest, TheBoxHoldsTheSliceTightlyWithSteadyTexelsThatStayPutOnTheWorld) {
  constexpr int kSize = 1024;
  const Platform::ShadowBox box = Platform::FitShadowBox(kToSun, Slice(), kReach, kSize);
  for (const Vector3& corner : Slice().corners) {
    const glm::vec4 clip = box.viewProjection * glm::vec4(corner, 1);
    for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::abs(clip[axis]), 1.0f) << "axis " << axis;
  }
  // Tighter than a box about the slice's bounding sphere.
  Vector3 centre(0);
  for (const Vector3& corner : Slice().corners) centre += corner / 8.0f;
  float radius = 0;
  for (const Vector3& corner : Slice().corners) radius = std::max(radius, glm::length(corner - centre));
  EXPECT_LT(box.texelSize * kSize, 0.75f * 2 * radius);
  // Where a thing casts from reach before the slice, it is in the map.
  const glm::vec4 lamp = box.viewProjection * glm::vec4(Vector3(0, 0, 5) + kToSun * (kReach - 1), 1);
  EXPECT_GE(lamp.z, -1.0f);

  // The camera moves: texels keep their size and their place on the world.
  const Vector3 fixedPoint(1.234f, 0, 3.21f);
  auto texelOf = [&](const Platform::ShadowBox& b) {
    const glm::vec4 clip = b.viewProjection * glm::vec4(fixedPoint, 1);
    return glm::vec2(clip.x, clip.y) * 0.5f * static_cast<float>(kSize);
  };
  const glm::vec2 before = texelOf(box);
  for (const Vector3 shift : {Vector3(0.37f, 0, 0), Vector3(-3.1f, 0, 2.45f), Vector3(11.3f, 0, -7.9f)}) {
    const Platform::ShadowBox moved = Platform::FitShadowBox(kToSun, Slice(shift), kReach, kSize);
    EXPECT_FLOAT_EQ(moved.texelSize, box.texelSize);
    const glm::vec2 after = texelOf(moved);
    for (int axis = 0; axis < 2; ++axis) {
      const float offset = after[axis] - before[axis];
      EXPECT_NEAR(offset, std::round(offset), 0.02f) << "moved by whole texels only, axis " << axis;
    }
  }
}

}  // namespace
