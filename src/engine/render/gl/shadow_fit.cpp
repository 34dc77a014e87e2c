#include "engine/render/gl/shadow_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Platform {
namespace {

constexpr int kCorners = 8;

struct SunSpace {
  std::array<Vector3, kCorners> corners;  // the slice's corners in the sun's view
  Vector3 low{0};                         // their bounds
  Vector3 high{0};
};

SunSpace InSunSpace(const glm::mat4& rotation, const FrustumCorners& slice) {
  SunSpace s;
  for (int i = 0; i < kCorners; ++i)
    s.corners[static_cast<size_t>(i)] = Vector3(rotation * glm::vec4(slice.corners[i], 1));
  s.low = s.high = s.corners[0];
  for (const Vector3& c : s.corners) {
    s.low = glm::min(s.low, c);
    s.high = glm::max(s.high, c);
  }
  return s;
}

float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The convex outline of the points, counter-clockwise; returns how many of out it filled.
size_t Outline(std::array<Vector2, kCorners> points, std::array<Vector2, 2 * kCorners>& out) {
  std::sort(points.begin(), points.end(), [](Vector2 a, Vector2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  size_t k = 0;
  for (const Vector2& p : points) {
    while (k >= 2 && Cross(out[k - 2], out[k - 1], p) <= 0) --k;
    out[k++] = p;
  }
  const size_t lower = k + 1;
  for (int i = kCorners - 2; i >= 0; --i) {
    const Vector2 p = points[static_cast<size_t>(i)];
    while (k >= lower && Cross(out[k - 2], out[k - 1], p) <= 0) --k;
    out[k++] = p;
  }
  return k - 1;  // the last point is the first again
}

}  // namespace

glm::mat4 SunRotation(Vector3 toSun) {
  const Vector3 sun = glm::normalize(toSun);
  const Vector3 up = std::abs(sun.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  return glm::lookAtLH(Vector3(0), -sun, up);
}

ViewVolume ShadowCasterVolume(Vector3 toSun, const FrustumCorners& slice, float reach, float margin) {
  const glm::mat4 rotation = SunRotation(toSun);
  const SunSpace s = InSunSpace(rotation, slice);
  std::array<Vector2, kCorners> across;
  for (size_t i = 0; i < across.size(); ++i) across[i] = Vector2(s.corners[i]);
  std::array<Vector2, 2 * kCorners> outline;
  const size_t sides = Outline(across, outline);

  // Planes in the sun's view, inner side positive, then turned back into the world.
  std::array<glm::vec4, ViewVolume::kMaxPlanes> planes;
  size_t count = 0;
  // Nearer the sun than the slice reaches (a point lit through reach of open air casts nothing), and no
  // further from it than the slice's far end.
  planes[count++] = glm::vec4(0, 0, 1, -(s.low.z - reach) + margin);
  planes[count++] = glm::vec4(0, 0, -1, s.high.z + margin);
  for (size_t i = 0; i < sides && count < planes.size(); ++i) {
    const Vector2 a = outline[i], b = outline[(i + 1) % sides];
    const Vector2 edge = b - a;
    const float length = glm::length(edge);
    if (length < 1e-6f) continue;
    // Left of a counter-clockwise edge is inside.
    const Vector2 inward = Vector2(-edge.y, edge.x) / length;
    planes[count++] = glm::vec4(inward, 0, -glm::dot(inward, a) + margin);
  }
  // A slice seen edge-on has no area across the light: only its depth bounds are kept, which is larger.
  if (sides < 3) count = 2;
  const glm::mat4 back = glm::transpose(rotation);
  for (size_t i = 0; i < count; ++i) planes[i] = back * planes[i];
  return ViewVolume::FromPlanes(std::span(planes.data(), count));
}

ShadowBox FitShadowBox(Vector3 toSun, const FrustumCorners& slice, float reach, int size) {
  const glm::mat4 rotation = SunRotation(toSun);
  const SunSpace s = InSunSpace(rotation, slice);
  // Half sides on whole units, with room for the move onto the texel grid below.
  const float halfX = std::ceil((s.high.x - s.low.x) / 2 + 0.05f);
  const float halfY = std::ceil((s.high.y - s.low.y) / 2 + 0.05f);
  const float texelX = 2 * halfX / static_cast<float>(size), texelY = 2 * halfY / static_cast<float>(size);
  const float centreX = std::round((s.low.x + s.high.x) / 2 / texelX) * texelX;
  const float centreY = std::round((s.low.y + s.high.y) / 2 / texelY) * texelY;
  // A little past the far end, so that the slice's farthest points are not clipped at the map's edge.
  const float farPad = 0.05f * (s.high.z - s.low.z) + 0.1f;
  const glm::mat4 projection = glm::orthoLH_NO(centreX - halfX, centreX + halfX, centreY - halfY, centreY + halfY,
                                               s.low.z - reach, s.high.z + farPad);
  return {projection * rotation, std::max(texelX, texelY)};
}

}  // namespace Platform
