#include "autoplay/seed_tally.h"

#include <algorithm>

void SeedTally::Add(const LevelResult& result) {
  ++seeds;
  lowestMoney = std::min(lowestMoney, result.lowestMoney);
  if (!result.finished) return;
  ++wins;
  ++winSeconds[result.seconds];
}

void SeedTally::Merge(const SeedTally& other) {
  seeds += other.seeds;
  wins += other.wins;
  lowestMoney = std::min(lowestMoney, other.lowestMoney);
  for (const auto& [seconds, count] : other.winSeconds) winSeconds[seconds] += count;
}

double SeedTally::MedianWinSeconds() const {
  if (wins == 0) return 0;
  // The win times in order, as if sorted one by one: find those at positions (wins-1)/2 and wins/2.
  const std::uint64_t lower = (wins - 1) / 2, upper = wins / 2;
  double lowerValue = 0;
  std::uint64_t passed = 0;
  for (const auto& [seconds, count] : winSeconds) {
    if (lower >= passed && lower < passed + count) lowerValue = seconds;
    if (upper < passed + count) return lower == upper ? seconds : (lowerValue + seconds) / 2;
    passed += count;
  }
  return lowerValue;  // only when the counts do not add up to `wins`
}
