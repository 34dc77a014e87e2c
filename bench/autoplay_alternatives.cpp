// Looks into lost levels: whether other choices of the autoplayer's could have avoided each loss.
//
// Each lost level is played again from its seed. At each decision the bot made since the last delivery before
// the loss, the game is forked once per option the bot had (its own among them) and per rollout: the fork takes
// that option, then lets the bot go on by itself until the next delivery (survived) or the level's end. Each
// option is judged two ways:
//  - with the seed's own draws: what hindsight says. Any change of play moves which draw falls on which bake,
//    so some other option wins almost every loss this way; it says little about the choice.
//  - with fresh draws: the random source is reseeded at the decision, the same seeds for every option, so the
//    oven's coming bakes are as unknown to the fork as they were to the bot. The share of forks that survive is
//    the option's chance as a player standing there could weigh it.
// A loss where some option's chance is measurably better than the bot's own (by at least three standard errors
// of the paired difference, and by two points) is a bot fault at that decision; one where none is, was lost to
// the draws.
//
//   autoplay_alternatives [--rollouts 30] [--jobs 12] [--draws 0] [--binned] LEVEL:SEED[@SECONDS] ...
//
// With @SECONDS only the decision made at that game time is judged, to look closer at one; with --binned only
// those where the bot binned the pizza it carried.
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/registration.h"
#include "autoplay/level_trial.h"
#include "engine/core/content.h"
#include "engine/core/random.h"
#include "engine/core/scene_node.h"
#include "engine/core/time.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"

namespace {

std::string Places(const Pizza& pizza) {
  std::string s;
  for (unsigned i = 0; i < SliceConfig::kPlaces; ++i) s += (*pizza.config)[i] ? static_cast<char>('0' + i) : '.';
  return s;
}

std::string Describe(const Autoplayer::Option& o, bool carrying) {
  if (!o.pizza) return "wait";
  if (!carrying) return "fetch " + Places(*o.pizza);
  return fmt::format("put {} {}", Places(*o.pizza),
                     o.station ? "on station at z " + fmt::format("{:.0f}", o.station->position().z) : "in the bin");
}

int Delivered() { return Register::main ? Register::main->Delivered() : 0; }

// How a fork ended, as its exit status.
enum Outcome : int { kSurvived = 0, kFailed = 1, kUndecided = 2 };

// One option at one decision, over its forks.
struct Judged {
  std::string words;
  bool sameDrawsSurvive = false;
  std::vector<char> fresh;  // per rollout: survived
  double Rate() const {
    return fresh.empty() ? 0 : static_cast<double>(std::count(fresh.begin(), fresh.end(), 1)) / fresh.size();
  }
};

struct Decision {
  double time = 0;
  int money = 0;
  size_t chosen = 0;
  std::vector<Judged> options;
};

// What an option gains over the bot's own choice with fresh draws, in points, and the standard error of that
// paired difference.
struct Gain {
  double points = 0;
  double error = 0;
  bool Measurable() const { return points >= 2 && points >= 3 * error; }
};

Gain GainOver(const Judged& option, const Judged& chosen) {
  const size_t n = std::min(option.fresh.size(), chosen.fresh.size());
  if (n < 2) return {};
  double sum = 0, squares = 0;
  for (size_t i = 0; i < n; ++i) {
    const double d = option.fresh[i] - chosen.fresh[i];
    sum += d;
    squares += d * d;
  }
  const double mean = sum / n;
  const double variance = std::max(0.0, (squares - n * mean * mean) / (n - 1));
  return {100 * mean, 100 * std::sqrt(variance / n)};
}

// The seed of a fork's fresh draws. `draws` picks another set of them, for a second sample independent of the
// first (a finding picked as the greatest of many is best checked on draws it was not picked from).
std::uint32_t RolloutSeed(const LevelTrial& trial, size_t decision, int rollout, int draws) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (std::uint64_t v : {std::uint64_t(trial.level), std::uint64_t(trial.seed), std::uint64_t(decision),
                          std::uint64_t(rollout), std::uint64_t(draws)}) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
  }
  return static_cast<std::uint32_t>(h >> 32) | 1u;  // never 0
}

// Runs forks of the game from inside the bot's decision hook, at most `jobs` at a time, and collects how each
// ended. A fork returns from the hook with its option and plays on in its own process, ending itself at the
// next delivery or when the level ends (see ReviewLoss).
class Forks {
 public:
  Forks(int jobs, int draws) : jobs_(jobs), draws_(draws) {}

