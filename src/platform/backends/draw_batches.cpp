/*
 * Sorts a snapshot's meshes by a packed key and cuts the sorted list into instanced batches. Build
 * first resolves each mesh to a surface and a geometry index, then sorts the entries, then writes
 * one instance per entry, so a position in entries_ is also a position in instances_. Finally it
 * reorders the see-through batches. All lists are rebuilt on each call except the geometry
 * indexes, which carry over.
 */
#include "platform/backends/draw_batches.h"

#include <algorithm>

namespace Platform {
namespace {

// The highest bit of the sort key, so any see-through entry sorts after every opaque one.
constexpr std::uint64_t kTransparentBit = std::uint64_t{1} << 63;

Gl::Instance MakeInstance(const glm::mat4& m, const MaterialLook& look) {
  // glm stores columns, so each row is gathered across them. The fourth row is not sent, which
  // presumes an affine matrix.
  auto row = [&m](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  return {row(0), row(1), row(2), look.color, look.surface};
}

}  // namespace

int DrawBatches::GeometryIndex(const GeometryKey& key) {
  // The index is the list's size before the new key is added. Build never clears this map, so a
  // geometry keeps its index, and with it its place in the order, from frame to frame.
  auto [it, added] = geometryIndex_.try_emplace(key, static_cast<std::uint32_t>(geometries_.size()));
  if (added) geometries_.push_back(key);
  return static_cast<int>(it->second);
}

int DrawBatches::SurfaceOf(const Material& material) {
  auto [it, added] = lookOfMaterial_.try_emplace(&material, static_cast<int>(looks_.size()));
  // A material met earlier in this build skips both LookOf and the search below.
  if (!added) return surfaceOfLook_[static_cast<size_t>(it->second)];
  looks_.push_back(LookOf(material));
  const MaterialLook& look = looks_.back();
  int surface = -1;
  // Color and the look's surface values are left out of the comparison because they travel with
  // each instance: a red and a blue material with the same image, cube and transparency share a
  // batch.
  for (size_t s = 0; s < surfaces_.size() && surface < 0; ++s)
    if (surfaces_[s].image == look.image && surfaces_[s].cube == look.cube &&
        surfaces_[s].transparent == look.transparent)
      surface = static_cast<int>(s);
  if (surface < 0) {
    surface = static_cast<int>(surfaces_.size());
    surfaces_.push_back({look.image, look.cube, look.transparent});
  }
  // Runs parallel to looks_: one push here for each push there, so a look's index finds its
  // surface.
  surfaceOfLook_.push_back(surface);
  return surface;
}

void DrawBatches::Build(const SceneSnapshot& snapshot, Vector3 eye) {
  instances_.clear();
  batches_.clear();
  surfaces_.clear();
  looks_.clear();
  // Keyed by address, so it must not outlive the build: a material may change, or another may take
  // its address.
  lookOfMaterial_.clear();
  surfaceOfLook_.clear();
  entries_.clear();

  const auto& meshes = snapshot.meshes;
  for (size_t i = 0; i < meshes.size(); ++i) {
    const int surface = SurfaceOf(*meshes[i].material);
    const auto geometry = static_cast<std::uint64_t>(GeometryIndex(meshes[i].geometry));
    // Opaque batches of one geometry sit side by side, so that the shadow map draws them as one.
    std::uint64_t order = geometry << 32 | static_cast<std::uint64_t>(surface);
    // Geometry 2 with surface 3 gives 0x200000003; see-through, the top bit is added.
    if (surfaces_[static_cast<size_t>(surface)].transparent) order |= kTransparentBit;
    // Measured from the eye to the mesh's origin, not to its nearest point.
    const float distance = glm::length(Vector3(meshes[i].world[3]) - eye);
    entries_.push_back({order, distance, static_cast<std::uint32_t>(i)});
  }
  // Far copies first inside each batch, so that see-through ones blend over what lies behind them.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : a.distance > b.distance;
  });

  size_t firstTransparent = 0;
  for (size_t e = 0; e < entries_.size(); ++e) {
    const MeshDraw& mesh = meshes[entries_[e].mesh];
    const int look = lookOfMaterial_.at(mesh.material);
    instances_.push_back(MakeInstance(mesh.world, looks_[static_cast<size_t>(look)]));
    // Equal keys are neighbours after the sort, so a changed key starts a new batch at instance e.
    if (e == 0 || entries_[e].order != entries_[e - 1].order) {
      const int surface = surfaceOfLook_[static_cast<size_t>(look)];
      batches_.push_back({mesh.geometry, surface, e, 0});
      // Opaque entries come first, so this ends up as the number of opaque batches, where the
      // see-through ones begin.
      if (!(entries_[e].order & kTransparentBit)) firstTransparent = batches_.size();
    }
    batches_.back().count += 1;
  }
  // See-through batches from the one whose farthest copy is farthest.
  std::stable_sort(batches_.begin() + static_cast<std::ptrdiff_t>(firstTransparent), batches_.end(),
                   [this](const DrawBatch& a, const DrawBatch& b) {
                     // A batch's first entry is its farthest copy. Moving batches leaves
                     // instances_ alone, since each batch carries its own first index. A batch
                     // with copies at 9 and 4 goes before one at 7.
                     return entries_[a.first].distance > entries_[b.first].distance;
                   });
}

}  // namespace Platform
