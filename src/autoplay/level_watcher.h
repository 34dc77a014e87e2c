#pragma once
#include <string>
#include <vector>

#include "engine/core/ref.h"

class Level;

// How one played level ended.
struct LevelResult {
  int level = 0;
  bool finished = false;  // false: failed
  int delivered = 0;
  int target = 0;
  float money = 0;        // at the end
  float lowestMoney = 0;  // lowest balance while playing
  double seconds = 0;     // game time from the level's first frame to its end
  bool ended = true;      // false: a trial gave up before the level ended (it then counts as lost)
};

// Follows the levels as they are played, whoever plays them: each level's lowest money while it runs, and its
// result once it ends. Call once before every frame.
class LevelWatcher {
 public:
  void Watch();
  // Every level that ended while watched, in order.
  const std::vector<LevelResult>& Results() const { return results_; }

 private:
  std::vector<LevelResult> results_;
  Platform::Ref<Level> watched_;  // the level being played, until its end is recorded
  LevelResult current_;
};

// The line the command line prints when a watched level ends.
std::string ProgressLine(const LevelResult& result);
