/*
 * Selects slidable objects in a box and turns a horizontal drag into their movement. Each frame
 * stores the selection and the input; the physics steps read both, so several steps may reuse one
 * reading. A frame that finds no collider only clears hasTargets_, which stops the sliding and
 * hides the old list without emptying it.
 */
#include "side/telekinetic.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/scene_node.h"
#include "engine/render/guides.h"
#include "input/mobile_input.h"

using Platform::Color;
using Platform::Vector3;

namespace {

constexpr float kBoxWidth = 7;
constexpr float kBoxHeight = 4;
// pi / 2 in single precision: a drag of one screen width gives an input of 1.
constexpr float kQuarterTurn = 1.5707964f;

std::string PathOf(const Platform::SceneNode& node) {
  return node.Parent() ? PathOf(*node.Parent()) + "/" + node.Name() : node.Name();
}

}  // namespace

void Telekinetic::OnCreated() {
  const int layer = Platform::Layers::NameToLayer("Slidable");
  // A negative layer number gives an empty mask, since shifting by a negative count is undefined;
  // layer 8 gives 256.
  slidableMask_ = layer < 0 ? 0u : 1u << layer;
}

// The centre lies half the depth ahead, so the box starts at the object: range 10 at z 0 covers z
// 0..10.
std::pair<Vector3, Vector3> Telekinetic::GetRangeCube() const {
  // Along world z, whatever the object's rotation.
  return {Node().Position() + Vector3(0, 0, range / 2), Vector3(kBoxWidth, kBoxHeight, range)};
}

// The sine eases the input toward full: on a width of 1080, a drag of 540 gives sin(pi/4), about
// 0.71.
std::pair<bool, float> Telekinetic::GetInput() const {
  const float width = MobileInput::screenSize().x;
  // Before the tracker knows the screen there is no drag to read.
  const float slide = width > 0 ? std::sin(MobileInput::movement().x * kQuarterTurn / width) : 0.0f;
  return {MobileInput::touching(), slide};
}

// Looks only at the direct parent. Reported colliders are remembered because this runs every frame
// and would otherwise repeat the warning.
Slidable* Telekinetic::SlidableOf(Platform::Collider& collider) {
  const Platform::SceneNode* parent = collider.Node().Parent();
  if (Slidable* slidable = parent ? parent->Get<Slidable>() : nullptr) return slidable;
  if (std::find(warned_.begin(), warned_.end(), &collider) == warned_.end()) {
    warned_.emplace_back(collider);
    Platform::Log::Warning(
        fmt::format("Telekinetic: the collider on \"{}\" is on the layer \"Slidable\" but its parent has no "
                    "Slidable; it is not moved",
                    PathOf(collider.Node())));
  }
  return nullptr;
}

void Telekinetic::OnFrame() {
  const auto [centre, size] = GetRangeCube();
  Platform::Physics::OverlapBoxInto(centre, size / 2.0f, Node().Rotation(), slidableMask_,
                                    Platform::QueryTriggers::Collide, found_);
  if (found_.empty()) {
    hasTargets_ = false;
    return;
  }
  std::tie(action_, dx_) = GetInput();
  targets_.clear();
  for (Platform::Collider* collider : found_)
    if (Slidable* slidable = SlidableOf(*collider)) targets_.emplace_back(slidable);
  // Set even when none of the colliders led to a Slidable; targets() then gives an empty list, not
  // nullptr.
  hasTargets_ = true;
}

void Telekinetic::OnPhysicsStep() {
  if (!hasTargets_) return;
  for (const Platform::Ref<Slidable>& target : targets_)
    if (target) target->Move(slideSpeed * dx_);
}

void Telekinetic::AfterFrame() {
  if (Platform::Guides::Enabled()) DrawGuides();
}

void Telekinetic::DrawGuides() const {
  namespace Guides = Platform::Guides;
  const Color magenta(1, 0, 1, 1), green(0, 1, 0, 1);
  const auto [centre, size] = GetRangeCube();
  Guides::WireBox(centre, size, magenta);
  const Vector3 raised = Node().Position() + Vector3(0, size.y / 4, 0);
  Guides::Sphere(raised, 0.15f, green);
  if (!hasTargets_) return;
  for (const Platform::Ref<Slidable>& entry : targets_) {
    if (!entry || !entry->target) continue;
    const Vector3 marker = entry->target->Position();
    Guides::Line(raised, marker, green);
    Guides::Sphere(marker, 0.1f, green);
  }
}
