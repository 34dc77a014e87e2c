#pragma once
#include "engine/animation/tween.h"
#include "engine/core/scene_node.h"
#include "kitchen/slot.h"

// The kitchen's bin: takes every pizza, charges 2 money a slice, shows the loss and shakes.
class Dumpster : public Slot {
 public:
  PLATFORM_COMPONENT_NAME("Dumpster")
  // What each slice thrown away costs.
  static constexpr unsigned kPenaltyPerSlice = 2;

  Platform::Ref<Platform::SceneNode> body;
  Platform::Ref<Platform::SceneNode> lid0;
  Platform::Ref<Platform::SceneNode> lid1;

  bool Validate(Pizza& added) override;
  void Combine(Pizza& added) override;
  void OnAfterPut(Pizza& added) override;

 private:
  Platform::TweenSequence shake;
};
