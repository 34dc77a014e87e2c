// The window backend: an SDL2 window with an OpenGL context, whose events become the engine's raw input.
#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/input/sdl/sdl_input.h"
#include "engine/media/media_entries.h"
#include "engine/window/window.h"

namespace Platform {
namespace {

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The video drivers to try when SDL_VIDEODRIVER does not name one: every display driver SDL has, but not its
// stand-ins that show nothing (those only for a hidden window), and not Wayland when it cannot be reached at
// all (it would print a stray line about XDG_RUNTIME_DIR before failing).
std::string DriversToTry(bool hidden) {
  const bool waylandReachable =
      Set("XDG_RUNTIME_DIR") || (Set("WAYLAND_DISPLAY") && std::getenv("WAYLAND_DISPLAY")[0] == '/');
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view driver = SDL_GetVideoDriver(i);
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") continue;
    if (driver == "wayland" && !waylandReachable) continue;
    if (!list.empty()) list += ',';
    list += driver;
  }
  if (hidden) list += list.empty() ? "offscreen" : ",offscreen";
  return list;
}

std::string NoDisplayReason() {
  if (!Set("SDL_VIDEODRIVER") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
    return "no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  return fmt::format("no display could be opened ({})", SDL_GetError());
}

// The asked size, shrunk with its shape kept to fit the display's usable area with a margin for the frame.
void FitToDisplay(int& width, int& height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  const double scale = std::min({1.0, 0.95 * usable.w / width, 0.9 * usable.h / height});
  width = std::max(1, static_cast<int>(width * scale));
  height = std::max(1, static_cast<int>(height * scale));
}

class SdlWindow : public Window {
 public:
  SdlWindow(SDL_Window* window, SDL_GLContext context, bool offScreen)
      : window_(window), context_(context), input_(window), offScreen_(offScreen) {}
  ~SdlWindow() override {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  Vector2 DrawableSize() const override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }
  InputBackend& Input() override { return input_; }
  bool CloseRequested() const override { return input_.CloseRequested(); }
  bool Minimised() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }
  bool OffScreen() const override { return offScreen_; }
  void Present() override { SDL_GL_SwapWindow(window_); }
#ifdef __EMSCRIPTEN__
  // The browser shows each frame when the page hands control back, at the display's rate.
  bool PacedByHost() const override { return true; }
#endif

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  SdlInput input_;
  bool offScreen_;
};

}  // namespace

std::unique_ptr<Window> OpenSdlWindow(const WindowSettings& settings, std::string* error) {
  auto fail = [&](std::string reason) -> std::unique_ptr<Window> {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  if (!Set("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, DriversToTry(settings.hidden).c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(NoDisplayReason());
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  const bool offScreen = settings.hidden || driver == "offscreen" || driver == "dummy";

#ifdef __EMSCRIPTEN__
  // The browser's WebGL 2. Its canvas has no alpha unless asked for, and the multisampled frame is blitted onto
  // it only when both have the same channels.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  int width = settings.width, height = settings.height;
#ifndef __EMSCRIPTEN__
  // (A page's canvas takes the size its style gives it, the browser's window.)
  if (!offScreen) FitToDisplay(width, height);
#endif
  // What is still queued was about a window closed before this one, which may have had the same id: being
  // hidden as it closed, it would pause this one.
  SDL_FlushEvents(SDL_WINDOWEVENT, SDL_MULTIGESTURE);
  SDL_Window* window =
      SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window) {
    std::string reason = fmt::format("no window could be opened ({})", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(reason);
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
#ifdef __EMSCRIPTEN__
    std::string reason = fmt::format("this browser offers no WebGL 2 ({})", SDL_GetError());
#else
    std::string reason = fmt::format("no OpenGL 3.3 context ({})", SDL_GetError());
#endif
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(reason);
  }
  SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
  return std::make_unique<SdlWindow>(window, context, offScreen);
}

}  // namespace Platform
