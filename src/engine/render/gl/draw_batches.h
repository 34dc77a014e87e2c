#pragma once
// Groups a frame's meshes into batches that one instanced draw each can show: same geometry and same kind
// of surface (shader features, image, cube target, see-through or not). Each view gets its own list of the
// meshes it may show; all lists share one instance array. In a list, opaque batches come first, ordered by
// geometry (so their copies lie side by side); see-through ones follow from far to near, each drawing its
// copies from far to near.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/camera_math.h"
#include "engine/render/gl/gl_meshes.h"
#include "engine/render/gl/material_look.h"
#include "engine/render/gl/scene_snapshot.h"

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
  // How far its farthest copy is from the viewer the copies were sorted for, and how near the far side of its
  // nearest-ending copy is.
  float farthest = 0;
  float reach = 0;
};

// What one list of batches is for: the volume its view can show, and whether it wants only the meshes that
// cast shadows (the sun's view).
struct BatchView {
  ViewVolume volume;
  bool castersOnly = false;
  // Opaque batches in the order their copies end, nearest first (a camera's view), rather than by geometry.
  bool frontToBack = false;
};

class DrawBatches {
 public:
  // Rebuilds the batches of a snapshot's meshes for each view, sorting see-through ones for a viewer at eye.
  void Build(const SceneSnapshot& snapshot, Vector3 eye, std::span<const BatchView> views);

  const std::vector<Gl::Instance>& Instances() const { return instances_; }
  // The batches of the view given at this position to Build.
  const std::vector<DrawBatch>& Batches(size_t view) const { return views_[view]; }
  const std::vector<SurfaceKind>& Surfaces() const { return surfaces_; }

 private:
  int SurfaceOf(const Material& material);
  int GeometryIndex(const GeometryKey& key);
  void BuildView(const SceneSnapshot& snapshot, const BatchView& view, std::vector<DrawBatch>& batches);

  struct Entry {
    std::uint64_t order;
    float distance;
    std::uint32_t mesh;
    int look;
    Vector3 centre;
    float radius;
  };
  std::vector<Gl::Instance> instances_;
  std::vector<std::vector<DrawBatch>> views_;
  std::vector<SurfaceKind> surfaces_;
  std::vector<MaterialLook> looks_;
  // Each material's look in looks_, for the frame it was last read in. Kept between frames, so that a frame
  // showing the same materials as the last allocates nothing; a material made at a freed one's address has
  // its look read anew all the same, as every material first met in a frame does.
  struct LookSlot {
    int look = -1;
    std::uint64_t frame = 0;
  };
  std::unordered_map<const Material*, LookSlot> lookOfMaterial_;
  std::uint64_t frame_ = 0;
  std::vector<int> surfaceOfLook_;
  std::map<GeometryKey, std::uint32_t> geometryIndex_;
  std::vector<GeometryKey> geometries_;
  std::vector<Entry> entries_;
};

// The radius of a unit geometry's bounding sphere about its origin.
float UnitRadius(const GeometryKey& key);

}  // namespace Platform
