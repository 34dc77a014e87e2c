/*
 * Works out the least expected cost of placing pizzas on a few stations with one more waiting, by
 * playing out every bake. After settles failed and delivered states and puts the masks in order;
 * Before averages over the bakes, taking the best move for each. The two call each other, and
 * known_ keeps each state's value so that it is worked out once.
 */
#include "autoplay/rack_odds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "autoplay/run_lengths.h"
#include "kitchen/dumpster.h"
#include "kitchen/oven.h"
#include "kitchen/register.h"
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

int SlicesToLose(float money) {
  const double perSlice = Dumpster::kPenaltyPerSlice;
  // The balance must stay strictly above the fail balance. With 10 money above it and 2 a slice,
  // ceil(5) - 1 = 4, since a fifth slice would land on it; with none above, the result is -1,
  // which After takes as failed.
  return static_cast<int>(std::ceil((money - Register::kFailBalance) / perSlice)) - 1;
}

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

RackOdds::RackOdds(float matchProb, bool multi, std::span<const bool> delivers)
    : matchProb_(matchProb), count_(std::min(delivers.size(), kMostStations)), known_(1 << 12) {
  std::copy_n(delivers.begin(), count_, delivers_.begin());
  runLengthChance_ = RunLengthChances(multi);
}

double RackOdds::After(std::span<const unsigned> masks, unsigned waiting, int budget) {
  Masks m{};
  std::copy_n(masks.begin(), std::min(masks.size(), count_), m.begin());
  return After(m, waiting, budget);
}

double RackOdds::After(Masks masks, unsigned waiting, int budget) {
  // Tested before delivery, so a move that overspends counts as a failure even if it also fills a
  // station.
  if (budget < 0) return kSlicesPerFailure;
  for (std::size_t i = 0; i < count_; ++i)
    if (masks[i] == kFull && delivers_[i]) return 0;
  // Stations alike but for their places are interchangeable: one order of them is worked out for all.
  for (std::size_t i = 0; i < count_; ++i)
    for (std::size_t j = i + 1; j < count_; ++j)
      if (delivers_[i] == delivers_[j] && masks[i] < masks[j]) std::swap(masks[i], masks[j]);
  return Before(masks, waiting, std::min(budget, kMostBudget));
}

double RackOdds::Before(const Masks& masks, unsigned waiting, int budget) {
  // budget is at least 0 here, so budget + 1 keeps the key non-zero, as FloatMemo needs. The
  // waiting index takes five bits and each mask eight: budget 2, nothing waiting and one mask of
  // 15 give (3 << 5) << 8 | 15 = 24591.
  std::uint64_t key = static_cast<std::uint64_t>(budget + 1) << 5 | static_cast<std::uint64_t>(IndexOf(waiting));
  for (std::size_t i = 0; i < count_; ++i) key = key << 8 | masks[i];
  if (const float* known = known_.Find(key)) return *known;

  // The next bake's start place, weighted by the oven's own rule.
  const SliceConfig configs[] = {SliceConfig(masks[0]), SliceConfig(masks[1]), SliceConfig(masks[2])};
  const SliceConfig* stations[] = {&configs[0], &configs[1], &configs[2]};
  const SliceConfig rack(waiting);
  const SliceConfig* racked[] = {&rack};
  const auto weight = Oven::Weights(racked, std::span(stations, count_), matchProb_);
  double value = 0;
  ForEachBake(weight, runLengthChance_, [&](unsigned baked, double chance) {
    double best = std::numeric_limits<double>::infinity();
    ForEachRackMove(masks, count_, baked, waiting, [&](const Masks& after, unsigned stays, int lost) {
      // Lost slices are both paid and taken off the budget: losing 3 of 5 costs 3 plus the value
      // at budget 2.
      best = std::min(best, lost + After(after, stays, budget - lost));
    });
    value += chance * best;
  });
  known_.Insert(key, static_cast<float>(value));
  return value;
}
