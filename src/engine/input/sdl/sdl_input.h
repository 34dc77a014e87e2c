#pragma once
// The window's events as the engine's raw input: the mouse as a finger, real touches, keys and their axes,
// game controllers (plugged in at any time), focus and minimise events. Positions are drawable pixels with y up from
// the bottom-left corner.
#include <SDL2/SDL.h>

#include <map>
#include <optional>
#include <vector>

#include "engine/input/input.h"

namespace Platform {

// A point in window coordinates (y down from the top, in the window's screen units) as drawable pixels with y up:
// the drawable is larger than the window on high-DPI screens.
Vector2 WindowToDrawable(Vector2 point, Vector2 windowSize, Vector2 drawableSize);

// A game controller's left stick as a steering vector: (0, 0) inside the dead zone, then growing from 0 to full
// tilt, no longer than 1; x to the right and y up. Axis values are SDL's, -32768..32767 (y down).
Vector2 StickSteering(Sint16 x, Sint16 y);

class SdlInput : public InputBackend {
 public:
  // Share of the stick's travel that steers nowhere, so that a stick at rest does not creep.
  static constexpr float kStickDeadZone = 0.25f;

  explicit SdlInput(SDL_Window* window);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  void Poll(InputFrame& frame) override;
  // True once the player asked to close the window (or the system to end the program).
  bool CloseRequested() const { return closeRequested_; }

 private:
  // Applies one event to this frame; false when it has to wait for the next frame because it would end a touch
  // or a button press that began in this one (the touch tracker needs to see every phase in a frame of its own).
  bool Apply(const SDL_Event& event);
  bool ApplyWindowEvent(const SDL_WindowEvent& event);
  bool ApplyKey(const SDL_KeyboardEvent& event);
  bool ApplyMouseButton(const SDL_MouseButtonEvent& event);
  void ApplyMouseMotion(const SDL_MouseMotionEvent& event);
  bool ApplyFinger(const SDL_TouchFingerEvent& event);
  // Controllers: plugged in and out, the left stick steers like the keys, A (Cross) taps, Start pauses like Escape.
  void ApplyControllerDevice(const SDL_ControllerDeviceEvent& event);
  bool ApplyControllerButton(const SDL_ControllerButtonEvent& event);
  void ApplyControllerAxis(const SDL_ControllerAxisEvent& event);

  // Ends every touch in progress as cancelled (focus lost, minimised, Escape); false when one began this frame.
  bool CancelContacts();
  bool CanEnd(int id) const;
  // Arrows and WASD (or a controller's left stick) steer like a finger dragged from the screen centre, so the
  // finger's steering works by key.
  void SteerByKeys();

  int BeginTouch(Vector2 position);
  Touch* FindTouch(int id);
  void MoveTouch(int id, Vector2 position);
  void EndTouch(int id, TouchPhase how);

  // Window coordinates (or fractions of the window for touches) to drawable pixels with y up.
  Vector2 FromWindow(float x, float y) const;
  Vector2 FromFraction(float x, float y) const;
  Vector2 DrawableSize() const;

  SDL_Window* window_;
  InputFrame state_;
  // Events that wait for the next frame, and those of the last that waited (kept for their storage).
  std::vector<SDL_Event> waiting_;
  std::vector<SDL_Event> earlier_;
  bool closeRequested_ = false;
  std::map<SDL_FingerID, int> fingers_;
  std::optional<int> mouseTouch_;
  std::vector<int> keyTaps_;  // touches made by Space or Enter, lifted in the next frame
  std::optional<int> keySteer_;
  bool keySteerBlocked_ = false;   // after a cancel, until every steering key is up
  bool controllersReady_ = false;  // the controller subsystem could be started
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  std::map<SDL_JoystickID, Vector2> sticks_;  // each controller's left stick as steering
};

}  // namespace Platform
