/*
 * Builds the view and projection matrices of a camera and the geometry derived from them: pixel
 * positions, frustum corners and cube face views. Views look along +z in a left-handed space and
 * the projections give depths from -1 to 1, so the matrices can be multiplied together as
 * projection times view. Out-of-range camera settings are clamped where they are used, and the
 * camera itself is not changed.
 */
#include "platform/backends/camera_math.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render.h"

namespace Platform {

glm::mat4 ViewMatrix(Vector3 position, Quaternion rotation) {
  // The view is the inverse of the camera's own pose. Normalizing first keeps a drifted quaternion
  // from distorting the picture.
  return glm::inverse(glm::translate(glm::mat4(1), position) * glm::mat4_cast(glm::normalize(rotation)));
}

glm::mat4 ProjectionMatrix(const Camera& camera, float aspect) {
  const float nearClip = std::max(camera.nearClip, 1e-4f);
  // Keeps far beyond near, since equal planes would divide by zero: near 1 and far 0.5 give far
  // 1.001.
  const float farClip = std::max(camera.farClip, nearClip * 1.001f);
  if (camera.orthographic) {
    // The orthographic size is half the picture's height.
    const float h = camera.orthographicSize;
    return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearClip, farClip);
  }
  return glm::perspectiveLH_NO(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)), aspect, nearClip, farClip);
}

std::optional<Vector2> ProjectToPixels(const glm::mat4& viewProjection, Vector2 pictureSize, Vector3 world) {
  const glm::vec4 clip = viewProjection * glm::vec4(world, 1);
  // In perspective w is the depth before the eye, so points at or behind it have no pixel. In an
  // orthographic view w is 1 and every point passes.
  if (clip.w <= 1e-6f) return std::nullopt;
  const Vector3 ndc = Vector3(clip) / clip.w;
  // Rows count from the top, so y is flipped: the centre of an 800 by 600 picture is (400, 300).
  // Points outside the picture get pixels outside it.
  return Vector2((ndc.x * 0.5f + 0.5f) * pictureSize.x, (0.5f - ndc.y * 0.5f) * pictureSize.y);
}

FrustumCorners FrustumSlice(const Camera& camera, Vector3 position, Quaternion rotation, float aspect, float from,
                            float to) {
  // The rotation is used as given here, so it must have unit length.
  const Vector3 right = rotation * Vector3(1, 0, 0);
  const Vector3 up = rotation * Vector3(0, 1, 0);
  const Vector3 forward = rotation * Vector3(0, 0, 1);
  // Half the height per unit of distance: at 90 degrees the slope is 1, so at distance 10 with
  // aspect 2 the half height is 10 and the half width 20.
  const float slope = std::tan(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)) / 2);
  FrustumCorners out{};
  int i = 0;
  for (float distance : {from, to}) {
    const float h = camera.orthographic ? camera.orthographicSize : distance * slope;
    const float w = h * aspect;
    // Corner order is bottom left, bottom right, top left, top right, first at from and then at
    // to.
    for (float sy : {-1.0f, 1.0f})
      for (float sx : {-1.0f, 1.0f})
        out.corners[i++] = position + forward * distance + right * (sx * w) + up * (sy * h);
  }
  return out;
}

glm::mat4 CubeFaceView(int face, Vector3 position) {
  // For each face: the picture's right and up and the face's direction, as a cube texture lookup maps them.
  struct Basis {
    Vector3 right, up, forward;
  };
  static const Basis faces[6] = {
      {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
  };
  // The face indexes the table directly and must be 0 to 5.
  const Basis& b = faces[face];
  glm::mat4 view(1);
  // glm stores columns first, so this writes right, up and forward as rows, which inverts the
  // rotation. Each basis is mirrored, so triangle winding comes out opposite to that of
  // ViewMatrix.
  for (int c = 0; c < 3; ++c) {
    view[c][0] = b.right[c];
    view[c][1] = b.up[c];
    view[c][2] = b.forward[c];
  }
  view[3] = glm::vec4(-glm::dot(b.right, position), -glm::dot(b.up, position), -glm::dot(b.forward, position), 1);
  return view;
}

}  // namespace Platform
