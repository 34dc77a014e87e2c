/*
 * Turns each input frame into a hold-or-run answer, carrying the paused flag and a list of touch
 * ids between calls, so frames must arrive once each and in order.
 */
#include "engine/core/pause.h"

#include <algorithm>

namespace Platform {

bool PauseTracker::HoldsFrame(const InputFrame& frame) {
  const bool escape = frame.keysPressed.contains("escape");
  if (!paused_) {
    if (frame.focusLost || frame.minimised || escape) {
      paused_ = true;
      touchesBegunWhilePaused_.clear();
    }
    return false;
  }
  bool resume = escape;
  for (const Touch& touch : frame.touches) {
    auto& begun = touchesBegunWhilePaused_;
    const bool seenBegin = std::find(begun.begin(), begun.end(), touch.id) != begun.end();
    if (touch.phase == TouchPhase::Began && !seenBegin) begun.push_back(touch.id);
    // A finger already down when the pause began is not listed, so lifting it does not resume.
    if (touch.phase == TouchPhase::Ended && seenBegin) resume = true;
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) std::erase(begun, touch.id);
  }
  if (resume) paused_ = false;
  return true;
}

}  // namespace Platform
