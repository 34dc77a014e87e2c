// Heap allocations and wall time per frame while the autoplayer plays a level through to its end.
//
// The global allocation functions are replaced here, so every allocation the game's main thread makes is counted
// (Bullet's too: the engine's physics takes Bullet's memory from operator new, and keeps what Bullet frees). A frame
// counts as spawning when it made a node (a pizza, a box or a customer from a template, or a scene load): such frames
// may allocate; every other frame should not. The engine's frame (StepFrame) is measured apart from the autoplayer's
// move before it, which is not part of the game.
//
// --window plays in a window as a player's game does (drawn straight into it and presented, the window's input
// polled; SDL's off-screen driver unless SDL_VIDEODRIVER names another), for --frames frames (default 3600).
// There a frame is the window loop's whole frame, and its first two seconds warm up (shader programs built on
// first use). Allocations that the libraries below (the OpenGL driver, SDL) make with malloc on the main thread
// are counted apart from the game's.
//
// Usage: frame_bench [LEVEL...] [--seed N] [--where] [--window [--frames N]]
//        (default: levels 30 and 1000, seed 1000)
// --where also prints the call stacks that allocate in steady frames, most frequent first.
#include <dlfcn.h>
#include <execinfo.h>
#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "level_run.h"

namespace {

// Only the main thread counts: a software rasteriser's threads draw beside it.
thread_local bool counting = false;
long long allocations = 0;
long long allocatedBytes = 0;
// malloc, calloc and realloc called by the libraries themselves.
long long libraryAllocations = 0;

// Call stacks of the allocations of the frame being counted (--where).
using Stack = std::array<void*, 12>;
bool recordStacks = false;
std::array<Stack, 4096> frameStacks;
size_t frameStackCount = 0;

void Note(std::size_t size) {
  ++allocations;
  allocatedBytes += static_cast<long long>(size);
  if (recordStacks && frameStackCount < frameStacks.size()) {
    Stack& stack = frameStacks[frameStackCount++];
    stack.fill(nullptr);
    backtrace(stack.data(), static_cast<int>(stack.size()));
  }
}

// "function at file:line" for each frame, through addr2line.
void PrintStack(const Stack& stack) {
  for (size_t i = 2; i < stack.size() && stack[i]; ++i) {
    Dl_info info{};
    if (!dladdr(stack[i], &info) || !info.dli_fname) continue;
    const auto offset =
        reinterpret_cast<std::uintptr_t>(stack[i]) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
    const std::string command = fmt::format("addr2line -C -f -i -s -e {} {:#x}", info.dli_fname, offset);
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char function[512] = "", place[512] = "";
      while (std::fgets(function, sizeof function, pipe) && std::fgets(place, sizeof place, pipe)) {
        function[std::strcspn(function, "\n")] = 0;
        place[std::strcspn(place, "\n")] = 0;
        fmt::print("      {} ({})\n", std::string(function).substr(0, 110), place);
      }
      pclose(pipe);
    }
  }
}

}  // namespace

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}

