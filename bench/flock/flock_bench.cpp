// The flock's cost and its faithfulness. For each flock size it runs, side by side in one process:
//   ours:  BoidController (one neighbour query and one fan of wall rays per member per frame),
//   naive: the rules written plainly (three neighbour queries and 36 single rays per member, lists allocated
//          per query),
//   base:  the same members driven by a constant steering (locomotion and physics alone),
// each frame being one physics step of 0.02 s, and prints ms per frame, allocations per frame and ratios.
// It first checks that ours and naive give the same dx and dy for every member on every frame from the same
// seed, bit for bit. With --peer CMD it also runs "CMD N 300" (a peer engine's script running the same rules)
// and prints our ratio to its time per step.
//
// flock_bench [--members 50,200,1000] [--frames 300] [--check | --ours-only] [--peer CMD]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "flock/alloc_counter.h"
#include "flock/flock_scene.h"
#include "flock/naive_boid_controller.h"
#include "input/constant_input.h"

namespace {

constexpr float kStep = 0.02f;
constexpr std::uint32_t kSeed = 20240611;

struct Options {
  std::vector<int> members{50, 200, 1000};
  int frames = 300;
  bool checkOnly = false;
  bool oursOnly = false;  // time our steering alone, without the check (for profiling)
  std::string peer;
};

// Every member's (dx, dy) after each of `frames` frames.
template <class Controller>
std::vector<float> Record(int members, int frames) {
  Platform::Engine engine;
  engine.SetPhysicsStepDuration(kStep);
  const std::vector<Controller*> flock = Flock::Build<Controller>(engine, members);
  Platform::Random::Seed(kSeed);
  std::vector<float> out;
  out.reserve(static_cast<size_t>(frames) * members * 2);
  for (int f = 0; f < frames; ++f) {
    engine.StepFrame(kStep);
    for (const Controller* c : flock) {
      out.push_back(c->dx());
      out.push_back(c->dy());
    }
  }
  return out;
}

// Compares the two forms; true when every value is bitwise equal.
bool Identical(int members, int frames) {
  const std::vector<float> naive = Record<NaiveBoidController>(members, frames);
  const std::vector<float> ours = Record<BoidController>(members, frames);
  long long differing = 0;
  float worst = 0;
  int firstFrame = -1;
  for (size_t i = 0; i < ours.size(); ++i) {
    if (std::memcmp(&ours[i], &naive[i], sizeof(float)) == 0) continue;
    ++differing;
    worst = std::max(worst, std::abs(ours[i] - naive[i]));
    if (firstFrame < 0) firstFrame = static_cast<int>(i / (2 * members));
  }
  if (differing == 0) {
    std::printf("identity n=%d: %d frames x %d members x (dx, dy): bitwise identical\n", members, frames, members);
  } else {
    std::printf("identity n=%d: %lld of %zu values differ (first at frame %d, largest difference %g)\n", members,
                differing, ours.size(), firstFrame, worst);
  }
  return differing == 0;
}

struct Timing {
  std::vector<double> frameMs;
  long long allocations = 0;
  int frames = 0;
  double Median() const {
    std::vector<double> v = frameMs;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  }
  double Mean() const { return std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / frameMs.size(); }
};

// BoidController with its frame step callable from outside, to time the steering on its own.
class SteeringProbe : public BoidController {
 public:
  using BoidController::OnFrame;
};

// Every member's steering run `passes` times over a flock that has flown for a while (no physics step in
// between): ms per pass and allocations per pass.
struct Steering {
  double ms = 0;
  double allocations = 0;
};
Steering TimeSteering(int members, int passes) {
  Platform::Engine engine;
  engine.SetPhysicsStepDuration(kStep);
  const std::vector<SteeringProbe*> flock = Flock::Build<SteeringProbe>(engine, members);
  Platform::Random::Seed(kSeed);
  for (int f = 0; f < 120; ++f) engine.StepFrame(kStep);
  for (SteeringProbe* b : flock) b->OnFrame();  // the storage has grown to fit
  AllocCounter::Start();
  const auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < passes; ++pass)
    for (SteeringProbe* b : flock) b->OnFrame();
  const auto end = std::chrono::steady_clock::now();
  const long long allocations = AllocCounter::Stop();
  return {std::chrono::duration<double, std::milli>(end - start).count() / passes,
          static_cast<double>(allocations) / passes};
}

