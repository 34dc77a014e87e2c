#pragma once
// The player's pause: the game stands still while the player is away. The window losing focus or being
// minimised, or Escape, pauses; a tap made while paused (a touch that goes down and up while paused), or Escape
// again, resumes. It reads nothing but the input frames, so replayed input pauses and resumes at the same frames.
#include <vector>

#include "engine/core/input_frame.h"

namespace Platform {

class PauseTracker {
 public:
  // Reads one frame's input; true when the game stands still in this frame. The frame that pauses still runs
  // (the game sees the touches the window cancelled), the frame of the resuming tap does not (the game never saw
  // that tap go down).
  bool HoldsFrame(const InputFrame& frame);
  // True from the frame that paused to the one that resumed.
  bool Paused() const { return paused_; }

 private:
  bool paused_ = false;
  std::vector<int> touchesBegunWhilePaused_;
};

}  // namespace Platform
