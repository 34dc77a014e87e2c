// What a headless start spends, piece by piece, in one process: reading and checking the content, opening a
// returning player's progress file, and building the kitchen with its start-up object. The whole process
// (loading, static set-up, exit) is timed from outside by process_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/registration.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"

namespace {

void LoadContent(benchmark::State& state) {
  RegisterGame();
  for (auto _ : state) benchmark::DoNotOptimize(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
}

void OpenStore(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / ("start_parts_bench_" + std::to_string(getpid()) + ".db");
  Platform::Store::Open(path.string())->SetInt("Level", 3);  // a returning player's file
  for (auto _ : state) benchmark::DoNotOptimize(Platform::Store::Open(path.string()));
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

void StartKitchen(benchmark::State& state) {
  RegisterGame();
  const auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  const auto store = Platform::Store::OpenInMemory();
  Platform::UseStore(store.get());
  Platform::ScopedLogCapture log;
  for (auto _ : state) {
    Platform::Engine engine;
    engine.SetContent(content);
    engine.Start();
    engine.StepFrame(1.0f / 60.0f);
  }
  Platform::UseStore(nullptr);
}

BENCHMARK(LoadContent)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenStore)->Unit(benchmark::kMillisecond);
BENCHMARK(StartKitchen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
