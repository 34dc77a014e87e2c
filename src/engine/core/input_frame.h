#pragma once
// The raw input of a frame as the frame loop moves it: what a backend delivers, the contacts that on-screen
// controls have captured, and the hand-over from one frame to the next. Game code reads it through
// engine/input/input.h.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math_types.h"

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

namespace Input {
// The state that the reads of engine/input/input.h see; the frame loop writes it.
InputFrame& MutableFrame();
// The frame as the backend delivered it, captured contacts included.
const InputFrame& RawFrame();

// Takes the touch with this id away from the reads until it ends (controls that a press began on).
void CaptureTouch(int id);
// Takes the primary pointer button away from the reads until it is released.
void CapturePointer();
bool TouchCaptured(int id);
bool PointerCaptured();
// How many touches are captured now.
int CapturedTouchCount();
// Releases the captures whose contact ended in the frame that is over; the frame loop calls it before each poll.
void ExpireCaptures();
}  // namespace Input

}  // namespace Platform
