#pragma once
// Triangle meshes of the primitive shapes, built on the CPU. Each shape is built once at a unit size and drawn
// scaled, so only what changes its outline (a wedge's angle, a capsule's proportions) makes a new geometry.
#include <cstdint>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/render/render.h"

namespace Platform {

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
};

struct MeshGeometry {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;
};

// What tells two geometries apart: the shape and the one dimension that is not a plain scale.
struct GeometryKey {
  Mesh::Shape shape = Mesh::Shape::Box;
  float proportion = 0;
  auto operator<=>(const GeometryKey&) const = default;
};

// The unit geometry a mesh is drawn with and the scale that turns it into the mesh's dimensions.
struct MeshPlacement {
  GeometryKey key;
  Vector3 scale{1, 1, 1};
};
MeshPlacement PlaceMesh(const Mesh& mesh);

// Builds the unit geometry of a key; triangles wind counter-clockwise seen from outside
// (cross(b - a, c - a) points out of the shape).
MeshGeometry BuildGeometry(const GeometryKey& key);

}  // namespace Platform
