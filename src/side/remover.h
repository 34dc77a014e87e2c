#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

// Destroys a chosen object (at the end of the frame) when a collider on a chosen physics layer enters this
// object's trigger.
class Remover : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Remover")

  Platform::Ref<Platform::SceneNode> removeTarget;
  // The number of the layer that triggers the removal.
  int layer = 0;

 protected:
  void OnTriggerContact(Platform::Collider& other) override;
};
