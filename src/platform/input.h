#pragma once
#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math_types.h"

namespace Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, in pixels with y up from the bottom-left corner.
struct Touch {
  int id = 0;
  TouchPhase phase = TouchPhase::Began;
  Vector2 position{0, 0};
};

// The raw input of one frame, as a backend delivers it.
struct InputFrame {
  std::vector<Touch> touches;             // current touches; the first is the primary finger
  std::array<bool, 3> pointerHeld{};      // left, right, middle button held this frame
  std::array<bool, 3> pointerPressed{};   // went down this frame
  std::array<bool, 3> pointerReleased{};  // went up this frame
  Vector2 pointerPosition{0, 0};          // pixels, y up
  std::set<std::string, std::less<>> keysHeld, keysPressed, keysReleased;  // key names such as "space", "a"
  float horizontal = 0;                                                    // the "Horizontal" axis, -1..1
  float vertical = 0;                                                      // the "Vertical" axis, -1..1
  Vector2 screenSize{1080, 1920};                                          // pixels
  // What happened to the window in this frame; a backend without one never sets them. They are part of the
  // frame so that a recording of the input pauses and resumes the game where the player did.
  bool focusLost = false;
  bool focusGained = false;
  bool minimised = false;
};

// Turns the state of a frame into the start of the next one: ended and cancelled touches go, the others hold
// still, and the presses, releases and window events of the frame clear.
void CarryOver(InputFrame& frame);

// Delivers raw input to the engine; polled once at the start of every frame.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Fills the state of the frame that is beginning; the previous frame's state is passed in.
  virtual void Poll(InputFrame& frame) = 0;
};

// Read access to this frame's raw input, for game code. Touches and pointer presses that an on-screen control
// captured (see CaptureTouch) are left out of these reads for as long as the contact lasts.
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
// The state that the calls above read; the frame loop writes it.
InputFrame& MutableFrame();

// Takes the touch with this id away from the reads above until it ends (controls that a press began on).
void CaptureTouch(int id);
// Takes the primary pointer button away from the reads above until it is released.
void CapturePointer();
bool TouchCaptured(int id);
bool PointerCaptured();
// The frame as the backend delivered it, captured contacts included.
const InputFrame& RawFrame();
// Releases the captures whose contact ended in the frame that is over; the frame loop calls it before each poll.
void ExpireCaptures();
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
