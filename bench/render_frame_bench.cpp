// What drawing costs: frames of the kitchen at 540 x 960 in the middle of play, for a small, a middling and a
// large level, each drawn the two ways a frame can go: straight into the window and presented, as a player's
// frames are (window:1), and kept off-screen with the copy to the window, as a run that ends on a screenshot
// draws them (window:0). Each frame is timed in its two halves, the game step (with the autoplayer thinking)
// and the draw (up to the GPU finishing), side by side in one run, with the draw calls each frame made, and the
// main thread's CPU time over both (main_cpu_ms). On a software rasteriser the draw's CPU time over all threads
// (draw_cpu_ms) is the steadier figure on a busy machine; the wall time (frame_ms, draw_ms) is what a player
// waits. The window is SDL's off-screen one unless SDL_VIDEODRIVER names another (x11 under Xvfb shows a real
// window); tools/peer-kitchen draws the same kitchen in a peer engine for comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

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
#include "input/mobile_input.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of every thread of the process, in seconds: the work a frame took, however busy the machine is
// (a software rasteriser draws on worker threads).
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time of this thread alone, the game's main thread, in seconds.
double MainThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames played before timing starts, so the kitchen is busy: pizzas on the rack, customers queueing.
constexpr int kWarmUpFrames = 900;

struct Kitchen {
  Platform::ScopedLogCapture quiet;
  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
  std::unique_ptr<Platform::Window> window;
  Platform::Engine engine;
  Platform::ScriptedInput input;
  Autoplayer autoplayer{input};
  std::unique_ptr<Platform::Renderer> renderer;

  Kitchen(int level, bool intoWindow) : intoWindow(intoWindow) {
    RegisterGame();
    Platform::UseStore(store.get());
    store->SetInt("Level.027!4#", level);
    Platform::Random::Seed(static_cast<unsigned>(level));
    MobileInput::ResetState();
    std::string why;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Platform::WindowSettings settings;
    // A real display shows the window, as a player's; the off-screen driver has nothing to show.
    settings.hidden = std::string_view(std::getenv("SDL_VIDEODRIVER")) == "offscreen";
    settings.vsync = false;
    window = Platform::Window::Open(settings, &why);
    if (window) renderer = Platform::Renderer::Create(engine, &why);
    if (!renderer) {
      fmt::print(stderr, "render_frame_bench: {}\n", why);
      std::exit(1);
    }
    renderer->KeepPictures(!intoWindow);
    input.SetScreenSize(window->DrawableSize());
    engine.SetInputBackend(&input);
    engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
    engine.Start();
    for (int i = 0; i < kWarmUpFrames; ++i) Step();
  }
  ~Kitchen() { Platform::UseStore(nullptr); }

  void Step() {
    autoplayer.Think();
    engine.StepFrame(1.0f / 60.0f);
  }
  void Draw() {
    renderer->DrawFrame(window->DrawableSize());
    if (intoWindow) window->Present();
    renderer->WaitUntilDrawn();
  }

  bool intoWindow;
};

void KitchenFrame(benchmark::State& state) {
  Kitchen kitchen(static_cast<int>(state.range(0)), state.range(1) != 0);
  double stepSeconds = 0, drawSeconds = 0, drawCpuSeconds = 0, mainCpuSeconds = 0;
  long long drawCalls = 0, shadowCalls = 0, meshes = 0, casters = 0;
  for (auto _ : state) {
    const double mainBefore = MainThreadCpuSeconds();
    const auto start = Clock::now();
    kitchen.Step();
    const auto stepped = Clock::now();
    const double cpuBefore = ProcessCpuSeconds();
    kitchen.Draw();
    drawCpuSeconds += ProcessCpuSeconds() - cpuBefore;
    const auto drawn = Clock::now();
    mainCpuSeconds += MainThreadCpuSeconds() - mainBefore;
    stepSeconds += std::chrono::duration<double>(stepped - start).count();
    drawSeconds += std::chrono::duration<double>(drawn - stepped).count();
    const Platform::RenderStats stats = kitchen.renderer->Stats();
    drawCalls += stats.drawCalls;
    shadowCalls += stats.shadowDrawCalls;
    meshes += stats.meshes;
    casters += stats.shadowCasters;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["step_ms"] = 1000 * stepSeconds / frames;
  state.counters["draw_ms"] = 1000 * drawSeconds / frames;
  state.counters["draw_cpu_ms"] = 1000 * drawCpuSeconds / frames;
  state.counters["frame_ms"] = 1000 * (stepSeconds + drawSeconds) / frames;
  state.counters["main_cpu_ms"] = 1000 * mainCpuSeconds / frames;
  state.counters["render_share"] = drawSeconds / (stepSeconds + drawSeconds);
  state.counters["draw_calls"] = static_cast<double>(drawCalls) / frames;
  state.counters["shadow_calls"] = static_cast<double>(shadowCalls) / frames;
  state.counters["meshes"] = static_cast<double>(meshes) / frames;
  state.counters["casters"] = static_cast<double>(casters) / frames;
}

BENCHMARK(KitchenFrame)
    ->ArgNames({"level", "window"})
    ->ArgsProduct({{1, 100, 1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
