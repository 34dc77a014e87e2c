// What the characters' animation and inverse kinematics add to a frame: the autoplayer plays the same level
// and seed twice over, once as shipped and once with every animator, arm and head solver and glance switched
// off right after the first frame (the characters then stand in their rest pose; the game plays the same,
// since none of this feeds back into play). Runs alternate, so that the machine's noise hits both sides alike.
// Both sides run headless, as the game does without a window: animators whose parts only show are not posed.
//
// Usage: animation_bench [LEVEL] [--seconds S] [--rounds N]   (default: level 1000, 120 s of game, 3 rounds)
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "characters/glance.h"
#include "engine/animation/animation.h"
#include "engine/animation/ik.h"
#include "level_run.h"
#include "stats.h"

namespace {

template <class T>
int SwitchOff(Platform::Engine& engine) {
  const auto found = engine.FindComponents<T>();
  for (T* c : found) c->SetEnabled(false);
  return static_cast<int>(found.size());
}

struct Side {
  std::vector<double> frameSeconds;
  int animators = 0;
};

// Plays seconds of the level and adds the engine's frame times (the autoplayer's own move left out) to side.
void Play(int level, unsigned seed, double seconds, bool animated, Side& side) {
  LevelRun run(level, seed);
  run.Frame();  // the crowd is spawned before the first frame
  if (animated) {
    side.animators = static_cast<int>(run.engine().FindComponents<Platform::Animator>().size());
  } else {
    side.animators = 0;
    SwitchOff<Platform::Animator>(run.engine());
    SwitchOff<Platform::ArmIK>(run.engine());
    SwitchOff<Platform::LookAtIK>(run.engine());
    SwitchOff<Platform::FullBodyIK>(run.engine());
    SwitchOff<Glance>(run.engine());
  }
  const long long frames = static_cast<long long>(seconds * 60);
  for (long long i = 0; i < frames && !run.Ended(); ++i) {
    run.autoplayer().Think();
    const auto start = std::chrono::steady_clock::now();
    run.engine().StepFrame(1.0f / 60.0f);
    side.frameSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

}  // namespace

int main(int argc, char** argv) {
  int level = 1000;
  double seconds = 120;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else {
      level = std::atoi(argv[i]);
    }
  }
  const unsigned seed = 1000;
  Side animated, still;
  for (int r = 0; r < rounds; ++r) {
    Play(level, seed, seconds, true, animated);
    Play(level, seed, seconds, false, still);
  }
  const double with = Mean(animated.frameSeconds) * 1e3, without = Mean(still.frameSeconds) * 1e3;
  fmt::print("animation level {}: {} animated characters, {} frames a side\n", level, animated.animators,
             animated.frameSeconds.size());
  fmt::print("animation level {}: frame with animation and IK  mean {:.3f} ms, p50 {:.3f} ms, p99 {:.3f} ms\n", level,
             with, Median(animated.frameSeconds) * 1e3, Percentile(animated.frameSeconds, 0.99) * 1e3);
  fmt::print("animation level {}: frame without                mean {:.3f} ms, p50 {:.3f} ms, p99 {:.3f} ms\n", level,
             without, Median(still.frameSeconds) * 1e3, Percentile(still.frameSeconds, 0.99) * 1e3);
  fmt::print("animation level {}: animation and IK add {:.3f} ms a frame (p50 {:.3f} ms)\n", level, with - without,
             (Median(animated.frameSeconds) - Median(still.frameSeconds)) * 1e3);
}
