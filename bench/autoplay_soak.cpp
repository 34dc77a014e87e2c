// A soak: the autoplayer plays level after level in one engine, as a player's long session would, and the
// process's resident memory is printed at every level's end, with its growth over the run at the end. Built
// with the sanitizers by tools/soak, so that a leak or a memory fault on the way stops it.
//
//   autoplay_soak [LEVELS] [SEED]
#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <string>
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

// Resident memory of this process in kB, from /proc.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Least-squares slope of y over 0, 1, 2, ...
double Slope(const std::vector<long>& y) {
  const double n = static_cast<double>(y.size());
  if (n < 2) return 0;
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (size_t i = 0; i < y.size(); ++i) {
    sx += static_cast<double>(i);
    sy += static_cast<double>(y[i]);
    sxy += static_cast<double>(i) * static_cast<double>(y[i]);
    sxx += static_cast<double>(i) * static_cast<double>(i);
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

}  // namespace

int main(int argc, char** argv) {
  const int levels = argc > 1 ? std::stoi(argv[1]) : 200;
  const auto seed = static_cast<unsigned>(argc > 2 ? std::stoul(argv[2]) : 1);
  RegisterGame();
  const auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  auto store = Platform::Store::OpenInMemory();
  Platform::UseStore(store.get());
  Platform::Random::Seed(seed);
  MobileInput::ResetState();

  std::vector<long> resident;
  int failed = 0;
  {
    Platform::ScopedLogCapture quiet;  // the game's own lines; this program prints its own
    Platform::Engine engine;
    Platform::ScriptedInput input;
    engine.SetInputBackend(&input);
    engine.SetContent(content);
    Autoplayer bot(input);
    engine.Start();
    size_t reported = 0;
    // Twenty minutes of game time a level at most, as the command line allows.
    const long long most = 60LL * 60 * 20 * levels;
    for (long long frame = 0; frame < most && static_cast<int>(reported) < levels; ++frame) {
      bot.Think();
      engine.StepFrame(1.0f / 60);
      for (; reported < bot.Results().size(); ++reported) {
        const LevelResult& r = bot.Results()[reported];
        failed += r.finished ? 0 : 1;
        resident.push_back(ResidentKilobytes());
        fmt::print("{:4} {}, rss {:.1f} MB\n", reported + 1, ProgressLine(r), resident.back() / 1024.0);
        std::fflush(stdout);
      }
      quiet.sink().Clear();
    }
  }
  Platform::UseStore(nullptr);
  if (resident.empty()) {
    fmt::print("no level ended\n");
    return 1;
  }
  const size_t half = resident.size() / 2;
  fmt::print(
      "soak: {} levels ended ({} failed); rss {:.1f} MB at the first end, {:.1f} MB at the last, {:.1f} MB at most; "
      "over the second half {:+.1f} kB a level\n",
      resident.size(), failed, resident.front() / 1024.0, resident.back() / 1024.0,
      *std::max_element(resident.begin(), resident.end()) / 1024.0,
      Slope(std::vector<long>(resident.begin() + static_cast<long>(half), resident.end())));
  return static_cast<int>(resident.size()) < levels ? 1 : 0;
}
