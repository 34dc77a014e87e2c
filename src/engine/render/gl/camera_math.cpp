/*
 * Turns a camera's settings and pose, or one face of a cube, into left-handed matrices with OpenGL
 * depth, and answers where things lie relative to such a view. CameraView and CubeView each
 * multiply a projection by a world-to-view matrix, and the product is what ProjectToPixels and the
 * ViewVolume constructor take apart again. FrustumSlice works from the camera's settings instead,
 * so its field-of-view clamp has to match the one in ProjectionMatrix. The functions keep no state
 * between calls.
 */
#include "engine/render/gl/camera_math.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_node.h"
#include "engine/render/render.h"

namespace Platform {

glm::mat4 ViewMatrix(Vector3 position, Quaternion rotation) {
  // An unnormalized quaternion would put scale into the matrix, hence the normalize before
  // inverting.
  return glm::inverse(glm::translate(glm::mat4(1), position) * glm::mat4_cast(glm::normalize(rotation)));
}

glm::mat4 ProjectionMatrix(const Camera& camera, float aspect) {
  const float nearClip = std::max(camera.nearClip, 1e-4f);
  // Keeps the far plane strictly beyond the near one, since both projections divide by their
  // difference.
  const float farClip = std::max(camera.farClip, nearClip * 1.001f);
  if (camera.orthographic) {
    const float h = camera.orthographicSize;
    return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearClip, farClip);
  }
  return glm::perspectiveLH_NO(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)), aspect, nearClip, farClip);
}

std::optional<Vector2> ProjectToPixels(const glm::mat4& viewProjection, Vector2 pictureSize, Vector3 world) {
  const glm::vec4 clip = viewProjection * glm::vec4(world, 1);
  // In a perspective view w is the depth along the sight, so this also avoids dividing by zero or
  // flipping points behind the eye.
  if (clip.w <= 1e-6f) return std::nullopt;
  const Vector3 ndc = Vector3(clip) / clip.w;
  return Vector2((ndc.x * 0.5f + 0.5f) * pictureSize.x, (0.5f - ndc.y * 0.5f) * pictureSize.y);
}

FrustumCorners FrustumSlice(const Camera& camera, Vector3 position, Quaternion rotation, float aspect, float from,
                            float to, float floorHeight) {
  const Vector3 right = rotation * Vector3(1, 0, 0);
  const Vector3 up = rotation * Vector3(0, 1, 0);
  const Vector3 forward = rotation * Vector3(0, 0, 1);
  const float slope = std::tan(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)) / 2);
  FrustumCorners out{};
  for (int corner = 0; corner < 4; ++corner) {
    // Bit 0 of the index picks right over left, bit 1 top over bottom. With a 90 degree view and
    // aspect 2, slope is 1 and corner 0 looks along forward - 2 * right - up.
    const float sx = corner & 1 ? 1.0f : -1.0f, sy = corner & 2 ? 1.0f : -1.0f;
    // The corner's line of sight per unit of distance along forward, and its offset for an orthographic view.
    const Vector3 perUnit = camera.orthographic ? forward : forward + (right * (sx * aspect) + up * sy) * slope;
    const Vector3 offset =
        camera.orthographic ? (right * (sx * aspect) + up * sy) * camera.orthographicSize : Vector3(0);
    const Vector3 start = position + offset;
    float far = to;
    // Only a descending line that starts above the floor can meet it: from height 10, falling 0.5
    // per unit, it stops at 20.
    if (perUnit.y < -1e-6f && start.y > floorHeight) far = std::min(far, (floorHeight - start.y) / perUnit.y);
    // If the floor comes before the near distance, the far corner collapses onto the near one
    // rather than passing behind it.
    far = std::max(far, from);
    out.corners[corner] = start + perUnit * from;
    out.corners[corner + 4] = start + perUnit * far;
  }
  return out;
}

ViewVolume::ViewVolume(const glm::mat4& viewProjection) : count_(6), everything_(false) {
  // Each plane is the fourth row of the matrix plus or minus one of the others (clip -w <= x, y, z <= w).
  const glm::mat4 rows = glm::transpose(viewProjection);
  for (int axis = 0; axis < 3; ++axis) {
    planes_[axis * 2] = rows[3] + rows[axis];
    planes_[axis * 2 + 1] = rows[3] - rows[axis];
  }
  // Scaling normal and offset together makes plane distances world units, which MayShow compares
  // with a radius.
  for (size_t i = 0; i < count_; ++i) planes_[i] /= glm::length(Vector3(planes_[i]));
}

ViewVolume ViewVolume::FromPlanes(std::span<const glm::vec4> planes) {
  ViewVolume volume;
  volume.everything_ = false;
  volume.count_ = std::min(planes.size(), kMaxPlanes);
  std::copy_n(planes.begin(), volume.count_, volume.planes_);
  return volume;
}

// Tests one plane at a time, so a sphere just outside an edge or corner may still pass. At
// distance -3 from a plane, radius 2 is rejected and radius 3 kept.
bool ViewVolume::MayShow(Vector3 centre, float radius) const {
  if (everything_) return true;
  for (size_t i = 0; i < count_; ++i)
    if (glm::dot(Vector3(planes_[i]), centre) + planes_[i].w < -radius) return false;
  return true;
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
  // The index is not checked: face must be 0 to 5.
  const Basis& b = faces[face];
  glm::mat4 view(1);
  for (int c = 0; c < 3; ++c) {
    // glm indexes columns first, so the basis vectors become the rows of the view matrix.
    view[c][0] = b.right[c];
    view[c][1] = b.up[c];
    view[c][2] = b.forward[c];
  }
  view[3] = glm::vec4(-glm::dot(b.right, position), -glm::dot(b.up, position), -glm::dot(b.forward, position), 1);
  return view;
}

View CameraView(const Camera& camera, float aspect) {
  const Vector3 position = camera.Node().Position();
  const Quaternion rotation = camera.Node().Rotation();
  return {ProjectionMatrix(camera, aspect) * ViewMatrix(position, rotation),
          position,
          rotation * Vector3(1, 0, 0),
          rotation * Vector3(0, 1, 0),
          false,
          !camera.orthographic};
}

View CubeView(const Camera& camera, Vector3 position, int face) {
  const float nearClip = std::max(camera.nearClip, 1e-3f);
  const glm::mat4 view = CubeFaceView(face, position);
  const glm::mat4 projection =
      glm::perspectiveLH_NO(glm::radians(90.0f), 1.0f, nearClip, std::max(camera.farClip, nearClip * 1.001f));
  const glm::mat3 basis(view);
  // Transposing turns those rows back into columns, giving the world-space right and up. All six
  // bases have determinant -1, so cube views come out mirrored.
  return {projection * view, position, glm::transpose(basis)[0], glm::transpose(basis)[1], glm::determinant(basis) < 0};
}

}  // namespace Platform
