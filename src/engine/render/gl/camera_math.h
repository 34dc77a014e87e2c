#pragma once
// Matrices of viewpoints. Views look along their node's +z with +y up and +x to the right of the picture;
// clip space is OpenGL's (depth -1 at the near plane, +1 at the far plane).
#include <optional>
#include <span>

#include "engine/core/math_types.h"

namespace Platform {

class Camera;

// World to view for a viewpoint at position turned by rotation (scale is ignored).
glm::mat4 ViewMatrix(Vector3 position, Quaternion rotation);
// View to clip for a camera's projection on a picture of this width / height.
glm::mat4 ProjectionMatrix(const Camera& camera, float aspect);

// The pixel (x to the right, y down from the top row) where a world point shows on a picture of this size,
// or nothing when the point is behind the viewer.
std::optional<Vector2> ProjectToPixels(const glm::mat4& viewProjection, Vector2 pictureSize, Vector3 world);

// The eight corners of the part of a view between two distances along its sight (near four first); a far
// corner whose line of sight meets the floor (a level height) sooner stops there, since nothing shows beyond.
struct FrustumCorners {
  Vector3 corners[8];
};
FrustumCorners FrustumSlice(const Camera& camera, Vector3 position, Quaternion rotation, float aspect, float from,
                            float to, float floorHeight);

// What a view can show: a convex volume bounded by planes (the six of a view-projection's clip volume, or any
// others), or everything when made without any.
class ViewVolume {
 public:
  static constexpr size_t kMaxPlanes = 12;
  ViewVolume() = default;
  explicit ViewVolume(const glm::mat4& viewProjection);
  // The volume on the inner side of each plane (normal, offset): dot(normal, p) + offset >= 0. Normals are
  // unit length; planes past kMaxPlanes are left out, which only makes the volume larger.
  static ViewVolume FromPlanes(std::span<const glm::vec4> planes);
  // False only when the sphere lies wholly outside the volume.
  bool MayShow(Vector3 centre, float radius) const;

 private:
  glm::vec4 planes_[kMaxPlanes];
  size_t count_ = 0;
  bool everything_ = true;
};

// One viewpoint of a pass: its matrix, where it is and which ways its picture's right and up point.
struct View {
  glm::mat4 viewProjection{1};
  Vector3 eye{0};
  Vector3 right{1, 0, 0};
  Vector3 up{0, 1, 0};
  // Views that mirror the world turn the winding of front faces around.
  bool mirrored = false;
  // Things further off look smaller (false for an orthographic camera).
  bool perspective = true;
};

// A camera's view on a picture of this width / height.
View CameraView(const Camera& camera, float aspect);
// The view of one cube face (0..5) from position, with the camera's clip planes.
View CubeView(const Camera& camera, Vector3 position, int face);

// The cube face views, in face order +X, -X, +Y, -Y, +Z, -Z, oriented so that a picture drawn with them is
// what a cube texture lookup along each direction returns.
glm::mat4 CubeFaceView(int face, Vector3 position);

}  // namespace Platform
