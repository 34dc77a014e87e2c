// Collider shapes in world units, and the cheap check for moved nodes.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/physics/bullet/bullet_world.h"

namespace Platform::PhysicsDetail {

// A cheap version check comes first, and the stored links are compared only when some node from
// node up to, but not including, stop carries a version newer than the capture. A null stop takes
// the walk to the root.
bool ChainWatch::ChangedSinceCapture(const SceneNode& node, const SceneNode* stop) const {
  const SceneNode* n = &node;
  while (n && n != stop && n->TransformVersion() <= capturedAt_) n = n->Parent();
  if (n == stop || !n) return false;
  size_t i = 0;
  // A newer version alone is not a change: a node moved away and put back to its captured local
  // pose compares equal here.
  for (const SceneNode* n = &node; n && n != stop; n = n->Parent(), ++i) {
    if (i >= links_.size()) return true;
    const Link& link = links_[i];
    if (link.node != n || link.position != n->LocalPosition() || link.rotation != n->LocalRotation() ||
        link.scale != n->LocalScale())
      return true;
  }
  // The walk ended before the stored links did, so the chain has become shorter.
  return i != links_.size();
}

void ChainWatch::Capture(const SceneNode& node, const SceneNode* stop) {
  links_.clear();
  for (const SceneNode* n = &node; n && n != stop; n = n->Parent())
    links_.push_back({n, n->LocalPosition(), n->LocalRotation(), n->LocalScale()});
  captured_ = true;
  // Later changes are told apart by versions above this clock value, so it has to be taken
  // together with the links.
  capturedAt_ = SceneNode::TransformClock();
}

// RebuildShape weights each solid's offset by this to find the centre of a compound body.
float WorldShape::Volume() const {
  constexpr float pi = std::numbers::pi_v<float>;
  switch (kind) {
    case Kind::Box:
      return 8 * halfExtents.x * halfExtents.y * halfExtents.z;
    case Kind::Sphere:
      return 4.0f / 3.0f * pi * radius * radius * radius;
    case Kind::Capsule:
      // The length covers only the cylinder between the caps, which together make one sphere:
      // radius 0.5 and length 1 give about 0.785 + 0.524 = 1.309.
      return pi * radius * radius * length + 4.0f / 3.0f * pi * radius * radius * radius;
  }
  return 0;
}

// WorldImpl::Add leaves out a collider for which this gives no kind.
std::optional<WorldShape::Kind> KindOf(const Collider& collider) {
  if (dynamic_cast<const BoxCollider*>(&collider)) return WorldShape::Kind::Box;
  if (dynamic_cast<const SphereCollider*>(&collider)) return WorldShape::Kind::Sphere;
  if (dynamic_cast<const CapsuleCollider*>(&collider)) return WorldShape::Kind::Capsule;
  return std::nullopt;
}

// The kind must come from KindOf for this same collider, as the casts below are unchecked. Fields
// the kind does not use keep their defaults.
ColliderFields FieldsOf(const Collider& collider, WorldShape::Kind kind) {
  ColliderFields f;
  f.isTrigger = collider.isTrigger;
  f.center = collider.center;
  switch (kind) {
    case WorldShape::Kind::Box:
      f.size = static_cast<const BoxCollider&>(collider).size;
      break;
    case WorldShape::Kind::Sphere:
      f.radius = static_cast<const SphereCollider&>(collider).radius;
      break;
    case WorldShape::Kind::Capsule:
      f.radius = static_cast<const CapsuleCollider&>(collider).radius;
      f.height = static_cast<const CapsuleCollider&>(collider).height;
      break;
  }
  return f;
}

WorldShape WorldShapeOf(const Collider& collider, WorldShape::Kind kind, Vector3 lossyScale) {
  const ColliderFields f = FieldsOf(collider, kind);
  // Mirrored nodes have negative scale, but sizes must stay positive.
  const Vector3 scale = glm::abs(lossyScale);
  const auto thick = [](float v) { return std::max(v, static_cast<float>(kThinnest)); };
  WorldShape dims;
  dims.kind = kind;
  switch (kind) {
    case WorldShape::Kind::Box: {
      const Vector3 half = 0.5f * glm::abs(f.size) * scale;
      dims.halfExtents = {thick(half.x), thick(half.y), thick(half.z)};
      break;
    }
    case WorldShape::Kind::Sphere:
      // A sphere cannot stretch, so the largest axis scale counts.
      dims.radius = thick(std::abs(f.radius) * std::max({scale.x, scale.y, scale.z}));
      break;
    case WorldShape::Kind::Capsule:
      dims.radius = thick(std::abs(f.radius) * std::max(scale.x, scale.z));
      // The height includes both caps. Height 2, radius 0.5 and scale (1, 2, 3) give radius 1.5
      // and length 4 - 3 = 1; a height below the diameter gives length 0, a plain sphere.
      dims.length = std::max(0.0f, std::abs(f.height) * scale.y - 2 * dims.radius);
      break;
  }
  return dims;
}

std::unique_ptr<btConvexShape> MakeShape(const WorldShape& dims) {
  switch (dims.kind) {
    case WorldShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(dims.radius);
    case WorldShape::Kind::Capsule:
      return std::make_unique<btCapsuleShape>(dims.radius, dims.length);
    case WorldShape::Kind::Box:
      break;
  }
  // The box keeps its margin inside its faces and shrinks it for thin boxes.
  return std::make_unique<btBoxShape>(ToBullet(dims.halfExtents));
}

}  // namespace Platform::PhysicsDetail
