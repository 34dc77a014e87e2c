// Pictures of the kitchen at several window sizes from one game: the autoplayer plays a level off-screen at the
// portrait window's size, and the last frame is drawn once at each size asked for, so that the look and the HUD
// can be checked at every shape of window (portrait, a phone's full resolution, landscape, a small window).
//
// Usage: render_window_sizes LEVEL SEED SECONDS PREFIX [WIDTHxHEIGHT...]
// Writes PREFIX-WIDTHxHEIGHT.png for each size (default 540x960 1080x1920 960x540 320x480).
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/registration.h"
#include "autoplay/autoplayer.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "engine/window/window.h"
#include "input/joystick_overlay.h"
#include "input/mobile_input.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    fmt::print(stderr, "usage: render_window_sizes LEVEL SEED SECONDS PREFIX [WIDTHxHEIGHT...]\n");
    return 2;
  }
  const int level = std::atoi(argv[1]);
  const unsigned seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  const int frames = static_cast<int>(std::atof(argv[3]) * 60);
  const std::string prefix = argv[4];
  std::vector<std::string> sizes(argv + 5, argv + argc);
  if (sizes.empty()) sizes = {"540x960", "1080x1920", "960x540", "320x480"};

  Platform::ScopedLogCapture quiet;
  RegisterGame();
  auto store = Platform::Store::OpenInMemory();
  Platform::UseStore(store.get());
  store->SetInt("Level.027!4#", level);
  Platform::Random::Seed(seed);
  Platform::CosmeticRandom().Seed(seed);
  MobileInput::ResetState();
  // As in the game: the bot's finger draws no joystick.
  JoystickOverlay::hidden = true;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Platform::WindowSettings settings;
  settings.hidden = true;
  settings.vsync = false;
  std::string why;
  auto window = Platform::Window::Open(settings, &why);
  Platform::Engine engine;
  auto renderer = window ? Platform::Renderer::Create(engine, &why) : nullptr;
  if (!renderer) {
    fmt::print(stderr, "render_window_sizes: {}\n", why);
    return 1;
  }
  Platform::ScriptedInput input;
  input.SetScreenSize(window->DrawableSize());
  engine.SetInputBackend(&input);
  engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
  Autoplayer autoplayer(input);
  engine.Start();
  for (int i = 0; i < frames; ++i) {
    autoplayer.Think();
    engine.StepFrame(1.0f / 60.0f);
    // Particles and tweens the renderer keeps step with the frames drawn.
    if (i + 90 >= frames) renderer->DrawFrame(window->DrawableSize());
  }
  int status = 0;
  for (const std::string& size : sizes) {
    int width = 0, height = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
      fmt::print(stderr, "render_window_sizes: {} is not WIDTHxHEIGHT\n", size);
      return 2;
    }
    renderer->DrawFrame(Platform::Vector2(width, height));
    const std::string path = fmt::format("{}-{}.png", prefix, size);
    if (!Platform::WritePng(renderer->ReadPixels(), path, &why)) {
      fmt::print(stderr, "render_window_sizes: {}: {}\n", path, why);
      status = 1;
    }
  }
  Platform::UseStore(nullptr);
  return status;
}
