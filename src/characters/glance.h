#pragma once
#include "engine/animation/ik.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

// Turns the head toward the station straight ahead: the cook glances at what he is about to use. It moves the
// look-at solver's target and eases its weight in while a station lies ahead and out when none does. It asks the
// counter where its stations are rather than the physics world: the look is for show and must not touch play.
class Glance : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Glance")

  Platform::Ref<Platform::LookAtIK> look;
  // How far ahead a station catches the eye.
  float reach = 3;
  // How far to the side of the straight line ahead it may lie.
  float width = 0.9f;
  // The look-at weight while a station is ahead.
  float weight = 0.8f;
  // How quickly the weight and the look follow: the share of the way closed per second, as a rate.
  float speed = 6;

 protected:
  void OnFrame() override;
};
