#pragma once
// What game code reads of a frame's input, and the scripted input of tests and the autoplayer.
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/input_frame.h"
#include "engine/core/math_types.h"

namespace Platform {

// Read access to this frame's raw input, for game code. Touches and pointer presses that an on-screen control
// captured (see CaptureTouch in engine/core/input_frame.h) are left out of these reads for as long as the
// contact lasts.
namespace Input {
// Number of fingers on the screen this frame.
int TouchCount();
// Touch i of this frame (0 is the primary finger); i must be below TouchCount().
Touch TouchAt(int index);
// Pointer button (0 left, 1 right, 2 middle) held, pressed this frame, released this frame.
bool PointerHeld(int button);
bool PointerPressed(int button);
bool PointerReleased(int button);
// Pointer position in pixels, y up.
Vector2 PointerPosition();
// Key held / pressed this frame / released this frame, by name ("space", "a", "left", ...).
bool KeyHeld(std::string_view name);
bool KeyPressed(std::string_view name);
bool KeyReleased(std::string_view name);
// The named axis ("Horizontal" or "Vertical") in -1..1; 0 for any other name.
float Axis(std::string_view name);
// Screen width and height in pixels.
int ScreenWidth();
int ScreenHeight();

}  // namespace Input

// A backend that replays frames queued by a test or the autoplayer. When its queue is empty it keeps the last
// frame's held state (touches turn stationary, presses and releases clear).
class ScriptedInput : public InputBackend {
 public:
  void Poll(InputFrame& frame) override;
  // Queues the raw state of one future frame.
  void Push(InputFrame frame);
  // Queues a finger going down at p, moving in a straight line to q over `frames` frames, held for holdFrames
  // and lifted (phase ended) at q.
  void Drag(Vector2 p, Vector2 q, int frames, int holdFrames = 0);
  // Queues a touch down and up at p, `heldFrames` frames apart (at least 1).
  void Tap(Vector2 p, int heldFrames = 1);
  // Queues `count` frames with no touch.
  void Idle(int count);
  // Queues a single touch in the given phase.
  void TouchFrame(TouchPhase phase, Vector2 position, int id = 0);
  // Frames still queued.
  int Pending() const { return static_cast<int>(queue_.size() - next_); }
  // Screen size given to every frame.
  void SetScreenSize(Vector2 size) { screen_ = size; }
  Vector2 ScreenSize() const { return screen_; }

 private:
  // Frames from next_ on are still to come. The played ones stay until the queue runs dry, and the touch list
  // of the frame last handed out is kept for the next one queued, so that a frame or two queued at a time (as
  // the autoplayer does) allocates nothing.
  std::vector<InputFrame> queue_;
  std::size_t next_ = 0;
  std::vector<Touch> spareTouches_;
  Vector2 screen_{1080, 1920};
};

}  // namespace Platform
