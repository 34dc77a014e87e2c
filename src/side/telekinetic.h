#pragma once
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"
#include "side/slidable.h"

// Moves objects with a finger: every frame it selects the Slidable objects inside a box that reaches `range`
// along world z from it and reads a horizontal drag; every physics step it slides them all together.
class Telekinetic : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Telekinetic")

  // Depth of the selection box, in world units (editor range 0..50).
  float range = 0;
  // World units slid per physics step at full input (editor range 0..100).
  float slideSpeed = 0;

  // Whether a finger was on the screen, and the slide input in -1..1, as read in the last frame that had targets.
  bool action() const { return action_; }
  float dx() const { return dx_; }
  // The objects selected in the last frame, in the order their colliders were found (an object with two
  // colliders in the box comes twice); nullptr when the last frame found none. Empty before the first frame.
  const std::vector<Platform::Ref<Slidable>>* targets() const { return hasTargets_ ? &targets_ : nullptr; }

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void AfterFrame() override;

 private:
  // The selection box: its centre and its size.
  std::pair<Platform::Vector3, Platform::Vector3> GetRangeCube() const;
  // Whether a finger is down, and the slide input.
  std::pair<bool, float> GetInput() const;
  // The Slidable a collider belongs to, or nullptr (warned about once per collider).
  Slidable* SlidableOf(Platform::Collider& collider);
  void DrawGuides() const;

  bool action_ = false;
  float dx_ = 0;
  std::vector<Platform::Ref<Slidable>> targets_;
  bool hasTargets_ = true;
  std::uint32_t slidableMask_ = 0;
  std::vector<Platform::Collider*> found_;
  std::vector<Platform::Ref<Platform::Collider>> warned_;
};
