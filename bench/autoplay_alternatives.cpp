// Looks into a lost level: plays it again from the same seed, and at each decision the autoplayer made before
// the loss, takes each of its other options once (then lets the autoplayer go on by itself), and reports which
// of them would have won. A loss no option avoids is a fact of the game; one that others avoid is then judged
// by whether they were better play or a different draw of the oven.
//
//   autoplay_alternatives LEVEL SEED
#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/registration.h"
#include "autoplay/level_trial.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"
#include "platform/content.h"
#include "platform/scene_node.h"
#include "platform/time.h"

namespace {

std::string Places(const Pizza& pizza) {
  std::string s;
  for (unsigned i = 0; i < SliceConfig::kPlaces; ++i) s += (*pizza.config)[i] ? static_cast<char>('0' + i) : '.';
  return s;
}

// An option as words, for the report.
struct Decision {
  double time = 0;
  bool carrying = false;
  std::vector<std::string> options;
  size_t chosen = 0;
};

std::string Describe(const Autoplayer::Option& o, bool carrying) {
  if (!o.pizza) return "wait";
  if (!carrying) return "fetch " + Places(*o.pizza);
  return fmt::format("put {} {}", Places(*o.pizza),
                     o.station ? "on station at z " + fmt::format("{:.0f}", o.station->position().z) : "in the bin");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "usage: autoplay_alternatives LEVEL SEED\n");
    return 2;
  }
  const LevelTrial trial{std::stoi(argv[1]), static_cast<unsigned>(std::stoul(argv[2]))};
  RegisterGame();
  const auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);

  std::vector<Decision> decisions;
  const LevelResult played = PlayLevelTrial(content, trial, kTrialGiveUpSeconds, [&](Autoplayer& bot) {
    bot.decide = [&](const std::vector<Autoplayer::Option>& options, size_t chosen) {
      Decision d;
      d.time = Platform::Time::GameTime();
      d.carrying = options.back().pizza != nullptr;
      for (const auto& o : options) d.options.push_back(Describe(o, d.carrying));
      d.chosen = chosen;
      decisions.push_back(d);
      return chosen;
    };
  });
  fmt::print("level {} seed {}: {}, {} decisions\n", trial.level, trial.seed, ProgressLine(played), decisions.size());
  if (played.finished) return 0;

  int alternatives = 0, wins = 0;
  for (size_t k = 0; k < decisions.size(); ++k) {
    const Decision& d = decisions[k];
    if (d.options.size() < 2) continue;
    std::string line = fmt::format("{:6.2f} s  {}:", d.time, d.options[d.chosen]);
    for (size_t j = 0; j < d.options.size(); ++j) {
      if (j == d.chosen) continue;
      size_t seen = 0;
      const LevelResult other = PlayLevelTrial(content, trial, kTrialGiveUpSeconds, [&](Autoplayer& bot) {
        bot.decide = [&, k, j](const std::vector<Autoplayer::Option>&, size_t chosen) {
          return seen++ == k ? j : chosen;
        };
      });
      ++alternatives;
      wins += other.finished ? 1 : 0;
      line += fmt::format("  {} -> {}", d.options[j], other.finished ? "WON" : "lost");
    }
    fmt::print("{}\n", line);
  }
  fmt::print("{} of {} other choices win\n", wins, alternatives);
  return 0;
}
