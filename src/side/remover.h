#pragma once
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/scene_node.h"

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
