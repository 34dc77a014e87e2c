#pragma once
#include <cstdint>
#include <map>

#include "autoplay/level_watcher.h"

// The bot's record on one level over a set of seeds, kept so that records of disjoint seed sets add up to
// exactly the record of their union. Win times are counted by value: a trial ends on one of the frames before
// it gives up, so the memory held stays bounded however many seeds are tallied.
struct SeedTally {
  std::uint64_t seeds = 0;
  std::uint64_t wins = 0;
  float lowestMoney = 0;                       // lowest money of any trial (0 when none went below)
  std::map<double, std::uint64_t> winSeconds;  // game seconds to win -> trials that won in that time

  void Add(const LevelResult& result);
  void Merge(const SeedTally& other);
  // The median of the win times (the mean of the two middle ones for an even count); 0 without a win.
  double MedianWinSeconds() const;
  bool operator==(const SeedTally&) const = default;
};
