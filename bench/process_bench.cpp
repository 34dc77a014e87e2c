// The whole game process, timed from outside: how many times faster than real time the headless autoplayer
// plays a level through, and what a headless start (one frame) costs in CPU time and peak resident memory.
//
// Usage: process_bench [--rounds N] [--levels 1,30,100,1000 | --levels none] [--seed N] EXECUTABLE...
// With several executables (say a reference build and the current one) the runs are interleaved round by
// round, so that both see the same load on a shared machine; medians over the rounds are printed.
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "stats.h"

namespace {

std::string FreshStore() {
  static int serial = 0;
  const auto path = std::filesystem::temp_directory_path() /
                    fmt::format("process_bench_{}_{}.db", static_cast<long>(getpid()), ++serial);
  std::filesystem::remove(path);
  return path.string();
}

void RemoveStore(const std::string& path) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// Game seconds the level took, from the autoplayer's progress line.
double GameSeconds(const std::string& out, int level) {
  const std::regex line("autoplay: level " + std::to_string(level) + " (finished|failed).*, ([0-9.]+) s");
  std::smatch m;
  if (!std::regex_search(out, m, line)) throw std::runtime_error("no progress line for level " + std::to_string(level));
  return std::stod(m[2]);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  unsigned seed = 1000;
  std::vector<int> levels = {1, 30, 100, 1000};
  std::vector<std::string> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::atoi(argv[++i]));
    } else if (arg == "--levels" && i + 1 < argc) {
      levels.clear();
      if (std::string(argv[i + 1]) == "none") {  // the start alone
        ++i;
        continue;
      }
      for (const std::string& part : std::vector<std::string>{argv[++i]}) {
        size_t from = 0;
        for (size_t comma; (comma = part.find(',', from)) != std::string::npos; from = comma + 1)
          levels.push_back(std::stoi(part.substr(from, comma - from)));
        levels.push_back(std::stoi(part.substr(from)));
      }
    } else {
      programs.push_back(std::filesystem::absolute(arg).string());
    }
  }
  if (programs.empty()) {
    fmt::print(stderr, "usage: process_bench [--rounds N] [--levels 1,30,... | none] [--seed N] EXECUTABLE...\n");
    return 2;
  }
  // figures[program][name] = one value per round
  std::map<std::string, std::map<std::string, std::vector<double>>> figures;
  for (int round = 0; round < rounds; ++round)
    for (const std::string& program : programs) {
      auto& mine = figures[program];
      const std::string store = FreshStore();
      const ChildOutcome start = RunChild({program, "--headless", "--frames", "1", "--seed", "1", "--store", store});
      RemoveStore(store);
      if (start.status != 0) throw std::runtime_error(program + " failed to start");
      mine["start cpu ms"].push_back(start.cpuSeconds * 1e3);
      mine["start peak MiB"].push_back(start.peakMiB);
      for (int level : levels) {
        const std::string levelStore = FreshStore();
        const ChildOutcome played =
            RunChild({program, "--headless", "--autoplay", "--levels", "1", "--level", std::to_string(level), "--seed",
                      std::to_string(seed), "--store", levelStore});
        RemoveStore(levelStore);
        mine[fmt::format("level {:>4} x real time", level)].push_back(GameSeconds(played.out, level) /
                                                                      played.wallSeconds);
      }
    }
  std::vector<std::string> names;
  for (const auto& [name, values] : figures.begin()->second) names.push_back(name);
  fmt::print("median of {} rounds", rounds);
  for (size_t p = 0; p < programs.size(); ++p) fmt::print(" | [{}]", p + 1);
  fmt::print("\n");
  for (const std::string& name : names) {
    fmt::print("{:<24}", name);
    for (const std::string& program : programs) fmt::print(" | {:8.2f}", Median(figures[program][name]));
    fmt::print("\n");
  }
  for (size_t p = 0; p < programs.size(); ++p) fmt::print("[{}] {}\n", p + 1, programs[p]);
}