namespace {

void* Allocate(std::size_t size) {
  if (counting) Note(size);
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (counting) Note(size);
  const auto a = static_cast<std::size_t>(alignment);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

struct Counted {
  long long count = 0;
  long long bytes = 0;
  long long library = 0;
  Counted& operator+=(const Counted& o) {
    count += o.count;
    bytes += o.bytes;
    library += o.library;
    return *this;
  }
};

// Counts the allocations made on this thread while fn runs.
template <class Fn>
Counted Count(Fn fn) {
  const long long count = allocations, bytes = allocatedBytes, library = libraryAllocations;
  counting = true;
  fn();
  counting = false;
  return {allocations - count, allocatedBytes - bytes, libraryAllocations - library};
}

struct Options {
  unsigned seed = 1000;
  bool window = false;
  long long frames = 3600;
};

// Frames of a windowed run that warm up: the programs the first surfaces need are built as they show.
constexpr long long kWarmUpFrames = 120;

void Report(int level, const Options& options) {
  LevelRun run(level, options.seed, options.window);
  long long spawning = 0, steady = 0, steadyAllocating = 0, steadyAllocations = 0, steadyBytes = 0, worst = 0;
  long long thinkAllocations = 0, thinkAllocating = 0, libraryAllocations = 0;
  std::map<Stack, long long> steadyStacks;
  std::vector<double> frameSeconds, withThinkSeconds;
  frameSeconds.reserve(200000);
  withThinkSeconds.reserve(200000);
  const long long limit = options.window ? options.frames : 60LL * 60 * 30;
  while (!run.Ended() && static_cast<long long>(frameSeconds.size()) < limit) {
    const long long nodes = run.NodesCreated();
    const auto start = std::chrono::steady_clock::now();
    frameStackCount = 0;
    Counted frame;
    WindowLoop* window = run.window();
    if (window) frame = Count([&] { window->BeginFrame(/*engineReadsWindow=*/true); });
    // The autoplayer's allocations are counted apart, and where they come from is not the game's.
    const size_t stacksBeforeThinking = frameStackCount;
    const long long thought = Count([&] { run.autoplayer().Think(); }).count;
    frameStackCount = stacksBeforeThinking;
    thinkAllocations += thought;
    if (thought > 0) ++thinkAllocating;
    const auto decided = std::chrono::steady_clock::now();
    frame += Count([&] {
      run.engine().StepFrame(window ? window->FrameDuration() : 1.0f / 60.0f);
      if (window) window->EndFrame();
    });
    const auto end = std::chrono::steady_clock::now();
    frameSeconds.push_back(std::chrono::duration<double>(end - decided).count());
    withThinkSeconds.push_back(std::chrono::duration<double>(end - start).count());
    if (run.NodesCreated() != nodes || (window && static_cast<long long>(frameSeconds.size()) <= kWarmUpFrames)) {
      ++spawning;
      continue;
    }
    ++steady;
    steadyAllocations += frame.count;
    steadyBytes += frame.bytes;
    libraryAllocations += frame.library;
    if (frame.count > 0) ++steadyAllocating;
    for (size_t i = 0; i < frameStackCount; ++i) ++steadyStacks[frameStacks[i]];
    worst = std::max(worst, frame.count);
  }
  fmt::print(
      "frame level {:>4}{}: {} frames ({} spawning{}); steady frames: {:.3f} allocations a frame ({:.0f} bytes), "
      "{} of {} allocate, at most {}; autoplayer {:.2f} a frame, {} of all frames allocate\n",
      level, options.window ? " in a window" : "", frameSeconds.size(), spawning,
      options.window ? " or warming up" : "", static_cast<double>(steadyAllocations) / static_cast<double>(steady),
      static_cast<double>(steadyBytes) / static_cast<double>(steady), steadyAllocating, steady, worst,
      static_cast<double>(thinkAllocations) / static_cast<double>(frameSeconds.size()), thinkAllocating);
  if (options.window)
    fmt::print("frame level {:>4} in a window: the libraries' own mallocs on the main thread {:.2f} a steady frame\n",
               level, static_cast<double>(libraryAllocations) / static_cast<double>(steady));
  double engineSeconds = 0, thinkSeconds = 0;
  std::vector<double> thinking;
  for (size_t i = 0; i < frameSeconds.size(); ++i) {
    engineSeconds += frameSeconds[i];
    thinking.push_back(withThinkSeconds[i] - frameSeconds[i]);
    thinkSeconds += thinking.back();
  }
  const double gameSeconds = static_cast<double>(frameSeconds.size()) / 60.0;
  fmt::print(
      "frame level {:>4}: {:.0f} x real time for the engine's frames alone, {:.0f} x with the autoplayer's; the "
      "autoplayer {:.0f} ms in all\n",
      level, gameSeconds / engineSeconds, gameSeconds / (engineSeconds + thinkSeconds), thinkSeconds * 1e3);
  fmt::print(
      "frame level {:>4}: engine frame p50 {:.3f} ms, p99 {:.3f} ms, max {:.3f} ms; with the autoplayer p99 {:.3f} "
      "ms; the autoplayer alone p99 {:.3f} ms, max {:.3f} ms\n",
      level, Median(frameSeconds) * 1e3, Percentile(frameSeconds, 0.99) * 1e3, Percentile(frameSeconds, 1.0) * 1e3,
      Percentile(withThinkSeconds, 0.99) * 1e3, Percentile(thinking, 0.99) * 1e3, Percentile(thinking, 1.0) * 1e3);
  if (!recordStacks) return;
  std::vector<std::pair<long long, Stack>> byCount;
  for (const auto& [stack, count] : steadyStacks) byCount.emplace_back(count, stack);
  std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < byCount.size() && i < 15; ++i) {
    fmt::print("  {} allocations in steady frames from:\n", byCount[i].first);
    PrintStack(byCount[i].second);
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
// The libraries' own allocations on the main thread (the OpenGL driver and SDL are C: they call malloc).
extern "C" {
void* malloc(std::size_t size) {
  if (counting) ++libraryAllocations;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  if (counting) ++libraryAllocations;
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  if (counting) ++libraryAllocations;
  return __libc_realloc(p, size);
}
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  void* warm[1];
  backtrace(warm, 1);  // loads the unwinder before anything is counted
  std::vector<int> levels;
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--where") == 0)
      recordStacks = true;
    else if (std::strcmp(argv[i], "--window") == 0)
      options.window = true;
    else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
      options.seed = static_cast<unsigned>(std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
      options.frames = std::atoll(argv[++i]);
    else
      levels.push_back(std::atoi(argv[i]));
  }
  if (levels.empty()) levels = {30, 1000};
  for (int level : levels) Report(level, options);
}
