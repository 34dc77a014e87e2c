// What drawing costs: off-screen frames of the kitchen at 540 x 960 in the middle of play, for a small and a
// large level. Each frame is timed in its two halves, the game step (with the autoplayer thinking) and the
// draw (waiting for the GPU to finish), side by side in one run, with the draw calls each frame made. On a
// software rasteriser the draw's CPU time over all threads (draw_cpu_ms) is the steadier figure on a busy
// machine; the wall time (draw_ms) is what a player waits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <memory>

#include "app/registration.h"
#include "autoplay/autoplayer.h"
#include "input/mobile_input.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "engine/window/window.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of every thread of the process, in seconds: the work a frame took, however busy the machine is
// (a software rasteriser draws on worker threads).
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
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

  explicit Kitchen(int level) {
    RegisterGame();
    Platform::UseStore(store.get());
    store->SetInt("Level.027!4#", level);
    Platform::Random::Seed(static_cast<unsigned>(level));
    MobileInput::ResetState();
    std::string why;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Platform::WindowSettings settings;
    settings.hidden = true;
    settings.vsync = false;
    window = Platform::Window::Open(settings, &why);
    if (window) renderer = Platform::Renderer::Create(engine, &why);
    if (!renderer) {
      fmt::print(stderr, "render_frame_bench: {}\n", why);
      std::exit(1);
    }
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
    renderer->WaitUntilDrawn();
  }
};

void KitchenFrame(benchmark::State& state) {
  Kitchen kitchen(static_cast<int>(state.range(0)));
  double stepSeconds = 0, drawSeconds = 0, drawCpuSeconds = 0;
  long long drawCalls = 0, shadowCalls = 0, meshes = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    kitchen.Step();
    const auto stepped = Clock::now();
    const double cpuBefore = ProcessCpuSeconds();
    kitchen.Draw();
    drawCpuSeconds += ProcessCpuSeconds() - cpuBefore;
    const auto drawn = Clock::now();
    stepSeconds += std::chrono::duration<double>(stepped - start).count();
    drawSeconds += std::chrono::duration<double>(drawn - stepped).count();
    const Platform::RenderStats stats = kitchen.renderer->Stats();
    drawCalls += stats.drawCalls;
    shadowCalls += stats.shadowDrawCalls;
    meshes += stats.meshes;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["step_ms"] = 1000 * stepSeconds / frames;
  state.counters["draw_ms"] = 1000 * drawSeconds / frames;
  state.counters["draw_cpu_ms"] = 1000 * drawCpuSeconds / frames;
  state.counters["render_share"] = drawSeconds / (stepSeconds + drawSeconds);
  state.counters["draw_calls"] = static_cast<double>(drawCalls) / frames;
  state.counters["shadow_calls"] = static_cast<double>(shadowCalls) / frames;
  state.counters["meshes"] = static_cast<double>(meshes) / frames;
}

BENCHMARK(KitchenFrame)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