  // In the fork: the option to take, the seed to draw from afterwards (0: the seed's own draws) and the
  // deliveries made so far. In the parent: nullopt, once every fork has ended.
  struct Child {
    size_t option;
    std::uint32_t reseed;
    int delivered;
  };
  std::optional<Child> Run(size_t options, int rollouts, const LevelTrial& trial, size_t decision,
                           std::vector<Judged>& judged) {
    std::fflush(nullptr);
    struct Task {
      size_t option;
      int rollout;  // -1: the seed's own draws
    };
    std::vector<Task> tasks;
    for (size_t j = 0; j < options; ++j)
      for (int i = -1; i < rollouts; ++i) tasks.push_back({j, i});
    for (Judged& j : judged) j.fresh.assign(static_cast<size_t>(rollouts), 0);
    std::map<pid_t, Task> running;
    size_t next = 0;
    while (next < tasks.size() || !running.empty()) {
      while (next < tasks.size() && static_cast<int>(running.size()) < jobs_) {
        const Task task = tasks[next++];
        const pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("cannot fork the game");
        const std::uint32_t reseed = task.rollout < 0 ? 0 : RolloutSeed(trial, decision, task.rollout, draws_);
        if (pid == 0) return Child{task.option, reseed, Delivered()};
        running.emplace(pid, task);
      }
      int status = 0;
      const pid_t pid = waitpid(-1, &status, 0);
      if (pid < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error("lost a fork of the game");
      }
      const auto it = running.find(pid);
      if (it == running.end()) continue;
      const bool survived = WIFEXITED(status) && WEXITSTATUS(status) == kSurvived;
      if (!WIFEXITED(status) || WEXITSTATUS(status) > kUndecided)
        throw std::runtime_error("a fork of the game crashed");
      Judged& j = judged[it->second.option];
      if (it->second.rollout < 0)
        j.sameDrawsSurvive = survived;
      else
        j.fresh[static_cast<size_t>(it->second.rollout)] = survived ? 1 : 0;
      running.erase(it);
    }
    return std::nullopt;
  }

 private:
  int jobs_;
  int draws_;
};

// A lost level, and which of its decisions to judge.
struct Question {
  LevelTrial trial;
  std::optional<double> at;  // only the one at this game time
  bool binnedOnly = false;   // only those where the carried pizza went to the bin
};

struct Review {
  LevelTrial trial;
  LevelResult played;
  std::vector<Decision> decisions;
};

// Plays the trial once to see when its last delivery came, then again with forks at every later decision.
// Returns in the parent only; forks exit from inside.
Review ReviewLoss(const std::shared_ptr<const Platform::Content>& content, const Question& question, int rollouts,
                  Forks& forks) {
  const LevelTrial trial = question.trial;
  Review review{trial, {}, {}};
  review.played = PlayLevelTrial(content, trial);
  if (review.played.finished) return review;

  std::optional<Forks::Child> child;
  size_t seen = 0;
  const LevelResult again = PlayLevelTrial(
      content, trial, kTrialGiveUpSeconds,
      [&](Autoplayer& bot) {
        bot.decide = [&](const std::vector<Autoplayer::Option>& options, size_t chosen) -> size_t {
          const size_t k = seen++;
          if (child) return chosen;
          if (options.size() < 2 || Delivered() < review.played.delivered) return chosen;
          const double time = Platform::Time::GameTime();
          if (question.at && std::abs(time - *question.at) > 0.005) return chosen;
          const bool carrying = options.back().pizza != nullptr;
          if (question.binnedOnly && !(carrying && !options[chosen].station)) return chosen;
          Decision d;
          d.time = time;
          d.money = static_cast<int>(Register::main ? Register::main->Money() : 0);
          d.chosen = chosen;
          for (const auto& o : options) d.options.push_back({Describe(o, carrying), false, {}});
          child = forks.Run(options.size(), rollouts, trial, k, d.options);
          if (child) {
            if (child->reseed) Platform::Random::Seed(child->reseed);
            return child->option;
          }
          review.decisions.push_back(std::move(d));
          return chosen;
        };
      },
      [&](const Platform::Engine&) {
        // A fork's question is answered at the next delivery; it need not play the level out.
        if (child && Delivered() > child->delivered) _exit(kSurvived);
      });
  if (child) _exit(again.finished ? kSurvived : again.ended ? kFailed : kUndecided);
  return review;
}

// An option of the bot's against its own choice.
struct Alternative {
  const Decision* decision = nullptr;
  size_t option = 0;
  Gain gain{-1e9, 0};
};

