/*
 * Answers game code's reads of the current raw frame, and replays queued frames for tests and the
 * autoplayer. The reads go to RawFrame() on each call and leave out captured touches and a
 * captured left button, while pointer position, keys and axes pass unfiltered. ScriptedInput
 * builds its gestures from single-touch frames that Push appends to one queue, and Poll hands them
 * out one per call.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <stdexcept>

namespace Platform {
namespace Input {
namespace {
bool ValidButton(int button) { return button >= 0 && button < 3; }
// Capture hides button 0 alone. An index outside 0..2 reads as false before any button array is
// touched.
bool Visible(int button) { return ValidButton(button) && !(button == 0 && PointerCaptured()); }
}  // namespace

int TouchCount() {
  if (CapturedTouchCount() == 0) return static_cast<int>(RawFrame().touches.size());
  return static_cast<int>(std::count_if(RawFrame().touches.begin(), RawFrame().touches.end(),
                                        [](const Touch& t) { return !TouchCaptured(t.id); }));
}
Touch TouchAt(int index) {
  if (CapturedTouchCount() == 0) return RawFrame().touches.at(static_cast<size_t>(index));
  // The index counts down over uncaptured touches only. With ids 5 (captured), 6 and 7, index 1
  // skips 5, drops to 0 at 6 and returns 7.
  for (const Touch& t : RawFrame().touches)
    if (!TouchCaptured(t.id) && index-- == 0) return t;
  throw std::out_of_range("no touch at that index");
}
bool PointerHeld(int button) { return Visible(button) && RawFrame().pointerHeld[button]; }
bool PointerPressed(int button) { return Visible(button) && RawFrame().pointerPressed[button]; }
bool PointerReleased(int button) { return Visible(button) && RawFrame().pointerReleased[button]; }
Vector2 PointerPosition() { return RawFrame().pointerPosition; }
bool KeyHeld(std::string_view name) { return RawFrame().keysHeld.contains(name); }
bool KeyPressed(std::string_view name) { return RawFrame().keysPressed.contains(name); }
bool KeyReleased(std::string_view name) { return RawFrame().keysReleased.contains(name); }
float Axis(std::string_view name) {
  if (name == "Horizontal") return RawFrame().horizontal;
  if (name == "Vertical") return RawFrame().vertical;
  return 0;
}
int ScreenWidth() { return static_cast<int>(RawFrame().screenSize.x); }
int ScreenHeight() { return static_cast<int>(RawFrame().screenSize.y); }
}  // namespace Input

void ScriptedInput::Push(InputFrame frame) {
  if (next_ == queue_.size()) {
    queue_.clear();
    next_ = 0;
  }
  queue_.push_back(std::move(frame));
}

void ScriptedInput::Poll(InputFrame& frame) {
  if (next_ < queue_.size()) {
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
  // Replaces whatever size a pushed frame carried, so SetScreenSize also affects frames that were
  // queued before it.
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
  // A drag from x 0 to 100 over 4 frames queues Began at 0, Moved at 25, 50, 75 and 100, then
  // Ended at 100. With zero or fewer frames there is still one move, so the finger reaches q
  // before it lifts.
  const int steps = std::max(frames, 1);
  for (int i = 1; i <= steps; ++i) TouchFrame(TouchPhase::Moved, p + (q - p) * (static_cast<float>(i) / steps));
  for (int i = 0; i < holdFrames; ++i) TouchFrame(TouchPhase::Stationary, q);
  TouchFrame(TouchPhase::Ended, q);
}

void ScriptedInput::Tap(Vector2 p, int heldFrames) {
  TouchFrame(TouchPhase::Began, p);
  for (int i = 1; i < heldFrames; ++i) TouchFrame(TouchPhase::Stationary, p);
  TouchFrame(TouchPhase::Ended, p);
}

void ScriptedInput::Idle(int count) {
  for (int i = 0; i < count; ++i) Push(InputFrame{});
}

}  // namespace Platform
