#pragma once
// A hidden window on SDL's off-screen driver (unless SDL_VIDEODRIVER names another), and SDL events to push into
// it as if a player made them: for tests of the window's input and the windowed loop.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/window/window.h"

namespace TestWindow {

// The window, or nullptr with the reason when no GL context can be made here at all (the test then skips).
inline std::unique_ptr<Platform::Window> Open(int width, int height, std::string* why) {
  setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/0);
  Platform::WindowSettings settings;
  settings.width = width;
  settings.height = height;
  settings.hidden = true;
  settings.vsync = false;
  return Platform::Window::Open(settings, why);
}

// The SDL window behind the current GL context: the one Open made.
inline SDL_Window* Current() { return SDL_GL_GetCurrentWindow(); }

inline void Push(SDL_Event event) { SDL_PushEvent(&event); }

// Left button down or up at window coordinates x, y (y down from the top, as SDL gives them).
inline void MouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(Current());
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  Push(e);
}

inline void MouseMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(Current());
  e.motion.x = x;
  e.motion.y = y;
  Push(e);
}

// A finger of the touch screen at fractions x, y of the window (y down from the top).
inline void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1;
  e.tfinger.windowID = SDL_GetWindowID(Current());
  Push(e);
}

inline void Key(bool down, SDL_Keycode key) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(Current());
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  Push(e);
}

inline void WindowEvent(SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(Current());
  e.window.event = what;
  Push(e);
}

}  // namespace TestWindow
