/*
 * Turns SDL's event queue into one raw input frame per Poll. Poll ages state_ from the last frame,
 * lifts the key taps, applies the waiting events and then the new ones, derives the axes and the
 * steering finger from keys and sticks, and copies state_ out. Mouse, fingers, tap keys and
 * steering all become entries in state_.touches, tied to their source by the id that BeginTouch
 * returns. A handler that returns false must leave state_ as it was, because the same event is
 * applied again in the next frame.
 */
#include "engine/input/sdl/sdl_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace Platform {
namespace {

// Key names as the game spells them: SDL's names in lower case ("space", "a", "left", "return", "escape").
std::string KeyName(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

bool IsTapKey(SDL_Keycode key) { return key == SDLK_SPACE || key == SDLK_RETURN || key == SDLK_KP_ENTER; }

bool InProgress(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled; }

// Pointer buttons in the engine's order: left, right, middle.
int ButtonIndex(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// The key name that a controller's Start button stands for: it pauses and resumes as Escape does.
constexpr const char* kStartKey = "escape";

}  // namespace

// Keeps the direction of the tilt and rescales its length so that the edge of the dead zone gives
// 0 and full tilt gives 1. A half tilt to the right gives (0.5 - 0.25) / 0.75, about 0.33; a
// corner push whose raw length exceeds 1 is capped at 1.
Vector2 StickSteering(Sint16 x, Sint16 y) {
  const Vector2 raw{static_cast<float>(x) / 32767.0f, -static_cast<float>(y) / 32767.0f};
  const float length = std::sqrt(raw.x * raw.x + raw.y * raw.y);
  // This return also keeps a stick at exact rest, with length 0, away from the division by length
  // below.
  if (length <= SdlInput::kStickDeadZone) return {0, 0};
  const float strength = std::min((length - SdlInput::kStickDeadZone) / (1 - SdlInput::kStickDeadZone), 1.0f);
  return raw * (strength / length);
}

SdlInput::SdlInput(SDL_Window* window) : window_(window) {
  // Without the subsystem the game still plays by touch, mouse and keys. Controllers already plugged in arrive
  // as device events, like those plugged in later.
  controllersReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlInput::~SdlInput() {
  for (const auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
  // Runs after the controllers are closed, and only to pair with an init that succeeded.
  if (controllersReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::Poll(InputFrame& frame) {
  // Has to run before any event: held touches turn stationary here, which is what lets CanEnd
  // accept their end in this frame.
  CarryOver(state_);
  // A key tap is down for exactly one frame.
  for (int id : keyTaps_)
    if (FindTouch(id)) EndTouch(id, TouchPhase::Ended);
  keyTaps_.clear();

  // Events wait in order: once one has to wait for the next frame, every later one waits behind it.
  earlier_.clear();
  // The swap leaves waiting_ empty, so events that must wait again can be pushed there while the
  // old ones are read. If a mouse press and its release arrive in one Poll, the press shows now
  // and the release goes to the next frame.
  earlier_.swap(waiting_);
  for (const SDL_Event& event : earlier_)
    if (!waiting_.empty() || !Apply(event)) waiting_.push_back(event);
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (!waiting_.empty() || !Apply(event)) waiting_.push_back(event);

  // Comes after all events so that it sees the final keys, sticks and touches of this frame.
  SteerByKeys();
  state_.screenSize = DrawableSize();
  frame = state_;
}

bool SdlInput::Apply(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      closeRequested_ = true;
      return true;
    case SDL_APP_WILLENTERBACKGROUND: {
      if (!CancelContacts()) return false;
      state_.minimised = true;
      return true;
    }
    case SDL_WINDOWEVENT:
      return ApplyWindowEvent(event.window);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return ApplyKey(event.key);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Mouse events that SDL makes up from touches are already here as touches.
      return event.button.which == SDL_TOUCH_MOUSEID || ApplyMouseButton(event.button);
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
      if (mouseTouch_ && !CanEnd(*mouseTouch_)) return false;  // the press frame shows the press point only
      ApplyMouseMotion(event.motion);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      ApplyControllerDevice(event.cdevice);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      return ApplyControllerButton(event.cbutton);
    case SDL_CONTROLLERAXISMOTION:
      ApplyControllerAxis(event.caxis);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      // Touches that SDL makes up from the mouse are already here as the mouse.
      return event.tfinger.touchId == SDL_MOUSE_TOUCHID || ApplyFinger(event.tfinger);
    default:
      return true;
  }
}

bool SdlInput::ApplyWindowEvent(const SDL_WindowEvent& event) {
  if (event.windowID != SDL_GetWindowID(window_)) return true;  // another window's
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // The cancel comes first: if a touch began in this frame the whole event waits, and neither
      // the flag nor the keys change yet.
      if (!CancelContacts()) return false;
      state_.focusLost = true;
      // Keys let go elsewhere never come back up here.
      for (const std::string& key : state_.keysHeld) state_.keysReleased.insert(key);
      state_.keysHeld.clear();
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      state_.focusGained = true;
      return true;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      if (!CancelContacts()) return false;
      state_.minimised = true;
      return true;
    case SDL_WINDOWEVENT_CLOSE:
      closeRequested_ = true;
      return true;
    default:
      return true;
  }
}

bool SdlInput::ApplyKey(const SDL_KeyboardEvent& event) {
  if (event.repeat) return true;
  const std::string name = KeyName(event.keysym.sym);
  if (name.empty()) return true;
  if (event.type == SDL_KEYUP) {
    // A key that is no longer held, for instance because a focus loss already released it, reports
    // no second release.
    if (state_.keysHeld.erase(name) > 0) state_.keysReleased.insert(name);
    return true;
  }
  // Escape cancels the contacts before it is recorded as a key, so a touch that began in this
  // frame delays the whole key press.
  if (event.keysym.sym == SDLK_ESCAPE && !CancelContacts()) return false;
  state_.keysHeld.insert(name);
  state_.keysPressed.insert(name);
  if (IsTapKey(event.keysym.sym)) keyTaps_.push_back(BeginTouch(DrawableSize() * 0.5f));
  return true;
}

bool SdlInput::ApplyMouseButton(const SDL_MouseButtonEvent& event) {
  const int button = ButtonIndex(event.button);
  if (button < 0) return true;
  const Vector2 p = FromWindow(static_cast<float>(event.x), static_cast<float>(event.y));
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    // A new left press would have to cancel the old mouse touch, so it waits while that touch is
    // still in its first frame.
    if (button == 0 && mouseTouch_ && !CanEnd(*mouseTouch_)) return false;
    state_.pointerHeld[button] = true;
    state_.pointerPressed[button] = true;
    state_.pointerPosition = p;
    if (button == 0) {
      if (mouseTouch_) EndTouch(*mouseTouch_, TouchPhase::Cancelled);  // a release that never came
      mouseTouch_ = BeginTouch(p);
    }
    return true;
  }
  // A release waits while its press is new in this frame. For the left button the touch behind it
  // must also have shown its Began phase.
  if (state_.pointerPressed[button] || (button == 0 && mouseTouch_ && !CanEnd(*mouseTouch_))) return false;
  if (state_.pointerHeld[button]) state_.pointerReleased[button] = true;
  state_.pointerHeld[button] = false;
  state_.pointerPosition = p;
  if (button == 0) {
    if (mouseTouch_) {
      // The move to the release point has to precede the end, because MoveTouch ignores a touch
      // that is no longer in progress.
      MoveTouch(*mouseTouch_, p);
      EndTouch(*mouseTouch_, TouchPhase::Ended);
    }
    mouseTouch_.reset();
  }
  return true;
}

void SdlInput::ApplyMouseMotion(const SDL_MouseMotionEvent& event) {
  const Vector2 p = FromWindow(static_cast<float>(event.x), static_cast<float>(event.y));
  state_.pointerPosition = p;
  if (mouseTouch_) MoveTouch(*mouseTouch_, p);
}

bool SdlInput::ApplyFinger(const SDL_TouchFingerEvent& event) {
  const Vector2 p = FromFraction(event.x, event.y);
  if (event.type == SDL_FINGERDOWN) {
    fingers_[event.fingerId] = BeginTouch(p);
    return true;
  }
  const auto finger = fingers_.find(event.fingerId);
  if (finger == fingers_.end()) return true;  // cancelled earlier
  // Motion waits here as well as the lift, so the first frame of a touch shows the point where the
  // finger landed.
  if (!CanEnd(finger->second)) return false;
  MoveTouch(finger->second, p);
  if (event.type == SDL_FINGERUP) {
    EndTouch(finger->second, TouchPhase::Ended);
    fingers_.erase(finger);
  }
  return true;
}

void SdlInput::ApplyControllerDevice(const SDL_ControllerDeviceEvent& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    // Added events carry the device index; everything after names the instance.
    SDL_GameController* controller = SDL_GameControllerOpen(event.which);
    if (!controller) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (controllers_.contains(id)) {
      SDL_GameControllerClose(controller);  // told twice (plugged in as the subsystem started)
      return;
    }
    controllers_[id] = controller;
    return;
  }
  const auto it = controllers_.find(event.which);
  if (it == controllers_.end()) return;
  SDL_GameControllerClose(it->second);
  controllers_.erase(it);
  sticks_.erase(event.which);  // a stick pulled out mid-drag lets go of the finger
}

bool SdlInput::ApplyControllerButton(const SDL_ControllerButtonEvent& event) {
  const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
  switch (event.button) {
    case SDL_CONTROLLER_BUTTON_A:
      // The button's release needs no handling, since the next Poll lifts the tap by itself.
      if (down) keyTaps_.push_back(BeginTouch(DrawableSize() * 0.5f));
      return true;
    case SDL_CONTROLLER_BUTTON_START:
      if (!down) {
        if (state_.keysHeld.erase(kStartKey) > 0) state_.keysReleased.insert(kStartKey);
        return true;
      }
      if (!CancelContacts()) return false;
      state_.keysHeld.insert(kStartKey);
      state_.keysPressed.insert(kStartKey);
      return true;
    default:
      return true;
  }
}

void SdlInput::ApplyControllerAxis(const SDL_ControllerAxisEvent& event) {
  if (event.axis != SDL_CONTROLLER_AXIS_LEFTX && event.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  const auto it = controllers_.find(event.which);
  if (it == controllers_.end()) return;
  // Both axes are read from the controller because the event carries just one, and the dead zone
  // is measured on the whole tilt.
  sticks_[event.which] = StickSteering(SDL_GameControllerGetAxis(it->second, SDL_CONTROLLER_AXIS_LEFTX),
                                       SDL_GameControllerGetAxis(it->second, SDL_CONTROLLER_AXIS_LEFTY));
}

bool SdlInput::CancelContacts() {
  // One pass checks and a second one changes, so a refusal leaves every touch untouched and the
  // waiting event can be retried whole.
  for (const Touch& t : state_.touches)
    if (InProgress(t) && !CanEnd(t.id)) return false;
  for (Touch& t : state_.touches)
    if (InProgress(t)) t.phase = TouchPhase::Cancelled;
  // The ids are forgotten along with the touches: BeginTouch reuses free ids, and a stale one
  // could later name a different touch.
  fingers_.clear();
  mouseTouch_.reset();  // the rest of that press moves the pointer only
  // Keys still held would otherwise start a new steering touch straight away. SteerByKeys lifts
  // the block once no steering key or stick is active.
  if (keySteer_) keySteerBlocked_ = true;
  keySteer_.reset();
  keyTaps_.clear();
  return true;
}

// Refuses only while the touch is in its Began phase, which an end in the same frame would
// overwrite. An id with no touch passes.
bool SdlInput::CanEnd(int id) const {
  return std::none_of(state_.touches.begin(), state_.touches.end(),
                      [id](const Touch& t) { return t.id == id && t.phase == TouchPhase::Began; });
}

void SdlInput::SteerByKeys() {
  auto held = [this](const char* arrow, const char* letter) {
    return state_.keysHeld.contains(arrow) || state_.keysHeld.contains(letter);
  };
  // Opposite keys cancel out: right and left together give 0. They still count in anyHeld, so
  // holding both does not lift the block after a cancel.
  float h = static_cast<float>(held("right", "d")) - static_cast<float>(held("left", "a"));
  float v = static_cast<float>(held("up", "w")) - static_cast<float>(held("down", "s"));
  bool anyHeld = held("right", "d") || held("left", "a") || held("up", "w") || held("down", "s");
  // Without keys, the first controller's stick that is out of its dead zone steers, at the keys' scale.
  if (h == 0 && v == 0)
    for (const auto& [id, stick] : sticks_)
      if (stick != Vector2(0, 0)) {
        h = stick.x;
        v = stick.y;
        anyHeld = true;
        break;
      }
  state_.horizontal = h;
  state_.vertical = v;
  if (!anyHeld) keySteerBlocked_ = false;

  const bool steering = h != 0 || v != 0;
  const Vector2 centre = DrawableSize() * 0.5f;
  if (!keySteer_) {
    // Steering starts only when the touch list is empty. Even a touch that ended in this frame is
    // still listed and holds it back.
    if (steering && !keySteerBlocked_ && state_.touches.empty()) keySteer_ = BeginTouch(centre);
    return;
  }
  const Touch* touch = FindTouch(*keySteer_);
  if (!touch || !InProgress(*touch)) {
    keySteer_.reset();
    return;
  }
  if (touch->phase == TouchPhase::Began) return;  // its moves and its end show from the next frame
  if (!steering) {
    EndTouch(*keySteer_, TouchPhase::Ended);
    keySteer_.reset();
    return;
  }
  // A third of the screen from the centre, no farther on a diagonal.
  const float length = std::sqrt(h * h + v * v);
  // Dividing by at least 1 shortens a diagonal but never stretches a gentle stick tilt. On a 1080
  // by 1920 drawable, right alone targets (900, 960), while right and up together target about
  // (795, 1413).
  const Vector2 direction = Vector2(h, v) / std::max(length, 1.0f);
  const Vector2 target = centre + direction * centre * (2.0f / 3.0f);
  if (target != touch->position) MoveTouch(*keySteer_, target);
}

int SdlInput::BeginTouch(Vector2 position) {
  // Takes the lowest id not in the list: with 0 and 2 present, the new touch gets 1. The push
  // below may move the list's storage, so pointers from an earlier FindTouch must not be used
  // after this call.
  int id = 0;
  while (FindTouch(id)) ++id;
  state_.touches.push_back({id, TouchPhase::Began, position});
  return id;
}

Touch* SdlInput::FindTouch(int id) {
  auto it = std::find_if(state_.touches.begin(), state_.touches.end(), [id](const Touch& t) { return t.id == id; });
  return it == state_.touches.end() ? nullptr : &*it;
}

void SdlInput::MoveTouch(int id, Vector2 position) {
  Touch* t = FindTouch(id);
  if (!t || !InProgress(*t)) return;
  // A touch in its Began phase keeps that phase even when its position changes, and a move to the
  // same point leaves a stationary touch stationary.
  if (t->position != position && t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
  t->position = position;
}

void SdlInput::EndTouch(int id, TouchPhase how) {
  // The first ending wins: a touch already ended or cancelled keeps its phase, and an unknown id
  // does nothing.
  if (Touch* t = FindTouch(id); t && InProgress(*t)) t->phase = how;
}

Vector2 SdlInput::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// For an 800 by 600 window with a 1600 by 1200 drawable, the point (100, 50) becomes (200, 1100).
// A window side of 0 uses a scale of 1 instead of dividing by zero.
Vector2 WindowToDrawable(Vector2 point, Vector2 windowSize, Vector2 drawableSize) {
  const float sx = windowSize.x > 0 ? drawableSize.x / windowSize.x : 1;
  const float sy = windowSize.y > 0 ? drawableSize.y / windowSize.y : 1;
  return {point.x * sx, drawableSize.y - point.y * sy};
}

Vector2 SdlInput::FromWindow(float x, float y) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return WindowToDrawable({x, y}, {static_cast<float>(w), static_cast<float>(h)}, DrawableSize());
}

Vector2 SdlInput::FromFraction(float x, float y) const {
  const Vector2 drawable = DrawableSize();
  // The fraction counts y from the top, so it is flipped before scaling: (0.25, 0.25) on a 1000 by
  // 2000 drawable gives (250, 1500).
  return {x * drawable.x, (1 - y) * drawable.y};
}

}  // namespace Platform
