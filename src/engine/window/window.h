#pragma once
// A window on the player's display with an OpenGL context, and the input that reaches it. Game code sees only
// this header; the SDL2 backend lives in backends/.
#include <memory>
#include <string>

#include "engine/core/math_types.h"
#include "engine/input/input.h"

namespace Platform {

struct WindowSettings {
  std::string title = "Eight Slices";
  // Logical size in screen coordinates; shrunk to fit the display.
  int width = 540;
  int height = 960;
  bool resizable = true;
  bool vsync = true;
  // A window that is never shown (tests, benchmarks); it still has a drawable of the asked size.
  bool hidden = false;
};

class Window {
 public:
  // Opens a window whose OpenGL 3.3 core context is made current on this thread, shrunk to fit the display
  // with its shape kept. When no display can be opened, returns nullptr and says why in *error. Only a hidden
  // window falls back to SDL's off-screen driver by itself; SDL_VIDEODRIVER=offscreen asks for it by name.
  static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string* error);

  virtual ~Window() = default;

  // Size of the framebuffer in pixels (larger than the logical size on high-DPI screens).
  virtual Vector2 DrawableSize() const = 0;
  // The window's events as the engine's raw input; the engine polls it once a frame.
  virtual InputBackend& Input() = 0;
  // True once the player asked to close the window.
  virtual bool CloseRequested() const = 0;
  // True while the player minimised the window: nothing drawn would be seen.
  virtual bool Minimised() const = 0;
  // True when nobody sees the window (hidden, or SDL's off-screen driver): frames need not wait for the clock.
  virtual bool OffScreen() const = 0;
  // Shows the frame drawn since the last call.
  virtual void Present() = 0;
  // True when whatever shows the frames also paces them (a browser's animation frames): waiting for the clock
  // between frames would only stall it.
  virtual bool PacedByHost() const { return false; }
};

}  // namespace Platform
