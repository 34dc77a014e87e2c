#pragma once
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "input/disabled_input.h"

// Turns the raw touch (or pointer) stream into class-wide per-frame facts that any code can query without a
// reference: is a finger down, did it just go down or up, where is it, how far has it been dragged, how long
// has it been held, was the last contact a tap. One tracker in the scene advances the state every frame.
// Positions are screen pixels, x right and y up; times are seconds.
class MobileInput : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("MobileInput")
  // Runs before the readers so that they see this frame's facts rather than the previous frame's.
  int ExecutionOrder() const override { return -500; }

  // Swipe directions in degrees counter-clockwise from +x; All accepts any direction.
  enum class Direction { Right = 0, Up = 90, Left = 180, Down = 270, All = 360 };

  // The tracker created last.
  static Platform::Ref<MobileInput> main;
  // The steering source of every character that is switched off. It lives on no node and the engine never
  // sees it, so it gets no hooks and cannot be destroyed with a scene: references to it stay valid for the
  // whole run. Do not ask for its Node() or hand it to Engine::Destroy.
  static DisabledInput disabled;

  // Fraction of the gap to the touch point that the relative point closes each frame; clamped into 0..1.
  float movementDecay = 0.8f;

  static bool touching() { return _touching; }
  static bool moving() { return _moving; }
  static bool touchDown() { return _touchDown; }
  static bool touchUp() { return _touchUp; }
  static Platform::Vector2 touchPoint() { return _pos; }
  static Platform::Vector2 anchorPoint() { return _anchor; }
  static Platform::Vector2 relativePoint() { return _rel; }
  static Platform::Vector2 screenSize() { return _screen; }
  static float touchTime() { return _timer; }
  // How far the finger has been dragged from where it went down; (0, 0) once the touch is over.
  static Platform::Vector2 Displacement() { return _pos - _anchor; }
  static Platform::Vector2 displacement() { return Displacement(); }
  // How far the finger is ahead of its smoothed trail.
  static Platform::Vector2 Movement() { return _pos - _rel; }
  static Platform::Vector2 movement() { return Movement(); }
  // A short, nearly still touch that lifted in this frame.
  static bool tap();
  // A quick touch that lifted in this frame after travelling at least 100 px within 30 degrees of direction.
  static bool Swipe(Direction direction);

  // Writes the per-frame flags, position and anchor in one step.
  static void UpdateValues(bool touching, bool moving, bool touchDown, bool touchUp, Platform::Vector2 pos,
                           Platform::Vector2 anchor);
  // Advances the state from the first touch of this frame.
  static void DeviceHandler(float movementDecay);
  // Advances the state from the primary pointer button and the pointer position.
  static void EditorHandler(float movementDecay);

  // The whole class-wide state, for tests that need a given situation.
  struct State {
    bool touchDown = false;
    bool touchUp = false;
    bool touching = false;
    bool moving = false;
    Platform::Vector2 anchor{0, 0};
    Platform::Vector2 rel{0, 0};
    Platform::Vector2 pos{0, 0};
    Platform::Vector2 dpos{0, 0};
    Platform::Vector2 screen{0, 0};
    float timer = 0;
    // Press point to release point of the last touch that ended.
    Platform::Vector2 releaseDisplacement{0, 0};
  };
  static void SetStateForTesting(const State& state);
  // Back to the state before any use: everything zero or false, no tracker. The shared disabled source stays.
  static void ResetState();

 protected:
  void OnCreated() override { main = this; }
  void BeforeFirstFrame() override;
  void OnFrame() override;

 private:
  // Remembers how far the ending contact travelled from its press point to releasePoint.
  static void RememberRelease(Platform::Vector2 releasePoint) { _releaseDisplacement = releasePoint - _anchor; }
  static void SmoothRelativePoint(float movementDecay);
  static void FollowScreenSize();

  static bool _touchDown;
  static bool _touchUp;
  static bool _touching;
  static bool _moving;
  static Platform::Vector2 _anchor;
  static Platform::Vector2 _rel;
  static Platform::Vector2 _pos;
  static Platform::Vector2 _dpos;
  static Platform::Vector2 _screen;
  static float _timer;
  // The anchor collapses in the release frame, so the gestures read the travel remembered here instead.
  static Platform::Vector2 _releaseDisplacement;
};
