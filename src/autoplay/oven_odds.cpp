#include "autoplay/oven_odds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "autoplay/run_lengths.h"
#include "kitchen/oven.h"

namespace {

constexpr unsigned kFull = 0xFF;
// Games kept at once (a pair's with the budget takes 4.5 MB, without 256 kB); a new one beyond that drops them
// all, to be rebuilt as play asks.
constexpr size_t kMostGames = 32;

std::uint64_t Key(const std::array<std::uint8_t, 8>& holders) {
  std::uint64_t key = 0;
  for (std::uint8_t count : holders) key = key << 8 | count;
  return key;
}

}  // namespace

OvenOdds::OvenOdds(float matchProb, bool multi) : matchProb_(matchProb) { runLengthChance_ = RunLengthChances(multi); }

const std::vector<OvenOdds::Run>& OvenOdds::Runs(const Holders& holders) {
  auto [it, made] = runs_.try_emplace(Key(holders));
  if (!made) return it->second;
  // The oven's own weighting, from station configurations that hold each place as often as asked.
  std::vector<SliceConfig> configs(*std::max_element(holders.begin(), holders.end()));
  for (size_t place = 0; place < 8; ++place)
    for (size_t i = 0; i < holders[place]; ++i) configs[i][place] = true;
  std::vector<const SliceConfig*> stations;
  for (const SliceConfig& c : configs) stations.push_back(&c);
  const auto weights = Oven::Weights({}, stations, matchProb_);
  double total = 0;
  for (float w : weights) total += w;

  std::vector<Run>& runs = it->second;
  for (unsigned start = 0; start < 8; ++start) {
    const double startChance = total == 0 ? 1.0 / 8 : weights[start] / total;
    for (unsigned length = 1; length <= 3; ++length) {
      const float chance = static_cast<float>(startChance * runLengthChance_[length - 1]);
      if (chance == 0) continue;
      const unsigned mask = RunMask(start, length);
      auto same = std::find_if(runs.begin(), runs.end(), [mask](const Run& r) { return r.mask == mask; });
      if (same != runs.end()) {
        same->chance += chance;
      } else {
        runs.push_back({mask, chance, std::popcount(mask)});
      }
    }
  }
  return runs;
}

float OvenOdds::Value(Game& game, unsigned first, unsigned second, int budget) {
  if (budget < 0) return static_cast<float>(kSlicesPerFailure);
  if ((first == kFull && game.delivers[0]) || (second == kFull && game.delivers[1])) return 0;
  budget = std::min(budget, kMostBudget);
  float& memo = game.values[(first | second << 8) * (kMostBudget + 1) + static_cast<unsigned>(budget)];
  if (memo >= 0) return memo;

  Holders holders = game.held;
  for (unsigned place = 0; place < 8; ++place)
    holders[place] += ((first >> place) & 1) + (game.working > 1 ? (second >> place) & 1 : 0);
  // Each bake goes where it costs least: onto a station it fits, or lost, spending its slices.
  double value = 0;
  for (const Run& run : Runs(holders)) {
    const int slices = run.slices;
    float best = static_cast<float>(slices) + Value(game, first, second, budget - slices);
    if (!(first & run.mask)) best = std::min(best, Value(game, first | run.mask, second, budget));
    if (game.working > 1 && !(second & run.mask)) best = std::min(best, Value(game, first, second | run.mask, budget));
    value += run.chance * best;
  }
  memo = static_cast<float>(value);
  return memo;
}

