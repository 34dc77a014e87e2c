// Heap allocations and wall time per frame while the autoplayer plays a level through to its end.
//
// The global allocation functions (and Bullet's allocation hooks) are replaced here, so every allocation in this
// process is counted. A frame
// counts as spawning when it made a node (a pizza, a box or a customer from a template, or a scene load): such
// frames may allocate; every other frame should not. The engine's frame (StepFrame) is measured apart from
// the autoplayer's move before it, which is not part of the game.
//
// Usage: frame_bench [LEVEL...] [--seed N]   (default: levels 30 and 1000, seed 1000)
#include <LinearMath/btAlignedAllocator.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "level_run.h"

namespace {

bool counting = false;
long long allocations = 0;
long long allocatedBytes = 0;

void* Allocate(std::size_t size) {
  if (counting) {
    ++allocations;
    allocatedBytes += static_cast<long long>(size);
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (counting) {
    ++allocations;
    allocatedBytes += static_cast<long long>(size);
  }
  const auto a = static_cast<std::size_t>(alignment);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

// Bullet allocates through its own hooks, not through operator new.
void* BulletAllocate(std::size_t size) {
  if (counting) {
    ++allocations;
    allocatedBytes += static_cast<long long>(size);
  }
  return std::malloc(size);
}

struct Counted {
  long long count = 0;
  long long bytes = 0;
};

// Counts the allocations made while fn runs.
template <class Fn>
Counted Count(Fn fn) {
  const long long count = allocations, bytes = allocatedBytes;
  counting = true;
  fn();
  counting = false;
  return {allocations - count, allocatedBytes - bytes};
}

void Report(int level, unsigned seed) {
  LevelRun run(level, seed);
  long long spawning = 0, steady = 0, steadyAllocating = 0, steadyAllocations = 0, steadyBytes = 0, worst = 0;
  long long thinkAllocations = 0;
  std::vector<double> frameSeconds, withThinkSeconds;
  frameSeconds.reserve(200000);
  withThinkSeconds.reserve(200000);
  while (!run.Ended() && run.Frames() < 60LL * 60 * 30) {
    const long long nodes = run.NodesCreated();
    const auto start = std::chrono::steady_clock::now();
    thinkAllocations += Count([&] { run.autoplayer().Think(); }).count;
    const auto thought = std::chrono::steady_clock::now();
    const Counted frame = Count([&] { run.engine().StepFrame(1.0f / 60.0f); });
    const auto end = std::chrono::steady_clock::now();
    frameSeconds.push_back(std::chrono::duration<double>(end - thought).count());
    withThinkSeconds.push_back(std::chrono::duration<double>(end - start).count());
    if (run.NodesCreated() != nodes) {
      ++spawning;
      continue;
    }
    ++steady;
    steadyAllocations += frame.count;
    steadyBytes += frame.bytes;
    if (frame.count > 0) ++steadyAllocating;
    worst = std::max(worst, frame.count);
  }
  fmt::print(
      "frame level {:>4}: {} frames ({} spawning); steady frames: {:.3f} allocations a frame ({:.0f} bytes), "
      "{} of {} allocate, at most {}; autoplayer {:.2f} a frame\n",
      level, frameSeconds.size(), spawning, static_cast<double>(steadyAllocations) / static_cast<double>(steady),
      static_cast<double>(steadyBytes) / static_cast<double>(steady), steadyAllocating, steady, worst,
      static_cast<double>(thinkAllocations) / static_cast<double>(frameSeconds.size()));
  fmt::print(
      "frame level {:>4}: engine frame p50 {:.3f} ms, p99 {:.3f} ms, max {:.3f} ms; with the autoplayer p99 {:.3f} "
      "ms\n",
      level, Median(frameSeconds) * 1e3, Percentile(frameSeconds, 0.99) * 1e3, Percentile(frameSeconds, 1.0) * 1e3,
      Percentile(withThinkSeconds, 0.99) * 1e3);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  btAlignedAllocSetCustom(BulletAllocate, std::free);
  std::vector<int> levels;
  unsigned seed = 1000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
      seed = static_cast<unsigned>(std::atoi(argv[++i]));
    else
      levels.push_back(std::atoi(argv[i]));
  }
  if (levels.empty()) levels = {30, 1000};
  for (int level : levels) Report(level, seed);
}
