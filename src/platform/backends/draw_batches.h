#pragma once
// Groups a frame's meshes into batches that one instanced draw each can show: same geometry and same kind
// of surface (shader features, image, cube target, see-through or not). Opaque batches come first, ordered
// by geometry (their copies lie side by side in the instance list); see-through ones follow from far to
// near, each drawing its copies from far to near.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backends/gl_meshes.h"
#include "platform/backends/material_look.h"
#include "platform/backends/scene_snapshot.h"

namespace Platform {

// Everything a batch's draws share besides the geometry.
struct SurfaceKind {
  std::string image;
  std::shared_ptr<CubeRenderTarget> cube;
  bool transparent = false;
  bool Textured() const { return !image.empty(); }
  bool Reflective() const { return cube != nullptr; }
};

struct DrawBatch {
  GeometryKey geometry;
  int surface = 0;   // index into DrawBatches::Surfaces()
  size_t first = 0;  // index of its first instance
  size_t count = 0;
};

class DrawBatches {
 public:
  // Rebuilds the batches of a snapshot's meshes, sorting see-through ones for a viewer at eye.
  void Build(const SceneSnapshot& snapshot, Vector3 eye);

  const std::vector<Gl::Instance>& Instances() const { return instances_; }
  const std::vector<DrawBatch>& Batches() const { return batches_; }
  const std::vector<SurfaceKind>& Surfaces() const { return surfaces_; }

 private:
  int SurfaceOf(const Material& material);
  int GeometryIndex(const GeometryKey& key);

  struct Entry {
    std::uint64_t order;
    float distance;
    std::uint32_t mesh;
  };
  std::vector<Gl::Instance> instances_;
  std::vector<DrawBatch> batches_;
  std::vector<SurfaceKind> surfaces_;
  std::vector<MaterialLook> looks_;
  std::unordered_map<const Material*, int> lookOfMaterial_;
  std::vector<int> surfaceOfLook_;
  std::map<GeometryKey, std::uint32_t> geometryIndex_;
  std::vector<GeometryKey> geometries_;
  std::vector<Entry> entries_;
};

}  // namespace Platform
