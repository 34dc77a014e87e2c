// How often the autoplayer wins each level: every level of a list is played from scratch once per seed (the
// same as `eightslices --autoplay --levels 1 --level L --seed S` with a new store), in parallel processes.
// Prints one row per level (wins out of the seeds, median game seconds of the wins, lowest money of any run)
// and then every loss with its seed, so that each can be replayed.
//
//   autoplay_win_table [--levels 1-30] [--seeds 1-1000] [--jobs 6]
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/number_list.h"
#include "app/registration.h"
#include "autoplay/level_trial.h"
#include "engine/core/content.h"

namespace {

struct Arguments {
  std::vector<int> levels = ParseNumberList("1-30");
  std::vector<int> seeds = ParseNumberList("1-1000");
  int jobs = 6;
};

Arguments Parse(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--levels") {
      a.levels = ParseNumberList(value);
    } else if (arg == "--seeds") {
      a.seeds = ParseNumberList(value, 0);
    } else if (arg == "--jobs") {
      a.jobs = std::stoi(value);
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  try {
    args = Parse(argc, argv);
  } catch (const std::exception& e) {
    fmt::print(stderr, "autoplay_win_table: {}\n", e.what());
    return 2;
  }
  RegisterGame();
  const auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);

  std::vector<LevelTrial> trials;
  for (int level : args.levels)
    for (int seed : args.seeds) trials.push_back({level, static_cast<unsigned>(seed)});
  size_t shown = 0;
  const auto results = PlayLevelTrials(content, trials, args.jobs, [&](size_t done, size_t total) {
    if (done * 20 / total != shown) {
      shown = done * 20 / total;
      fmt::print(stderr, "\r{} / {} trials", done, total);
      if (done == total) fmt::print(stderr, "\n");
    }
  });

  fmt::print("{:>5}  {:>9}  {:>13}  {:>12}\n", "level", "wins", "median_win_s", "lowest_money");
  std::map<int, std::vector<size_t>> byLevel;
  for (size_t i = 0; i < trials.size(); ++i) byLevel[trials[i].level].push_back(i);
  size_t totalWins = 0;
  for (int level : args.levels) {
    const auto& runs = byLevel[level];
    if (runs.empty()) continue;
    std::vector<LevelResult> played;
    for (size_t i : runs) played.push_back(results[i]);
    const LevelRecord record = Summarize(played);
    totalWins += static_cast<size_t>(record.wins);
    fmt::print("{:>5}  {:>4} /{:>4}  {:>13.1f}  {:>12}\n", level, record.wins, record.trials, record.medianWinSeconds,
               record.lowestMoney);
    byLevel[level].clear();  // a level listed twice is reported once
  }
  fmt::print("total  {} / {}\n", totalWins, trials.size());
  for (size_t i = 0; i < trials.size(); ++i) {
    const LevelResult& r = results[i];
    if (r.finished) continue;
    fmt::print("loss: level {} seed {}: {}, {} / {} delivered, lowest money {}, {:.1f} s\n", trials[i].level,
               trials[i].seed, r.ended ? "failed" : "time ran out", r.delivered, r.target, r.lowestMoney, r.seconds);
  }
  return 0;
}
