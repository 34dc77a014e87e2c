#include "engine/core/input_frame.h"

#include <algorithm>

namespace Platform {
namespace Input {
namespace {
InputFrame current;
// Ids of captured touches; a handful at most, so a small list.
std::vector<int> capturedTouches;
bool pointerCaptured = false;
}  // namespace

InputFrame& MutableFrame() { return current; }

void CaptureTouch(int id) {
  if (!TouchCaptured(id)) capturedTouches.push_back(id);
}
void CapturePointer() { pointerCaptured = true; }
bool TouchCaptured(int id) {
  return std::find(capturedTouches.begin(), capturedTouches.end(), id) != capturedTouches.end();
}
bool PointerCaptured() { return pointerCaptured; }
const InputFrame& RawFrame() { return current; }

void ExpireCaptures() {
  // Runs on the frame that just ended: a contact that ended in it, or is gone, is free again.
  std::erase_if(capturedTouches, [](int id) {
    const auto it =
        std::find_if(current.touches.begin(), current.touches.end(), [id](const Touch& t) { return t.id == id; });
    return it == current.touches.end() || it->phase == TouchPhase::Ended || it->phase == TouchPhase::Cancelled;
  });
  if (current.pointerReleased[0] || !current.pointerHeld[0]) pointerCaptured = false;
}
int CapturedTouchCount() { return static_cast<int>(capturedTouches.size()); }
}  // namespace Input

void CarryOver(InputFrame& frame) {
  std::erase_if(frame.touches,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled; });
  for (Touch& t : frame.touches) t.phase = TouchPhase::Stationary;
  frame.pointerPressed = {};
  frame.pointerReleased = {};
  frame.keysPressed.clear();
  frame.keysReleased.clear();
  frame.focusLost = false;
  frame.focusGained = false;
  frame.minimised = false;
}

}  // namespace Platform
