/*
 * Builds a geometry into a vertex array with its own vertex and index buffers on the first Get,
 * and serves it from the map afterwards. Attributes 0 to 2 read the mesh's vertices and are set
 * once; 3 to 8 advance once per instance and get their buffer and offsets from PointInstances. A
 * draw therefore binds the mesh's vertex array, calls PointInstances, then draws.
 */
#include "engine/render/gl/gl_meshes.h"

#include <cstddef>

namespace Platform::Gl {

const GpuMesh& MeshCache::Get(const GeometryKey& key) {
  // A new key gets a null slot, filled at the very end, so a build that throws is tried again by
  // the next Get.
  auto& slot = meshes_[key];
  if (slot) return *slot;
  const MeshGeometry geometry = BuildGeometry(key);
  auto mesh = std::make_unique<GpuMesh>();
  mesh->vertexArray = MakeVertexArray();
  mesh->vertices = MakeBuffer();
  mesh->indices = MakeBuffer();
  mesh->indexCount = static_cast<GLsizei>(geometry.indices.size());
  for (const MeshVertex& v : geometry.vertices) mesh->radius = std::max(mesh->radius, glm::length(v.position));

  glBindVertexArray(mesh->vertexArray.get());
  glBindBuffer(GL_ARRAY_BUFFER, mesh->vertices.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry.vertices.size() * sizeof(MeshVertex)),
               geometry.vertices.data(), GL_STATIC_DRAW);
  // The vertex array remembers this binding, so it must be made while the array is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indices.get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry.indices.size() * sizeof(std::uint16_t)),
               geometry.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  for (GLuint a = 3; a <= 8; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  slot = std::move(mesh);
  return *slot;
}

void PointInstances(GLuint buffer, size_t firstInstance) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  // The starting instance is put into the offsets: with firstInstance 5, every attribute starts 5
  // * sizeof(Instance) bytes further on.
  const size_t base = firstInstance * sizeof(Instance);
  auto at = [base](size_t field) { return reinterpret_cast<void*>(base + field); };
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, row0)));
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, row1)));
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, row2)));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, surface)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, tiles)));
}

}  // namespace Platform::Gl
