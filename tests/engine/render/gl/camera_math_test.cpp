// Viewpoint matrices: the picture's axes, and cube faces drawn the way a cube texture lookup reads them.
#include "engine/render/gl/camera_math.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/rotation.h"
#include "engine/render/render.h"

using Platform::Vector2;
using Platform::Vector3;

namespace {

// Where OpenGL's cube lookup along direction d lands: the face and (s, t) in 0..1 on it.
struct CubeHit {
  int face;
  Vector2 st;
};
// The component of largest size picks the face, and the other two divided by it give the place on
// it. (1, 0.3, -0.2) lands on face 0 with sc = 0.2 and tc = -0.3, so st is (0.6, 0.35). The
// direction must not be zero, as that would divide zero by zero.
CubeHit Lookup(Vector3 d) {
  const Vector3 a = glm::abs(d);
  float sc, tc, ma;
  int face;
  // On a tie x wins over y and z, and y over z.
  if (a.x >= a.y && a.x >= a.z) {
    face = d.x > 0 ? 0 : 1;
    ma = a.x;
    sc = d.x > 0 ? -d.z : d.z;
    tc = -d.y;
  } else if (a.y >= a.z) {
    face = d.y > 0 ? 2 : 3;
    ma = a.y;
    sc = d.x;
    tc = d.y > 0 ? d.z : -d.z;
  } else {
    face = d.z > 0 ? 4 : 5;
    ma = a.z;
    sc = d.z > 0 ? d.x : -d.x;
    tc = -d.y;
  }
  return {face, {(sc / ma + 1) / 2, (tc / ma + 1) / 2}};
}

TEST(CameraMath, CubeFacesShowEachDirectionWhereTheCubeLookupReadsIt) {
  const Vector3 eye(2, -1, 5);
  // With 90 degrees and an aspect of 1, the view covers exactly one face of the cube.
  const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(90.0f), 1.0f, 0.1f, 100.0f);
  // The first six take the faces 0 to 5 in turn. The last two lie nearer to an edge or corner,
  // where a flipped or swapped axis shows clearly.
  const Vector3 directions[] = {{1, 0.3f, -0.2f}, {-1, -0.4f, 0.1f}, {0.2f, 1, 0.5f}, {-0.3f, -1, 0.2f},
                                {0.4f, 0.2f, 1},  {0.1f, -0.5f, -1}, {1, 0.9f, 0.8f}, {-0.7f, 0.2f, -0.9f}};
  for (const Vector3& d : directions) {
    const CubeHit hit = Lookup(d);
    // Adding the eye cancels its position out, since a lookup knows only directions. The factor 3
    // puts the points well between the near and far planes.
    const glm::vec4 clip = projection * Platform::CubeFaceView(hit.face, eye) * glm::vec4(eye + d * 3.0f, 1);
    // The point must lie in front of the view before dividing by w means anything.
    ASSERT_GT(clip.w, 0);
    // Drawn pixels count from the face's first row, which a lookup reads as t = 0.
    const Vector2 drawn = (Vector2(clip) / clip.w + 1.0f) / 2.0f;
    EXPECT_NEAR(drawn.x, hit.st.x, 1e-4f) << "face " << hit.face;
    EXPECT_NEAR(drawn.y, hit.st.y, 1e-4f) << "face " << hit.face;
  }
}

TEST(CameraMath, ACameraLooksAlongItsForwardWithItsRightOnTheRightOfThePicture) {
  Platform::Camera camera;
  camera.fieldOfView = 60;
  const Vector3 position(1, 2, 3);
  const auto rotation = Platform::FromEulerDegrees({30, 40, 0});
  // The aspect of 2 matches the picture of 200 by 100 below.
  const glm::mat4 viewProjection = Platform::ProjectionMatrix(camera, 2.0f) * Platform::ViewMatrix(position, rotation);
  const Vector2 picture(200, 100);
  const Vector3 ahead = position + rotation * Vector3(0, 0, 5);
  const auto centre = Platform::ProjectToPixels(viewProjection, picture, ahead);
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->x, 100, 1e-3f);
  EXPECT_NEAR(centre->y, 50, 1e-3f);
  const auto right = Platform::ProjectToPixels(viewProjection, picture, ahead + rotation * Vector3(1, 0, 0));
  const auto up = Platform::ProjectToPixels(viewProjection, picture, ahead + rotation * Vector3(0, 1, 0));
  EXPECT_GT(right->x, 100);
  EXPECT_LT(up->y, 50) << "up in the world is towards the top rows of the picture";
  // Dividing by the negative w of a point behind the camera would mirror it into the picture, so
  // no pixel may be returned.
  EXPECT_FALSE(Platform::ProjectToPixels(viewProjection, picture, position - rotation * Vector3(0, 0, 5)))
      << "behind the camera";
}

}  // namespace
