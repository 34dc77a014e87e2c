// The window backend: an SDL2 window with an OpenGL context, whose events become the engine's raw input.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <cstdlib>
#include <string_view>

#include "platform/window.h"

namespace Platform {
namespace {

// SDL falls back to its off-screen driver when no display answers; a player asking for a window then gets
// none, so that counts as "no display" unless the off-screen driver was asked for by name.
bool AskedForDriver(std::string_view driver) {
  // getenv gives null when the variable is not set, which counts as not asked for.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked != nullptr && driver == asked;
}

class SdlInput : public InputBackend {
 public:
  explicit SdlInput(SDL_Window* window) : window_(window) {}

  void Poll(InputFrame& frame) override {
    // Touches that ended were reported by the frame before, so they go now; those left count as
    // held still.
    std::erase_if(frame.touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled; });
    for (Touch& t : frame.touches) t.phase = TouchPhase::Stationary;
    frame.pointerPressed = {};
    frame.pointerReleased = {};
    SDL_Event event;
    // Empties the queue each frame. The size is read afterwards, so it takes in a resize among
    // these events.
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) closeRequested_ = true;
    }
    int w = 0, h = 0;
    // Counts pixels, which on a high-density display can be more than the window's own units.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    frame.screenSize = {static_cast<float>(w), static_cast<float>(h)};
  }

  // Stays set once a quit event has come.
  bool closeRequested_ = false;

 private:
  SDL_Window* window_;
};

class SdlWindow : public Window {
 public:
  SdlWindow(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context), input_(window) {}
  // The context goes before its window, and the video subsystem last, which pairs with the start
  // in Window::Open. OpenGL objects must be deleted before this runs.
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
  bool CloseRequested() const override { return input_.closeRequested_; }
  void Present() override { SDL_GL_SwapWindow(window_); }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  SdlInput input_;
};

}  // namespace

// Leaves the new context current on the calling thread, ready for a renderer. Failure returns
// null, with the reason in error when one was passed, and undoes the steps already taken.
std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string* error) {
  auto fail = [&](std::string reason) -> std::unique_ptr<Window> {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail(fmt::format("no display could be opened ({})", SDL_GetError()));
  const char* driver = SDL_GetCurrentVideoDriver();
  // A hidden window needs no display, so it may run on these drivers.
  if (!settings.hidden && driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy") &&
      !AskedForDriver(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("no display could be opened");
  }
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        settings.width, settings.height, flags);
  if (!window) {
    // The message is built before the clean-up, whose SDL calls could replace the error text.
    std::string reason = fmt::format("no window could be opened ({})", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(reason);
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::string reason = fmt::format("no OpenGL 3.3 context ({})", SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(reason);
  }
  // Applies to the current context, so it has to follow SDL_GL_CreateContext.
  SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
  // From here on the SdlWindow owns the window, the context and the subsystem's start.
  return std::make_unique<SdlWindow>(window, context);
}

}  // namespace Platform