float OvenOdds::Lost(Game& game, unsigned first, unsigned second) {
  if ((first == kFull && game.delivers[0]) || (second == kFull && game.delivers[1])) return 0;
  float& memo = game.lost[first | second << 8];
  if (memo >= 0) return memo;

  Holders holders = game.held;
  for (unsigned place = 0; place < 8; ++place)
    holders[place] += ((first >> place) & 1) + (game.working > 1 ? (second >> place) & 1 : 0);
  // For every bake: the value after its best move (infinite when it fits neither station).
  const std::vector<Run>& runs = Runs(holders);
  std::array<float, 24> moved;
  for (size_t r = 0; r < runs.size(); ++r) {
    moved[r] = std::numeric_limits<float>::infinity();
    if (!(first & runs[r].mask)) moved[r] = Lost(game, first | runs[r].mask, second);
    if (game.working > 1 && !(second & runs[r].mask))
      moved[r] = std::min(moved[r], Lost(game, first, second | runs[r].mask));
  }
  // A bake is lost when that costs less than its move: its slices, and the state stays as it is, whose value v
  // is what is being worked out. With the set of moving bakes known, v = (sum over moving bakes of chance *
  // value after + sum over lost bakes of chance * slices) / chance of moving. Starting from "every bake that
  // fits moves", bakes whose move costs more than losing them are dropped until the set holds.
  double value = std::numeric_limits<double>::infinity();
  std::array<bool, 24> moves{};
  for (size_t r = 0; r < runs.size(); ++r) moves[r] = std::isfinite(moved[r]);
  for (int round = 0; round < 8; ++round) {
    double moving = 0, sum = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
      if (moves[r]) {
        moving += runs[r].chance;
        sum += runs[r].chance * moved[r];
      } else {
        sum += runs[r].chance * runs[r].slices;
      }
    }
    value = moving > 0 ? sum / moving : std::numeric_limits<double>::infinity();
    bool changed = false;
    for (size_t r = 0; r < runs.size(); ++r) {
      if (moves[r] && moved[r] > runs[r].slices + value) {
        moves[r] = false;
        changed = true;
      }
    }
    if (!changed) break;
  }
  memo = static_cast<float>(value);
  return memo;
}

OvenOdds::Game& OvenOdds::GameFor(const std::vector<Station>& working, const std::vector<unsigned>& held,
                                  std::array<unsigned, 2>& masks) {
  auto shape = std::make_unique<Game>();
  for (unsigned mask : held)
    for (unsigned place = 0; place < 8; ++place) shape->held[place] += (mask >> place) & 1;
  shape->working = static_cast<int>(std::min<size_t>(working.size(), 2));
  masks = {};
  for (int i = 0; i < shape->working; ++i) {
    masks[i] = working[i].mask & kFull;
    shape->delivers[i] = working[i].delivers;
  }
  // Two working stations in either order are the same game.
  if (shape->working == 2 &&
      (shape->delivers[1] > shape->delivers[0] || (shape->delivers[1] == shape->delivers[0] && masks[1] < masks[0]))) {
    std::swap(masks[0], masks[1]);
    std::swap(shape->delivers[0], shape->delivers[1]);
  }
  // The held counts are small (a byte each, below 32), leaving room below them for the game's shape.
  const std::uint64_t key = Key(shape->held) << 3 | static_cast<std::uint64_t>(std::max(shape->working - 1, 0)) << 2 |
                            shape->delivers[0] << 1 | shape->delivers[1];
  auto it = games_.find(key);
  if (it == games_.end()) {
    if (games_.size() >= kMostGames) games_.clear();
    it = games_.emplace(key, std::move(shape)).first;
  }
  return *it->second;
}

double OvenOdds::Cost(const std::vector<Station>& working, const std::vector<unsigned>& held, int budget) {
  std::array<unsigned, 2> masks;
  Game& game = GameFor(working, held, masks);
  if (game.values.empty()) game.values.assign((game.working > 1 ? 1u << 16 : 1u << 8) * (kMostBudget + 1), -1.0f);
  return Value(game, masks[0], masks[1], budget);
}

double OvenOdds::Lost(const std::vector<Station>& working, const std::vector<unsigned>& held) {
  std::array<unsigned, 2> masks;
  Game& game = GameFor(working, held, masks);
  if (game.lost.empty()) game.lost.assign(game.working > 1 ? 1u << 16 : 1u << 8, -1.0f);
  return Lost(game, masks[0], masks[1]);
}