// The other option whose gain over the bot's own is surest (the greatest lower bound of three standard errors),
// and the one whose gain is greatest.
std::pair<Alternative, Alternative> BestAlternatives(const Review& review) {
  Alternative surest, greatest;
  for (const Decision& d : review.decisions)
    for (size_t j = 0; j < d.options.size(); ++j) {
      if (j == d.chosen) continue;
      const Gain g = GainOver(d.options[j], d.options[d.chosen]);
      if (g.points - 3 * g.error > surest.gain.points - 3 * surest.gain.error) surest = {&d, j, g};
      if (g.points > greatest.gain.points) greatest = {&d, j, g};
    }
  return {surest, greatest};
}

void Print(const Review& review) {
  const LevelTrial& t = review.trial;
  fmt::print("level {} seed {}: {}\n", t.level, t.seed, ProgressLine(review.played));
  if (review.played.finished) return;
  int hindsightWins = 0, alternatives = 0;
  for (const Decision& d : review.decisions) {
    std::string line = fmt::format("{:7.2f} s  money {:3}", d.time, d.money);
    for (size_t j = 0; j < d.options.size(); ++j) {
      const Judged& o = d.options[j];
      line += fmt::format("  | {}{} {:5.1f}%{}", j == d.chosen ? "*" : "", o.words, 100 * o.Rate(),
                          o.sameDrawsSurvive ? " (own draws: survives)" : "");
      if (j != d.chosen) {
        ++alternatives;
        hindsightWins += o.sameDrawsSurvive ? 1 : 0;
        const Gain g = GainOver(o, d.options[d.chosen]);
        line += fmt::format(" {:+.1f}±{:.1f}", g.points, g.error);
      }
    }
    fmt::print("{}\n", line);
  }
  const auto [surest, greatest] = BestAlternatives(review);
  std::string verdict = "no decision to judge";
  if (surest.decision && surest.gain.Measurable())
    verdict = fmt::format("BOT FAULT at {:.2f} s: {} survives {:.1f}±{:.1f} points more often than {}",
                          surest.decision->time, surest.decision->options[surest.option].words, surest.gain.points,
                          surest.gain.error, surest.decision->options[surest.decision->chosen].words);
  else if (greatest.decision)
    verdict = fmt::format("DRAWS: no option measurably better (greatest gain {:+.1f}±{:.1f} points, at {:.2f} s)",
                          greatest.gain.points, greatest.gain.error, greatest.decision->time);
  if (review.decisions.empty()) {
    fmt::print("verdict level {} seed {}: {}\n", t.level, t.seed, verdict);
    return;
  }
  const Decision& first = review.decisions.front();
  fmt::print(
      "verdict level {} seed {}: {}; {} decisions, survival at the first {:.1f}%; {} of {} other choices "
      "survive the seed's own draws\n",
      t.level, t.seed, verdict, review.decisions.size(), 100 * first.options[first.chosen].Rate(), hindsightWins,
      alternatives);
}

bool ParseQuestion(const std::string& arg, Question& out) {
  const size_t colon = arg.find(':');
  const size_t at = arg.find('@');
  if (colon == std::string::npos) return false;
  try {
    out.trial.level = std::stoi(arg.substr(0, colon));
    out.trial.seed = static_cast<unsigned>(std::stoul(arg.substr(colon + 1, at - colon - 1)));
    if (at != std::string::npos) out.at = std::stod(arg.substr(at + 1));
  } catch (const std::exception&) {
    return false;
  }
  return out.trial.level >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  int rollouts = 30, jobs = 12, draws = 0;
  bool binnedOnly = false;
  std::vector<Question> questions;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    Question question;
    if (arg == "--binned") {
      binnedOnly = true;
    } else if ((arg == "--rollouts" || arg == "--jobs") && i + 1 < argc) {
      (arg == "--rollouts" ? rollouts : jobs) = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--draws" && i + 1 < argc) {
      draws = std::atoi(argv[++i]);
    } else if (ParseQuestion(arg, question)) {
      questions.push_back(question);
    } else {
      fmt::print(
          stderr,
          "autoplay_alternatives: '{}' is not LEVEL:SEED[@SECONDS], --rollouts N, --jobs N, --draws N or --binned\n",
          arg);
      return 2;
    }
  }
  if (questions.empty()) {
    fmt::print(
        stderr,
        "usage: autoplay_alternatives [--rollouts 30] [--jobs 12] [--draws 0] [--binned] LEVEL:SEED[@SECONDS] ...\n");
    return 2;
  }
  RegisterGame();
  const auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  Forks forks(jobs, draws);
  for (Question& question : questions) {
    question.binnedOnly = binnedOnly;
    Print(ReviewLoss(content, question, rollouts, forks));
    std::fflush(stdout);
  }
  return 0;
}
