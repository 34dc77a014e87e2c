// The primitive shapes as triangles: closed, facing outwards, of their unit size, and shared between meshes
// that differ only in scale.
#include "engine/render/gl/mesh_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using Platform::GeometryKey;
using Platform::Mesh;
using Platform::MeshGeometry;
using Platform::Vector3;

namespace {

// Builds the unit geometry of each primitive shape and checks its triangles, normals and extent,
// then checks which meshes share a geometry. PlaceMesh splits a mesh into a key, from which
// BuildGeometry makes the triangles, and a scale. The shape tests use the key alone, so the
// expected extents are those before scaling; the placement tests compare keys and scales without
// building triangles.
struct ShapeCase {
  const char* name;
  Mesh mesh;
  // The unit geometry's extent along each axis (half sizes), for the defaults of PlaceMesh.
  Vector3 halfExtent;
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, TrianglesFaceOutwardsWithUnitNormalsInsideTheUnitBounds) {
  const ShapeCase& c = GetParam();
  const MeshGeometry g = Platform::BuildGeometry(Platform::PlaceMesh(c.mesh).key);
  ASSERT_FALSE(g.indices.empty());
  ASSERT_EQ(g.indices.size() % 3, 0u);
  // The bounds start inside out, so the first vertex replaces both of them.
  Vector3 low(1e9f), high(-1e9f), centre(0);
  for (const auto& v : g.vertices) {
    EXPECT_NEAR(glm::length(v.normal), 1, 1e-4f);
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(high[a] - low[a], 2 * c.halfExtent[a], 1e-3f) << "axis " << a;
  }
  // The middle of the bounds serves as the inner point for all shapes but the wedge, whose point
  // is set from its angle: for 90 degrees, z = 0.5 * cos(45 degrees), about 0.354.
  centre = (low + high) / 2.0f;
  // The shapes are convex, so a triangle facing outwards faces away from the middle of the shape, and so do the
  // normals of its corners.
  if (c.mesh.shape == Mesh::Shape::Wedge) centre = Vector3(0, 0, 0.5f * std::cos(glm::radians(c.mesh.angle / 2)));
  for (size_t i = 0; i < g.indices.size(); i += 3) {
    const auto& a = g.vertices[g.indices[i]];
    const auto& b = g.vertices[g.indices[i + 1]];
    const auto& d = g.vertices[g.indices[i + 2]];
    const Vector3 face = glm::cross(b.position - a.position, d.position - a.position);
    // A triangle with no area, such as one with two corners in the same place, has no direction to
    // check.
    if (glm::length(face) < 1e-7f) continue;
    const Vector3 middle = (a.position + b.position + d.position) / 3.0f;
    // The middle of a flat sheet lies in the sheet's own plane, so the outward product below would
    // be about zero for either side. Only the agreement with the normals can be checked.
    if (c.mesh.shape == Mesh::Shape::Plane || c.mesh.shape == Mesh::Shape::Quad) {
      EXPECT_GT(glm::dot(face, a.normal), 0) << "a sheet's two sides each face their own way";
      continue;
    }
    EXPECT_GT(glm::dot(face, middle - centre), 0) << "triangle " << i / 3 << " faces inwards";
    EXPECT_GT(glm::dot(face, a.normal), 0) << "triangle " << i / 3 << " disagrees with its normals";
  }
}

// The capsule's extent is measured in radii: half of its height 2 divided by the radius 0.35 gives
// 2.857143. The wedge of 90 degrees reaches sin(45 degrees) = 0.7071068 to each side.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTest,
                         ::testing::Values(ShapeCase{"Box", Mesh::Box({3, 1, 2}), {0.5f, 0.5f, 0.5f}},
                                           ShapeCase{"Cylinder", Mesh::Cylinder(0.5f, 0.04f), {1, 0.5f, 1}},
                                           ShapeCase{"Sphere", Mesh::Sphere(0.15f), {1, 1, 1}},
                                           ShapeCase{"Capsule", Mesh::Capsule(0.35f, 2), {1, 2.857143f, 1}},
                                           ShapeCase{"Wedge", Mesh::Wedge(90, 0.46f, 0.05f), {0.7071068f, 0.5f, 0.5f}},
                                           ShapeCase{"Plane", Mesh::Plane({40, 40}), {0.5f, 0, 0.5f}},
                                           ShapeCase{"Quad", Mesh::Quad({2, 1}), {0.5f, 0.5f, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshPlacement, MeshesThatDifferOnlyInScaleShareOneGeometry) {
  using Platform::PlaceMesh;
  EXPECT_EQ(PlaceMesh(Mesh::Box({1, 1, 1})).key, PlaceMesh(Mesh::Box({9, 3, 1})).key);
  EXPECT_EQ(PlaceMesh(Mesh::Box({9, 3, 1})).scale, Vector3(9, 3, 1));
  EXPECT_EQ(PlaceMesh(Mesh::Cylinder(0.6f, 0.02f)).key, PlaceMesh(Mesh::Cylinder(0.5f, 0.04f)).key);
  EXPECT_EQ(PlaceMesh(Mesh::Cylinder(0.6f, 0.02f)).scale, Vector3(0.6f, 0.02f, 0.6f));
  EXPECT_EQ(PlaceMesh(Mesh::Wedge(44, 0.46f, 0.05f)).key, PlaceMesh(Mesh::Wedge(44, 0.2f, 1)).key);
  // What changes the outline makes a geometry of its own.
  EXPECT_NE(PlaceMesh(Mesh::Wedge(44, 0.46f, 0.05f)).key, PlaceMesh(Mesh::Wedge(38, 0.46f, 0.05f)).key);
  // A capsule's key depends on its height relative to its radius: 2 / 0.35 is about 5.7 and 2 /
  // 0.3 about 6.7, so these differ, while 1.8 / 0.3 and 3.6 / 0.6 are both 6 and share a geometry.
  EXPECT_NE(PlaceMesh(Mesh::Capsule(0.35f, 2)).key, PlaceMesh(Mesh::Capsule(0.3f, 2)).key);
  EXPECT_EQ(PlaceMesh(Mesh::Capsule(0.3f, 1.8f)).key, PlaceMesh(Mesh::Capsule(0.6f, 3.6f)).key);
  EXPECT_NE(PlaceMesh(Mesh::Box({1, 1, 1})).key, PlaceMesh(Mesh::Sphere(0.5f)).key);
}

}  // namespace
