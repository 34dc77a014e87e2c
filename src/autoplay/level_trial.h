#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "autoplay/autoplayer.h"

namespace Platform {
class Content;
class Engine;
}  // namespace Platform

// One level played by the autoplayer from scratch: an empty in-memory store at that level (so no starting
// money), the random source seeded with `seed`, a fresh engine. The same as
// `eightslices --autoplay --levels 1 --level L --seed S` with a new store file.
struct LevelTrial {
  int level = 1;
  unsigned seed = 1;
};

// Game seconds after which an unfinished level counts as lost.
constexpr double kTrialGiveUpSeconds = 1800;

// Plays one trial quietly (the game's log is dropped). A level that has not ended after giveUpSeconds of game
// time comes back with ended false. `prepare` may set the autoplayer up before it plays (its decision hook);
// `afterFrame` is called after every frame.
LevelResult PlayLevelTrial(const std::shared_ptr<const Platform::Content>& content, LevelTrial trial,
                           double giveUpSeconds = kTrialGiveUpSeconds,
                           const std::function<void(Autoplayer&)>& prepare = {},
                           const std::function<void(const Platform::Engine&)>& afterFrame = {});

// Plays every trial, spread over `jobs` child processes (1: in this process), and returns the results in the
// order of the trials. `progress` (may be empty) is called in this process as results come in.
std::vector<LevelResult> PlayLevelTrials(const std::shared_ptr<const Platform::Content>& content,
                                         const std::vector<LevelTrial>& trials, int jobs,
                                         const std::function<void(size_t done, size_t total)>& progress = {},
                                         double giveUpSeconds = kTrialGiveUpSeconds);

// Plays `count` trials, trial i being trialAt(i), spread over `jobs` child processes (1: in this process), and
// hands each result to `take` in this process in the order of the trials, as soon as it and those before it are
// in. The workers are never handed a trial more than kMostTrialsAhead per job past the first result not yet
// taken, so the memory held is bounded by the jobs, not by the number of trials.
void StreamLevelTrials(const std::shared_ptr<const Platform::Content>& content, std::uint64_t count,
                       const std::function<LevelTrial(std::uint64_t index)>& trialAt, int jobs,
                       const std::function<void(std::uint64_t index, const LevelResult& result)>& take,
                       double giveUpSeconds = kTrialGiveUpSeconds);
constexpr std::uint64_t kMostTrialsAhead = 64;

// How the autoplayer did on one level over several trials.
struct LevelRecord {
  int trials = 0;
  int wins = 0;
  double medianWinSeconds = 0;  // game seconds; 0 without a win
  float lowestMoney = 0;        // lowest money of any trial
};
LevelRecord Summarize(const std::vector<LevelResult>& results);
