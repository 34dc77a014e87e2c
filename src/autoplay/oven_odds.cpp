#include "autoplay/oven_odds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "autoplay/run_lengths.h"

namespace {

constexpr unsigned kFull = 0xFF;
// Memory the games may keep at once: beyond it the games least recently played are dropped, to be worked out
// again if play comes back to them.
constexpr size_t kMostBytes = 32 << 20;
// Tables of dropped games kept for the next ones, so that a new game does not take fresh pages.
constexpr size_t kSpareTables = 4;
// Patterns of run chances kept (200 bytes each); beyond that they are all dropped and worked out again. One
// game reaches at most 3^8 patterns (each place held by the held stations and none, one or both working ones).
constexpr size_t kMostRunSets = 1 << 15;
constexpr size_t kRunSetsPerGame = 6561;

// A mask's places as a count of one in each byte, so that the stations holding each place add up as one word.
constexpr std::array<std::uint64_t, 256> kSpread = [] {
  std::array<std::uint64_t, 256> spread{};
  for (unsigned mask = 0; mask < 256; ++mask)
    for (unsigned place = 0; place < 8; ++place)
      if (mask >> place & 1) spread[mask] |= std::uint64_t{1} << (8 * place);
  return spread;
}();

std::size_t Home(std::uint64_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

OvenOdds::OvenOdds(float matchProb, bool multi) : matchProb_(matchProb) {
  runLengthChance_ = RunLengthChances(multi);
  // The oven's weights (Oven::Weights) scale a place by the match factor once for each station holding it.
  float weight = 1;
  for (float& w : weightByHolders_) {
    w = weight;
    weight *= matchProb_;
  }
}

void OvenOdds::WorkOut(std::uint64_t holders, Runs& out) const {
  std::array<float, 8> weights;
  for (size_t place = 0; place < 8; ++place) weights[place] = weightByHolders_[holders >> (8 * place) & 0xFF];
  out.count = 0;
  ForEachBake(weights, runLengthChance_, [&out](unsigned mask, double exactChance) {
    const float chance = static_cast<float>(exactChance);
    if (chance == 0) return;
    // Runs cut short at place 7 end up alike: only the last entry can be the same.
    if (out.count > 0 && out.runs[out.count - 1].mask == mask) {
      out.runs[out.count - 1].chance += chance;
    } else {
      out.runs[out.count++] = {static_cast<std::uint8_t>(mask), static_cast<std::uint8_t>(std::popcount(mask)), chance};
    }
  });
}

const OvenOdds::Runs& OvenOdds::RunsFor(std::uint64_t holders) {
  const std::uint64_t key = holders + 1;
  if (2 * (runSets_.size() + 1) > runIndex_.size()) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> old(std::max<size_t>(runIndex_.size() * 2, 1024));
    old.swap(runIndex_);
    const size_t mask = runIndex_.size() - 1;
    for (const auto& entry : old) {
      if (!entry.first) continue;
      size_t i = Home(entry.first, mask);
      while (runIndex_[i].first) i = (i + 1) & mask;
      runIndex_[i] = entry;
    }
  }
  const size_t mask = runIndex_.size() - 1;
  size_t i = Home(key, mask);
  for (; runIndex_[i].first; i = (i + 1) & mask)
    if (runIndex_[i].first == key) return runSets_[runIndex_[i].second];
  runIndex_[i] = {key, static_cast<std::uint32_t>(runSets_.size())};
  WorkOut(holders, runSets_.emplace_back());
  return runSets_.back();
}

void OvenOdds::MakeRoomForRuns() {
  if (runSets_.capacity() < kMostRunSets) runSets_.reserve(kMostRunSets);
  if (runSets_.size() + kRunSetsPerGame <= kMostRunSets) return;
  runSets_.clear();
  std::fill(runIndex_.begin(), runIndex_.end(), std::pair<std::uint64_t, std::uint32_t>{0, 0});
}

std::uint64_t OvenOdds::Holders(const Game& game, unsigned first, unsigned second) {
  return game.held + kSpread[first] + (game.working > 1 ? kSpread[second] : 0);
}

float OvenOdds::Value(Game& game, unsigned first, unsigned second, int budget) {
  if (budget < 0) return static_cast<float>(kSlicesPerFailure);
  if ((first == kFull && game.delivers[0]) || (second == kFull && game.delivers[1])) return 0;
  budget = std::min(budget, kMostBudget);
  const unsigned state = first | second << 8;
  if (game.rowOf[state] >= 0) {
    const float known = game.values[static_cast<size_t>(game.rowOf[state])][static_cast<size_t>(budget)];
    if (known >= 0) return known;
  }

  // Each bake goes where it costs least: onto a station it fits, or lost, spending its slices.
  const Runs& runs = RunsFor(Holders(game, first, second));
  // Most states after a bake are known already: looked up here, without a call.
  auto after = [this, &game](unsigned f, unsigned s, int b) {
    if (b >= 0 && !((f == kFull && game.delivers[0]) || (s == kFull && game.delivers[1]))) {
      const std::int32_t row = game.rowOf[f | s << 8];
      if (row >= 0) {
        const float known = game.values[static_cast<size_t>(row)][static_cast<size_t>(std::min(b, kMostBudget))];
        if (known >= 0) return known;
      }
    }
    return Value(game, f, s, b);
  };
  double value = 0;
  for (const Run& run : runs) {
    const int slices = run.slices;
    float best = static_cast<float>(slices) + after(first, second, budget - slices);
    if (!(first & run.mask)) best = std::min(best, after(first | run.mask, second, budget));
    if (game.working > 1 && !(second & run.mask)) best = std::min(best, after(first, second | run.mask, budget));
    value += run.chance * best;
  }
  if (game.rowOf[state] < 0) {
    game.rowOf[state] = static_cast<std::int32_t>(game.values.size());
    game.values.emplace_back().fill(-1.0f);
  }
  return game.values[static_cast<size_t>(game.rowOf[state])][static_cast<size_t>(budget)] = static_cast<float>(value);
}

float OvenOdds::Lost(Game& game, unsigned first, unsigned second) {
  if ((first == kFull && game.delivers[0]) || (second == kFull && game.delivers[1])) return 0;
  const unsigned state = first | second << 8;
  if (game.lost[state] >= 0) return game.lost[state];

  // For every bake: the value after its best move (infinite when it fits neither station).
  const Runs& bakes = RunsFor(Holders(game, first, second));
  const Run* runs = bakes.runs.data();
  const size_t count = bakes.count;
  // Most states after a bake are known already: looked up here, without a call.
  auto after = [this, &game](unsigned f, unsigned s) {
    if ((f == kFull && game.delivers[0]) || (s == kFull && game.delivers[1])) return 0.0f;
    const float known = game.lost[f | s << 8];
    return known >= 0 ? known : Lost(game, f, s);
  };
  std::array<float, 24> moved;
  for (size_t r = 0; r < count; ++r) {
    moved[r] = std::numeric_limits<float>::infinity();
    if (!(first & runs[r].mask)) moved[r] = after(first | runs[r].mask, second);
    if (game.working > 1 && !(second & runs[r].mask))
      moved[r] = std::min(moved[r], after(first, second | runs[r].mask));
  }
  // A bake is lost when that costs less than its move: its slices, and the state stays as it is, whose value v
  // is what is being worked out. With the set of moving bakes known, v = (sum over moving bakes of chance *
  // value after + sum over lost bakes of chance * slices) / chance of moving. Starting from "every bake that
  // fits moves", bakes whose move costs more than losing them are dropped until the set holds.
  double value = std::numeric_limits<double>::infinity();
  std::array<bool, 24> moves{};
  for (size_t r = 0; r < count; ++r) moves[r] = std::isfinite(moved[r]);
  for (int round = 0; round < 8; ++round) {
    double moving = 0, sum = 0;
    for (size_t r = 0; r < count; ++r) {
      if (moves[r]) {
        moving += runs[r].chance;
        sum += runs[r].chance * moved[r];
      } else {
        sum += runs[r].chance * runs[r].slices;
      }
    }
    value = moving > 0 ? sum / moving : std::numeric_limits<double>::infinity();
    bool changed = false;
    for (size_t r = 0; r < count; ++r) {
      if (moves[r] && moved[r] > runs[r].slices + value) {
        moves[r] = false;
        changed = true;
      }
    }
    if (!changed) break;
  }
  return game.lost[state] = static_cast<float>(value);
}

OvenOdds::Game& OvenOdds::GameFor(const std::vector<Station>& working, const std::vector<unsigned>& held,
                                  std::array<unsigned, 2>& masks) {
  auto shape = std::make_unique<Game>();
  for (unsigned mask : held) shape->held += kSpread[mask & kFull];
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
  const std::uint64_t key = shape->held << 3 | static_cast<std::uint64_t>(std::max(shape->working - 1, 0)) << 2 |
                            shape->delivers[0] << 1 | shape->delivers[1];
  auto it = games_.find(key);
  if (it == games_.end()) {
    Forget();
    it = games_.emplace(key, std::move(shape)).first;
  }
  it->second->lastUse = ++uses_;
  return *it->second;
}

template <class T>
std::vector<T> OvenOdds::Table(const Game& game, std::vector<std::vector<T>>& spares, T unknown) {
  const size_t states = game.working > 1 ? 1u << 16 : 1u << 8;
  std::vector<T> table;
  if (states == 1u << 16 && !spares.empty()) {
    table = std::move(spares.back());
    spares.pop_back();
  }
  table.assign(states, unknown);
  return table;
}

void OvenOdds::Forget() {
  size_t kept = 0;
  for (const auto& [key, game] : games_) kept += game->Bytes();
  while (kept > kMostBytes) {
    auto oldest = std::min_element(games_.begin(), games_.end(),
                                   [](const auto& a, const auto& b) { return a.second->lastUse < b.second->lastUse; });
    Game& game = *oldest->second;
    kept -= game.Bytes();
    if (game.rowOf.size() == 1u << 16 && spareRows_.size() < kSpareTables) spareRows_.push_back(std::move(game.rowOf));
    if (game.lost.size() == 1u << 16 && spareLost_.size() < kSpareTables) spareLost_.push_back(std::move(game.lost));
    games_.erase(oldest);
  }
}

double OvenOdds::Cost(const std::vector<Station>& working, const std::vector<unsigned>& held, int budget) {
  std::array<unsigned, 2> masks;
  Game& game = GameFor(working, held, masks);
  MakeRoomForRuns();
  if (game.rowOf.empty()) game.rowOf = Table<std::int32_t>(game, spareRows_, -1);
  return Value(game, masks[0], masks[1], budget);
}

double OvenOdds::Lost(const std::vector<Station>& working, const std::vector<unsigned>& held) {
  std::array<unsigned, 2> masks;
  Game& game = GameFor(working, held, masks);
  MakeRoomForRuns();
  if (game.lost.empty()) game.lost = Table<float>(game, spareLost_, -1.0f);
  return Lost(game, masks[0], masks[1]);
}
