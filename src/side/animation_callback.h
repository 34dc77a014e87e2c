#pragma once
#include <string>

#include "engine/core/component.h"

// Turns three animation events into broadcasts on the event channel. The object's animation clips call
// OnStart, OnPlay and OnEnd; each broadcasts its key, with no payload.
class AnimationCallback : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("AnimationCallback")

  std::string onAnimationStart = "OnAnimationStart";
  std::string onAnimationPlay = "OnAnimationPlay";
  std::string onAnimationEnd = "OnAnimationEnd";

  void OnStart();
  void OnPlay();
  void OnEnd();
};