// Times `frames` frames after a warm-up, adding them to t.
template <class Controller>
void Time(int members, int frames, Timing& t) {
  Platform::Engine engine;
  engine.SetPhysicsStepDuration(kStep);
  const std::vector<Controller*> flock = Flock::Build<Controller>(engine, members);
  if constexpr (std::is_same_v<Controller, ConstantInput>) {
    for (size_t i = 0; i < flock.size(); ++i) {
      flock[i]->horizontalSpeed = (i % 2 ? 0.01f : -0.01f);
      flock[i]->verticalSpeed = (i % 3 ? 0.01f : -0.01f);
    }
  }
  Platform::Random::Seed(kSeed);
  for (int f = 0; f < 60; ++f) engine.StepFrame(kStep);
  for (int f = 0; f < frames; ++f) {
    AllocCounter::Start();
    const auto start = std::chrono::steady_clock::now();
    engine.StepFrame(kStep);
    const auto end = std::chrono::steady_clock::now();
    t.allocations += AllocCounter::Stop();
    t.frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  t.frames += frames;
}

// The peer's mean time per step in ms, or a negative value when it could not be run.
double PeerMs(const std::string& command, int members) {
  const std::string line = command + " " + std::to_string(members) + " 300";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
  if (!pipe) return -1;
  char buffer[512];
  double us = -1;
  while (std::fgets(buffer, sizeof buffer, pipe.get())) {
    if (const char* at = std::strstr(buffer, "mean_us_per_step="))
      us = std::atof(at + std::strlen("mean_us_per_step="));
  }
  return us < 0 ? -1 : us / 1000;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "flock_bench: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--members") {
      o.members.clear();
      std::stringstream list(value());
      for (std::string n; std::getline(list, n, ',');) o.members.push_back(std::stoi(n));
    } else if (a == "--frames") {
      o.frames = std::stoi(value());
    } else if (a == "--check") {
      o.checkOnly = true;
    } else if (a == "--ours-only") {
      o.oursOnly = true;
    } else if (a == "--peer") {
      o.peer = value();
    } else {
      std::fprintf(stderr, "flock_bench: unknown option %s\n", a.c_str());
      std::exit(2);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  Platform::ScopedLogCapture quiet;
  if (options.oursOnly) {
    for (int n : options.members) {
      Timing ours;
      Time<BoidController>(n, options.frames, ours);
      const Steering steering = TimeSteering(n, 20);
      std::printf(
          "ours n=%d: %.3f ms per frame, %.2f allocations per frame; steering alone %.3f ms, %.2f allocations\n", n,
          ours.Median(), static_cast<double>(ours.allocations) / ours.frames, steering.ms, steering.allocations);
    }
    return 0;
  }
  bool identical = true;
  for (int n : options.members) identical = Identical(n, options.frames) && identical;
  if (options.checkOnly) return identical ? 0 : 1;

  std::printf("\nms per frame (median; one physics step a frame); base: the same members under constant steering\n");
  std::printf("%7s %10s %10s %9s %10s %9s %10s\n", "members", "ours", "naive", "naive/us", "peer", "peer/us", "base");
  for (int n : options.members) {
    Timing ours, naive, base;
    Steering steering;
    // Interleaved rounds, so that the machine's noise falls on all three alike.
    const int naiveFrames = std::max(10, std::min(options.frames, 20000 / n));
    for (int round = 0; round < 3; ++round) {
      Time<BoidController>(n, options.frames, ours);
      Time<NaiveBoidController>(n, naiveFrames, naive);
      Time<ConstantInput>(n, options.frames, base);
      const Steering s = TimeSteering(n, 50);
      steering.ms += s.ms / 3;
      steering.allocations = std::max(steering.allocations, s.allocations);
    }
    const double peer = options.peer.empty() ? -1 : PeerMs(options.peer, n);
    std::printf("%7d %10.3f %10.3f %8.1fx", n, ours.Median(), naive.Median(), naive.Median() / ours.Median());
    if (peer > 0)
      std::printf(" %10.3f %8.1fx", peer, peer / ours.Median());
    else
      std::printf(" %10s %9s", "-", "-");
    std::printf(" %10.3f\n", base.Median());
    std::printf("        steering alone: %.3f ms for all members", steering.ms);
    if (AllocCounter::Available()) std::printf(", %.2f allocations", steering.allocations);
    std::printf("\n");
    if (AllocCounter::Available())
      std::printf("        allocations per frame: ours %.2f, base %.2f, naive %.0f\n",
                  static_cast<double>(ours.allocations) / ours.frames,
                  static_cast<double>(base.allocations) / base.frames,
                  static_cast<double>(naive.allocations) / naive.frames);
    std::printf("        means: ours %.3f, naive %.3f, base %.3f ms\n", ours.Mean(), naive.Mean(), base.Mean());
  }
  return identical ? 0 : 1;
}
