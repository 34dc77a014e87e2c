// How the autoplayer does on each level, played from scratch (empty money, fresh engine): game seconds to the
// level's end, the lowest money on the way, whether it won, and the wall time each simulated second costs (and
// how much of it the autoplayer's own thinking takes).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/registration.h"
#include "autoplay/autoplayer.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "input/mobile_input.h"

namespace {

constexpr double kGiveUpSeconds = 1800;

std::shared_ptr<const Platform::Content> Kitchen() {
  static const auto content = [] {
    RegisterGame();
    return Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  }();
  return content;
}

void PlayLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Platform::ScopedLogCapture quiet;
    auto store = Platform::Store::OpenInMemory();
    Platform::UseStore(store.get());
    store->SetInt("Level.027!4#", level);
    Platform::Random::Seed(static_cast<unsigned>(level));
    MobileInput::ResetState();

    Platform::Engine engine;
    Platform::ScriptedInput input;
    engine.SetInputBackend(&input);
    engine.SetContent(Kitchen());
    Autoplayer autoplayer(input);
    autoplayer.continueAfterEnd = false;

    const auto start = std::chrono::steady_clock::now();
    engine.Start();
    long long frames = 0;
    std::chrono::steady_clock::duration thinking{};
    for (; autoplayer.Results().empty() && frames < kGiveUpSeconds * 60; ++frames) {
      const auto before = std::chrono::steady_clock::now();
      autoplayer.Think();
      thinking += std::chrono::steady_clock::now() - before;
      engine.StepFrame(1.0f / 60.0f);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Platform::UseStore(nullptr);

    const bool ended = !autoplayer.Results().empty();
    const LevelResult result = ended ? autoplayer.Results().front() : LevelResult{};
    state.counters["won"] = ended && result.finished ? 1 : 0;
    state.counters["game_s"] = ended ? result.seconds : kGiveUpSeconds;
    state.counters["lowest_money"] = result.lowestMoney;
    state.counters["deliveries"] = result.delivered;
    state.counters["wall_ms_per_sim_s"] = 1000.0 * wall / (frames / 60.0);
    // The autoplayer's own share of that: what it costs to decide and steer, beside the game's frames.
    state.counters["bot_ms_per_sim_s"] = 1000.0 * std::chrono::duration<double>(thinking).count() / (frames / 60.0);
  }
}

void Levels(benchmark::internal::Benchmark* b) {
  for (int level = 1; level <= 30; ++level) b->Arg(level);
  for (int level : {40, 64, 100, 250, 364, 500, 750, 1000}) b->Arg(level);
}

BENCHMARK(PlayLevel)->Apply(Levels)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
