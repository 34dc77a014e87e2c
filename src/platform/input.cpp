/*
 * Answers reads of one shared input frame, leaving out captured touches and the captured primary
 * button. Captures are kept beside the frame, so a poll that replaces it does not undo them;
 * ExpireCaptures checks them against the finished frame and so must run before that poll.
 * ScriptedInput fills the frame it is given from a queue and falls back on CarryOver when the
 * queue is empty.
 */
#include "platform/input.h"

#include <algorithm>
#include <stdexcept>

namespace Platform {
namespace Input {
namespace {
InputFrame current;
// Ids of captured touches; a handful at most, so a small list.
std::vector<int> capturedTouches;
bool pointerCaptured = false;
bool ValidButton(int button) { return button >= 0 && button < 3; }
// Only button 0 can be captured. An index outside 0..2 reads as false and never reaches the
// arrays.
bool Visible(int button) { return ValidButton(button) && !(button == 0 && pointerCaptured); }
}  // namespace

int TouchCount() {
  if (capturedTouches.empty()) return static_cast<int>(current.touches.size());
  return static_cast<int>(std::count_if(current.touches.begin(), current.touches.end(),
                                        [](const Touch& t) { return !TouchCaptured(t.id); }));
}
Touch TouchAt(int index) {
  if (capturedTouches.empty()) return current.touches.at(static_cast<size_t>(index));
  // The index counts down on uncaptured touches alone: with ids 5, 7, 9 and 7 captured, index 1
  // gives 9. A negative or too large index throws std::out_of_range on either path.
  for (const Touch& t : current.touches)
    if (!TouchCaptured(t.id) && index-- == 0) return t;
  throw std::out_of_range("no touch at that index");
}
bool PointerHeld(int button) { return Visible(button) && current.pointerHeld[button]; }
bool PointerPressed(int button) { return Visible(button) && current.pointerPressed[button]; }
bool PointerReleased(int button) { return Visible(button) && current.pointerReleased[button]; }
Vector2 PointerPosition() { return current.pointerPosition; }
bool KeyHeld(std::string_view name) { return current.keysHeld.contains(name); }
bool KeyPressed(std::string_view name) { return current.keysPressed.contains(name); }
bool KeyReleased(std::string_view name) { return current.keysReleased.contains(name); }
float Axis(std::string_view name) {
  if (name == "Horizontal") return current.horizontal;
  if (name == "Vertical") return current.vertical;
  return 0;
}
int ScreenWidth() { return static_cast<int>(current.screenSize.x); }
int ScreenHeight() { return static_cast<int>(current.screenSize.y); }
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
    // Searches the whole frame, since TouchAt would hide the very touches in question.
    const auto it =
        std::find_if(current.touches.begin(), current.touches.end(), [id](const Touch& t) { return t.id == id; });
    return it == current.touches.end() || it->phase == TouchPhase::Ended || it->phase == TouchPhase::Cancelled;
  });
  // Not being held is enough, so a capture cannot outlive a release that was never reported.
  if (current.pointerReleased[0] || !current.pointerHeld[0]) pointerCaptured = false;
}
}  // namespace Input

void CarryOver(InputFrame& frame) {
  // Must come before the phases are overwritten, or ended touches would turn stationary and stay.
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

void ScriptedInput::Push(InputFrame frame) {
  if (next_ == queue_.size()) {
    queue_.clear();
    next_ = 0;
  }
  queue_.push_back(std::move(frame));
}

void ScriptedInput::Poll(InputFrame& frame) {
  if (next_ < queue_.size()) {
    // Saves the outgoing list's memory for TouchFrame before the next line replaces the frame.
    spareTouches_ = std::move(frame.touches);
    spareTouches_.clear();
    frame = std::move(queue_[next_++]);
    if (next_ == queue_.size()) {
      queue_.clear();
      next_ = 0;
    }
  } else {
    // Nothing scripted: fingers that are still down hold still, one-frame events end.
    CarryOver(frame);
  }
  // Replaces whatever size a pushed frame carried.
  frame.screenSize = screen_;
}

void ScriptedInput::TouchFrame(TouchPhase phase, Vector2 position, int id) {
  InputFrame frame;
  frame.touches = std::move(spareTouches_);
  spareTouches_.clear();
  frame.touches.push_back({id, phase, position});
  frame.pointerPosition = position;
  Push(std::move(frame));
}

void ScriptedInput::Drag(Vector2 p, Vector2 q, int frames, int holdFrames) {
  TouchFrame(TouchPhase::Began, p);
  const int steps = std::max(frames, 1);
  // From x 0 to 100 in 4 frames this gives 25, 50, 75, 100; with the touch down and up, 6 frames
  // are queued. A count below 1 still makes one move, straight to q.
  for (int i = 1; i <= steps; ++i) TouchFrame(TouchPhase::Moved, p + (q - p) * (static_cast<float>(i) / steps));
  for (int i = 0; i < holdFrames; ++i) TouchFrame(TouchPhase::Stationary, q);
  TouchFrame(TouchPhase::Ended, q);
}

void ScriptedInput::Tap(Vector2 p, int heldFrames) {
  TouchFrame(TouchPhase::Began, p);
  // With heldFrames 3 the queue gets Began, two Stationary and Ended.
  for (int i = 1; i < heldFrames; ++i) TouchFrame(TouchPhase::Stationary, p);
  TouchFrame(TouchPhase::Ended, p);
}

void ScriptedInput::Idle(int count) {
  // A blank frame drops touches and held keys, whereas an empty queue would keep them.
  for (int i = 0; i < count; ++i) Push(InputFrame{});
}

}  // namespace Platform
