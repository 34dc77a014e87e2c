#include "autoplay/rack_odds.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "autoplay/run_lengths.h"
#include "kitchen/oven.h"
#include "pizza/slice_config.h"

namespace {

constexpr unsigned kFull = 0xFF;

// Index of a baked mask in BakedMasks(), plus one (0: no pizza).
int IndexOf(unsigned mask) {
  static const auto index = [] {
    std::array<int, 256> i{};
    const auto& masks = BakedMasks();
    for (size_t k = 0; k < masks.size(); ++k) i[masks[k]] = static_cast<int>(k) + 1;
    return i;
  }();
  return index[mask & kFull];
}

}  // namespace

const std::vector<unsigned>& BakedMasks() {
  static const std::vector<unsigned> masks = [] {
    std::vector<unsigned> m;
    for (unsigned start = 0; start < 8; ++start)
      for (unsigned length = 1; length <= 3; ++length)
        if (std::find(m.begin(), m.end(), RunMask(start, length)) == m.end()) m.push_back(RunMask(start, length));
    return m;
  }();
  return masks;
}

RackOdds::RackOdds(float matchProb, bool multi, std::array<bool, 2> delivers)
    : matchProb_(matchProb), delivers_(delivers), known_(1 << 12) {
  runLengthChance_ = RunLengthChances(multi);
}

double RackOdds::After(unsigned first, unsigned second, unsigned waiting, int budget) {
  if (budget < 0) return kSlicesPerFailure;
  if ((first == kFull && delivers_[0]) || (second == kFull && delivers_[1])) return 0;
  return Before(first, second, waiting, std::min(budget, kMostBudget));
}

double RackOdds::Before(unsigned first, unsigned second, unsigned waiting, int budget) {
  const std::uint32_t key = first | second << 8 | static_cast<std::uint32_t>(IndexOf(waiting)) << 16 |
                            static_cast<std::uint32_t>(budget + 1) << 21;
  if (const float* known = known_.Find(key)) return *known;

  // The next bake's start place, weighted by the oven's own rule.
  const SliceConfig a(first), b(second), rack(waiting);
  const SliceConfig* stations[] = {&a, &b};
  const SliceConfig* racked[] = {&rack};
  const auto weight = Oven::Weights(racked, stations, matchProb_);
  double total = 0;
  for (float w : weight) total += w;
  const int waitingSlices = std::popcount(waiting);
  double value = 0;
  for (unsigned start = 0; start < 8; ++start) {
    const double startChance = total == 0 ? 1.0 / 8 : weight[start] / total;
    if (startChance == 0) continue;
    for (unsigned length = 1; length <= 3; ++length) {
      const double chance = startChance * runLengthChance_[length - 1];
      if (chance == 0) continue;
      const unsigned baked = RunMask(start, length);
      const int bakedSlices = std::popcount(baked);
      // The rack now holds the new pizza and the waiting one. Leave both: the older goes at the next bake.
      double best = waitingSlices + After(first, second, baked, budget - waitingSlices);
      if (waiting) best = std::min(best, bakedSlices + After(first, second, waiting, budget - bakedSlices));
      // Or put one of them on a station, and the other waits.
      for (auto [put, stays] : {std::pair{baked, waiting}, std::pair{waiting, baked}}) {
        if (!put) continue;
        if (!(first & put)) best = std::min(best, After(first | put, second, stays, budget));
        if (!(second & put)) best = std::min(best, After(first, second | put, stays, budget));
      }
      value += chance * best;
    }
  }
  known_.Insert(key, static_cast<float>(value));
  return value;
}
