#include "engine/render/gl/draw_batches.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {

constexpr std::uint64_t kTransparentBit = std::uint64_t{1} << 63;

Gl::Instance MakeInstance(const glm::mat4& m, const MaterialLook& look) {
  auto row = [&m](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  return {row(0), row(1), row(2), look.color, look.surface, look.tiles};
}

// The longest of the matrix's axes: how much it can stretch a sphere.
float LargestScale(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(Vector3(m[0]), Vector3(m[0])), glm::dot(Vector3(m[1]), Vector3(m[1])),
                             glm::dot(Vector3(m[2]), Vector3(m[2]))}));
}

}  // namespace

float UnitRadius(const GeometryKey& key) {
  using Shape = Mesh::Shape;
  switch (key.shape) {
    case Shape::Box:
      return 0.8660254f;
    case Shape::Plane:
    case Shape::Quad:
      return 0.7071068f;
    case Shape::Sphere:
      return 1;
    case Shape::Cylinder:
    case Shape::Wedge:
      return 1.118034f;
    case Shape::Capsule:
      return std::max(1.0f, key.proportion / 2);
  }
  return 1;
}

int DrawBatches::GeometryIndex(const GeometryKey& key) {
  auto [it, added] = geometryIndex_.try_emplace(key, static_cast<std::uint32_t>(geometries_.size()));
  if (added) geometries_.push_back(key);
  return static_cast<int>(it->second);
}

int DrawBatches::SurfaceOf(const Material& material) {
  LookSlot& slot = lookOfMaterial_[&material];
  if (slot.frame == frame_) return slot.look;
  slot = {static_cast<int>(looks_.size()), frame_};
  looks_.push_back(LookOf(material));
  const MaterialLook& look = looks_.back();
  int surface = -1;
  for (size_t s = 0; s < surfaces_.size() && surface < 0; ++s)
    if (surfaces_[s].image == look.image && surfaces_[s].cube == look.cube &&
        surfaces_[s].transparent == look.transparent)
      surface = static_cast<int>(s);
  if (surface < 0) {
    surface = static_cast<int>(surfaces_.size());
    surfaces_.push_back({look.image, look.cube, look.transparent});
  }
  surfaceOfLook_.push_back(surface);
  return slot.look;
}

void DrawBatches::Build(const SceneSnapshot& snapshot, Vector3 eye, std::span<const BatchView> views) {
  instances_.clear();
  surfaces_.clear();
  looks_.clear();
  surfaceOfLook_.clear();
  entries_.clear();
  ++frame_;

  const auto& meshes = snapshot.meshes;
  for (size_t i = 0; i < meshes.size(); ++i) {
    const int look = SurfaceOf(*meshes[i].material);
    const int surface = surfaceOfLook_[static_cast<size_t>(look)];
    const auto geometry = static_cast<std::uint64_t>(GeometryIndex(meshes[i].geometry));
    // Opaque batches of one geometry sit side by side, so that the shadow map draws them as one.
    std::uint64_t order = geometry << 32 | static_cast<std::uint64_t>(surface);
    if (surfaces_[static_cast<size_t>(surface)].transparent) order |= kTransparentBit;
    const Vector3 centre(meshes[i].world[3]);
    entries_.push_back({order, glm::length(centre - eye), static_cast<std::uint32_t>(i), look, centre,
                        UnitRadius(meshes[i].geometry) * LargestScale(meshes[i].world)});
  }
  // Inside each batch, see-through copies far to near, so that they blend over what lies behind them, and
  // opaque ones near to far, so that what they hide is not shaded.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.order & kTransparentBit ? a.distance > b.distance : a.distance < b.distance;
  });
  views_.resize(views.size());
  for (size_t v = 0; v < views.size(); ++v) BuildView(snapshot, views[v], views_[v]);
  // Materials gone for good are forgotten now and then, not every frame.
  if (lookOfMaterial_.size() > 2 * looks_.size() + 64)
    std::erase_if(lookOfMaterial_, [this](const auto& entry) { return entry.second.frame != frame_; });
}

void DrawBatches::BuildView(const SceneSnapshot& snapshot, const BatchView& view, std::vector<DrawBatch>& batches) {
  batches.clear();
  size_t firstTransparent = 0;
  std::uint64_t runOrder = 0;
  bool running = false;
  for (const Entry& e : entries_) {
    const MeshDraw& mesh = snapshot.meshes[e.mesh];
    if ((view.castersOnly && !mesh.castsShadows) || !view.volume.MayShow(e.centre, e.radius)) continue;
    if (!running || e.order != runOrder) {
      batches.push_back({mesh.geometry, surfaceOfLook_[static_cast<size_t>(e.look)], instances_.size(), 0, e.distance,
                         e.distance + e.radius});
      if (!(e.order & kTransparentBit)) firstTransparent = batches.size();
      runOrder = e.order;
      running = true;
    }
    instances_.push_back(MakeInstance(mesh.world, looks_[static_cast<size_t>(e.look)]));
    DrawBatch& batch = batches.back();
    batch.count += 1;
    batch.farthest = std::max(batch.farthest, e.distance);
    batch.reach = std::min(batch.reach, e.distance + e.radius);
  }
  // Ties keep the order the batches were made in (their first copies' order), as a stable sort would, without
  // the buffer one takes.
  // Opaque batches whose copies end nearest first: near things hide far ones before those are shaded, and a
  // floor or a wall, which reaches far, comes after what stands on it.
  if (view.frontToBack)
    std::sort(batches.begin(), batches.begin() + static_cast<std::ptrdiff_t>(firstTransparent),
              [](const DrawBatch& a, const DrawBatch& b) {
                return a.reach != b.reach ? a.reach < b.reach : a.first < b.first;
              });
  // See-through batches from the one whose farthest copy is farthest.
  std::sort(batches.begin() + static_cast<std::ptrdiff_t>(firstTransparent), batches.end(),
            [](const DrawBatch& a, const DrawBatch& b) {
              return a.farthest != b.farthest ? a.farthest > b.farthest : a.first < b.first;
            });
}

}  // namespace Platform
