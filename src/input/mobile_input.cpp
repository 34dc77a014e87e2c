#include "input/mobile_input.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "foundation/math.h"

using Platform::Vector2;
using Utility::Math::MathExtensions::clamp;

Platform::Ref<MobileInput> MobileInput::main;
DisabledInput MobileInput::disabled;

bool MobileInput::_touchDown = false;
bool MobileInput::_touchUp = false;
bool MobileInput::_touching = false;
bool MobileInput::_moving = false;
Vector2 MobileInput::_anchor{0, 0};
Vector2 MobileInput::_rel{0, 0};
Vector2 MobileInput::_pos{0, 0};
Vector2 MobileInput::_dpos{0, 0};
Vector2 MobileInput::_screen{0, 0};
float MobileInput::_timer = 0;
Vector2 MobileInput::_releaseDisplacement{0, 0};

namespace {
float SquaredLength(Vector2 v) { return v.x * v.x + v.y * v.y; }
}  // namespace

bool MobileInput::tap() { return _touchUp && _timer < 0.2f && SquaredLength(_releaseDisplacement) < 25; }

bool MobileInput::Swipe(Direction direction) {
  if (_timer > 0.5f || !_touchUp) return false;
  const Vector2 d = _releaseDisplacement;
  if (SquaredLength(d) < 10000) return false;
  if (direction == Direction::All) return true;
  float angle = std::atan2(d.y, d.x) * 57.29578f + 360;
  angle -= std::floor(angle / 360) * 360;
  angle = clamp(angle, 0, 360);
  // Right also accepts angles just below 360.
  const float error = std::abs(angle - static_cast<float>(direction));
  return error < 30 || error > 330;
}

void MobileInput::UpdateValues(bool touching, bool moving, bool touchDown, bool touchUp, Vector2 pos, Vector2 anchor) {
  _touching = touching;
  _moving = moving;
  _touchDown = touchDown;
  _touchUp = touchUp;
  _pos = pos;
  _anchor = anchor;
}

void MobileInput::DeviceHandler(float movementDecay) {
  using Platform::TouchPhase;
  if (Platform::Input::TouchCount() == 0) {
    UpdateValues(false, false, false, false, _pos, _anchor);
  } else {
    // Further fingers are ignored.
    const Platform::Touch touch = Platform::Input::TouchAt(0);
    const Vector2 p = touch.position;
    switch (touch.phase) {
      case TouchPhase::Began:
        _timer = 0;
        _rel = p;
        UpdateValues(true, false, true, false, p, p);
        break;
      case TouchPhase::Moved:
        UpdateValues(true, true, false, false, p, _anchor);
        break;
      case TouchPhase::Stationary:
        UpdateValues(true, false, false, false, p, _anchor);
        break;
      case TouchPhase::Ended:
        RememberRelease(p);
        UpdateValues(false, false, false, true, p, p);
        break;
      case TouchPhase::Cancelled:
        RememberRelease(p);
        UpdateValues(false, false, false, false, p, p);
        break;
    }
    // Both the frame the touch began in and the one it ended in count.
    _timer += Platform::Time::FrameDuration();
  }
  SmoothRelativePoint(movementDecay);
}

void MobileInput::EditorHandler(float movementDecay) {
  _touchDown = Platform::Input::PointerPressed(0);
  _touchUp = Platform::Input::PointerReleased(0);
  if (_touchDown) {
    _timer = 0;
    _anchor = Platform::Input::PointerPosition();
    _pos = _anchor;
    _dpos = _pos;
    _rel = _anchor;
    _moving = false;
  }
  if (Platform::Input::PointerHeld(0)) {
    _touching = true;
    _pos = Platform::Input::PointerPosition();
    _timer += Platform::Time::FrameDuration();
    // Moving means away from the press point, not moved in this frame.
    _moving = SquaredLength(_pos - _dpos) > 0.1f;
  } else {
    // _touching still holds the previous frame's value: a held button ends now.
    if (_touching || _touchUp) RememberRelease(_pos);
    _touching = false;
    _moving = false;
    _anchor = _pos;
  }
  SmoothRelativePoint(movementDecay);
}

void MobileInput::SmoothRelativePoint(float movementDecay) { _rel += (_pos - _rel) * clamp(movementDecay, 0, 1); }

void MobileInput::BeforeFirstFrame() {
  // Taken here; a resize later scales the points with it (FollowScreenSize).
  _screen =
      Vector2(static_cast<float>(Platform::Input::ScreenWidth()), static_cast<float>(Platform::Input::ScreenHeight()));
  _pos = _screen * 0.5f;
  _dpos = _pos;
  _anchor = _pos;
  _rel = _pos;
  _timer = 0;
}

// The window may be resized while a level runs: the points scale with the screen, so that a drag in progress
// keeps its share of the screen and the joystick answers it as before.
void MobileInput::FollowScreenSize() {
  const Vector2 screen(static_cast<float>(Platform::Input::ScreenWidth()),
                       static_cast<float>(Platform::Input::ScreenHeight()));
  if (screen == _screen || _screen.x <= 0 || _screen.y <= 0 || screen.x <= 0 || screen.y <= 0) return;
  const Vector2 scale = screen / _screen;
  _anchor *= scale;
  _rel *= scale;
  _pos *= scale;
  _dpos *= scale;
  _releaseDisplacement *= scale;
  _screen = screen;
}

// Which handler runs: any touch in this frame drives the touch handler; otherwise a primary pointer button that
// is held, pressed or released in this frame drives the pointer handler. A frame with neither runs the touch
// handler's no-touch path. If a contact is still in progress then, its end never arrived (the stream switched
// between touch and pointer, or the window lost focus); it is ended first like a cancelled touch, so that no
// drag stays stuck on the joystick.
void MobileInput::OnFrame() {
  FollowScreenSize();
  if (Platform::Input::TouchCount() > 0) {
    DeviceHandler(movementDecay);
    return;
  }
  if (Platform::Input::PointerHeld(0) || Platform::Input::PointerPressed(0) || Platform::Input::PointerReleased(0)) {
    EditorHandler(movementDecay);
    return;
  }
  if (_touching) {
    RememberRelease(_pos);
    _anchor = _pos;
  }
  DeviceHandler(movementDecay);
}

void MobileInput::SetStateForTesting(const State& state) {
  _touchDown = state.touchDown;
  _touchUp = state.touchUp;
  _touching = state.touching;
  _moving = state.moving;
  _anchor = state.anchor;
  _rel = state.rel;
  _pos = state.pos;
  _dpos = state.dpos;
  _screen = state.screen;
  _timer = state.timer;
  _releaseDisplacement = state.releaseDisplacement;
}

void MobileInput::ResetState() {
  SetStateForTesting(State{});
  main.reset();
}
