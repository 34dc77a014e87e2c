#pragma once
// The primitive shapes on the GPU: each unit geometry is uploaded once, on first use, and drawn instanced.
#include <map>
#include <memory>

#include "engine/render/gl/gl_handles.h"
#include "engine/render/gl/mesh_geometry.h"

namespace Platform::Gl {

// What one drawn copy of a mesh carries: its placement and its material's look.
struct Instance {
  // Rows of the local-to-world matrix, the mesh's own scale included.
  glm::vec4 row0, row1, row2;
  Color color;
  // Self-lit share, glossiness, reflectivity, unused.
  glm::vec4 surface;
  // Floor tiles: the colour of every other tile, and their size in world units (0: no tiles).
  glm::vec4 tiles;
};

struct GpuMesh {
  VertexArray vertexArray;
  Buffer vertices;
  Buffer indices;
  GLsizei indexCount = 0;
  // Radius of the unit geometry's bounding sphere about its origin.
  float radius = 0;
};

class MeshCache {
 public:
  // The geometry for a key, built and uploaded the first time it is asked for.
  const GpuMesh& Get(const GeometryKey& key);
  // How many geometries were built.
  int Size() const { return static_cast<int>(meshes_.size()); }

 private:
  std::map<GeometryKey, std::unique_ptr<GpuMesh>> meshes_;
};

// Points the instance attributes of the bound vertex array at Instance records in buffer, from the record
// with this index on.
void PointInstances(GLuint buffer, size_t firstInstance);

}  // namespace Platform::Gl
