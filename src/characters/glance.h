#pragma once
#include "platform/component.h"
#include "platform/ik.h"
#include "platform/ref.h"
#include "platform/scene_node.h"

// Turns the head toward the station (or any slot) straight ahead: the cook glances at what he is about to use.
// It moves the look-at solver's target and eases its weight in while a slot lies ahead and out when none does.
class Glance : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Glance")

  Platform::Ref<Platform::LookAtIK> look;
  // How far ahead a slot catches the eye.
  float reach = 3;
  // The look-at weight while a slot is ahead.
  float weight = 0.8f;
  // Share of the way to the goal weight and point closed per second.
  float speed = 6;

 protected:
  void OnFrame() override;
};
