// Cold start of the windowed game against a bare SDL2 + OpenGL 3.3 window (bare_window): wall time from the
// start of the process to its first presented frame, and the peak resident memory until then. Both programs run
// with first_present_exit preloaded, which ends them right after that frame. They run alternately, so that both
// see the same load on a shared machine.
//
// Usage: cold_start_bench [--runs N] [--game PATH]... [--bare PATH] [-- GAME ARGUMENTS...]
// Several --game builds (say main before a change and after it) are measured in the same rounds. Without a
// display (no DISPLAY or WAYLAND_DISPLAY) it draws off-screen (SDL_VIDEODRIVER=offscreen).
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "stats.h"

namespace {

struct Figures {
  std::vector<double> milliseconds, peakMiB;
};

void Measure(const std::vector<std::string>& args, Figures& into) {
  const ChildOutcome run = RunChild(args);
  if (run.status != 0) throw std::runtime_error(fmt::format("{} exited with status {}", args[0], run.status));
  into.milliseconds.push_back(run.wallSeconds * 1e3);
  into.peakMiB.push_back(run.peakMiB);
}

void PrintRow(const char* name, const Figures& f) {
  fmt::print("{:<16} | {:9.1f} | {:9.1f} | {:9.1f} | {:9.1f}\n", name, Median(f.milliseconds),
             Percentile(f.milliseconds, 0.0), Percentile(f.milliseconds, 0.9), Median(f.peakMiB));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  std::vector<std::string> games;
  std::string bare = EIGHTSLICES_BARE_WINDOW;
  std::vector<std::string> gameArgs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--game" && i + 1 < argc) {
      games.push_back(argv[++i]);
    } else if (arg == "--bare" && i + 1 < argc) {
      bare = argv[++i];
    } else if (arg == "--") {
      gameArgs.assign(argv + i + 1, argv + argc);
      break;
    } else {
      fmt::print(stderr, "usage: cold_start_bench [--runs N] [--game PATH]... [--bare PATH] [-- GAME ARGUMENTS...]\n");
      return 2;
    }
  }
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LD_PRELOAD", FIRST_PRESENT_EXIT, 1);

  if (games.empty()) games.push_back(EIGHTSLICES_GAME);

  // A returning player's progress file, made by the first (warm-up) run and kept for the others.
  const auto folder = std::filesystem::temp_directory_path() / fmt::format("cold_start_bench_{}", getpid());
  std::filesystem::create_directories(folder);
  std::vector<std::vector<std::string>> gameRuns;
  for (const std::string& game : games) {
    gameRuns.push_back({game, "--frames", "1", "--seed", "1", "--store", (folder / "progress.db").string()});
    gameRuns.back().insert(gameRuns.back().end(), gameArgs.begin(), gameArgs.end());
  }
  const std::vector<std::string> bareRun = {bare};

  std::vector<Figures> ours(games.size());
  Figures baseline, warmUp;
  try {
    for (const auto& run : gameRuns) Measure(run, warmUp);
    Measure(bareRun, warmUp);
    for (int i = 0; i < runs; ++i) {
      // Alternate which goes first, so that neither always follows the other.
      if (i % 2 == 1) Measure(bareRun, baseline);
      for (size_t g = 0; g < games.size(); ++g) Measure(gameRuns[g], ours[g]);
      if (i % 2 == 0) Measure(bareRun, baseline);
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "cold_start_bench: {}\n", e.what());
    std::filesystem::remove_all(folder);
    return 1;
  }
  std::filesystem::remove_all(folder);

  const char* driver = std::getenv("SDL_VIDEODRIVER");
  fmt::print("cold start to the first presented frame, {} runs each, video driver {}\n", runs,
             driver ? driver : "(SDL's choice)");
  fmt::print("{:<16} | {:>9} | {:>9} | {:>9} | {:>9}\n", "", "median ms", "min ms", "p90 ms", "peak MiB");
  for (size_t g = 0; g < games.size(); ++g)
    PrintRow(fmt::format("eightslices{}", games.size() > 1 ? fmt::format(" [{}]", g + 1) : "").c_str(), ours[g]);
  PrintRow("bare window", baseline);
  for (size_t g = 0; g < games.size(); ++g)
    fmt::print("ratio{:<11} | {:9.2f} |           |           | {:9.2f}\n",
               games.size() > 1 ? fmt::format(" [{}]", g + 1) : "",
               Median(ours[g].milliseconds) / Median(baseline.milliseconds),
               Median(ours[g].peakMiB) / Median(baseline.peakMiB));
  for (size_t g = 0; g < games.size() && games.size() > 1; ++g) fmt::print("[{}] {}\n", g + 1, games[g]);
}
