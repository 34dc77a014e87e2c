#pragma once
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/ref.h"
#include "engine/render/ui.h"

// A repeating countdown of the level's oven interval: shows the elapsed part of each period on a fill image
// and runs the designer's callback list at the end of each period.
class Timer : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Timer")
  // Takes its period from the difficulty, so it must set up after it.
  int ExecutionOrder() const override { return 0; }

  // Seconds per period; replaced by the difficulty's oven interval before the first frame. A period of 0 or
  // less (or NaN) ends on every frame, with the fill left empty.
  float amount = 0;
  Platform::Ref<Platform::UiImage> fill;
  Platform::CallbackList OnTimer;

 protected:
  void BeforeFirstFrame() override;
  // Periods end on frame boundaries: the part of the frame past the period is dropped.
  void OnFrame() override;

 private:
  // Seconds into the current period. Summed in double, like the game clock, so that a period of a whole
  // number of frames ends on that frame (a float sum of 1/60 s is still short of 2.7 s after 162 frames).
  double _time = 0;
};
