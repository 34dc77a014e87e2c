// The least chance of failing each level before its first delivery, for a cook who plays the oven's odds
// perfectly in a simple model of the kitchen: between two bakes the cook deals with one pizza (puts it on a
// station, or bins it) and sees each bake before choosing; one pizza may wait on the rack beside the next bake,
// and any other is pushed off and paid for. The money starts at 0 (a new store). Worked out exactly, over every
// state of two or three stations, from the oven's own weights and run lengths; levels with one station, more
// than three, or a station nobody waits at are left out. For judging the bot's losses: what even perfect play
// loses, and so what no choice of the bot's could avoid.
//
//   autoplay_best_odds [--levels 2-26] [--threads 8]
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/difficulty_table.h"
#include "app/number_list.h"
#include "app/registration.h"
#include "autoplay/rack_odds.h"
#include "autoplay/run_lengths.h"
#include "engine/core/content.h"
#include "kitchen/oven.h"
#include "pizza/slice_config.h"

namespace {

constexpr unsigned kFull = 0xFF;
constexpr int kRingBudgets = 4;  // a step loses at most 3 slices, so values 3 budgets down are all it reads

struct Arguments {
  std::vector<int> levels = ParseNumberList("2-26");
  int threads = 8;
};

Arguments Parse(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--levels") {
      a.levels = ParseNumberList(value);
    } else if (arg == "--threads") {
      a.threads = std::max(1, std::stoi(value));
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }
  return a;
}

// The stations' masks in falling order (stations alike but for their places are interchangeable), numbered
// densely: pairs a >= b, triples a >= b >= c.
std::size_t TupleIndex(const std::array<unsigned, 3>& m, int stations) {
  if (stations == 2) return m[0] * (m[0] + 1) / 2 + m[1];
  const std::size_t a = m[0];
  return a * (a + 1) * (a + 2) / 6 + m[1] * (m[1] + 1) / 2 + m[2];
}

std::size_t TupleCount(int stations) { return TupleIndex({kFull, kFull, kFull}, stations) + 1; }

class BestOdds {
 public:
  BestOdds(int stations, float matchProb, bool multi, int threads) : n_(stations), threads_(threads) {
    runLength_ = RunLengthChances(multi);
    // The oven's factor on a place for each station holding it, and for a pizza on the rack holding it.
    const SliceConfig first(1);
    const SliceConfig* one[] = {&first};
    stationFactor_ = Oven::Weights({}, one, matchProb)[0];
    rackFactor_ = Oven::Weights(one, {}, matchProb)[0];
    waiting_ = BakedMasks();
    waiting_.insert(waiting_.begin(), 0);
    for (std::size_t i = 0; i < waiting_.size(); ++i) waitingIndex_[waiting_[i]] = static_cast<int>(i);
    // Every tuple of stations none of which is full, by how many places they fill together.
    std::array<unsigned, 3> m{};
    for (m[0] = 0; m[0] < kFull; ++m[0])
      for (m[1] = 0; m[1] <= m[0]; ++m[1])
        for (m[2] = 0; m[2] <= (n_ == 3 ? m[1] : 0); ++m[2]) {
          int filled = 0;
          for (int i = 0; i < n_; ++i) filled += std::popcount(m[i]);
          layers_[static_cast<std::size_t>(filled)].push_back(m);
        }
  }

  // The least chance of failing from empty stations with `budget` slices to lose.
  double FailChance(int budget) {
    const std::size_t size = TupleCount(n_) * waiting_.size();
    for (auto& ring : values_) ring.assign(size, 0);
    for (int k = 0; k <= budget; ++k)
      // Putting a pizza fills more places, so fuller tuples are worked out first.
      for (int filled = 8 * n_; filled >= 0; --filled) {
        const auto& layer = layers_[static_cast<std::size_t>(filled)];
        std::atomic<std::size_t> next{0};
        auto work = [&] {
          for (std::size_t i; (i = next.fetch_add(256)) < layer.size();)
            for (std::size_t j = i; j < std::min(i + 256, layer.size()); ++j) Solve(layer[j], k);
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads_; ++t) pool.emplace_back(work);
        work();
        for (auto& thread : pool) thread.join();
      }
    return Value({0, 0, 0}, 0, budget);
  }

 private:
  // The chance of failing once the cook has moved: stations `m`, `waiting` on the rack, `budget` to lose.
  double Value(std::array<unsigned, 3> m, unsigned waiting, int budget) const {
    if (budget < 0) return 1;
    for (int i = 0; i < n_; ++i)
      if (m[static_cast<std::size_t>(i)] == kFull) return 0;
    if (m[0] < m[1]) std::swap(m[0], m[1]);
    if (m[1] < m[2]) std::swap(m[1], m[2]);  // for two stations m[2] stays 0
    if (m[0] < m[1]) std::swap(m[0], m[1]);
    return values_[static_cast<std::size_t>(budget % kRingBudgets)]
                  [TupleIndex(m, n_) * waiting_.size() + static_cast<std::size_t>(waitingIndex_[waiting])];
  }

  void Solve(const std::array<unsigned, 3>& m, int budget) {
    // A pizza left waiting is worked out before none: leaving a new bake on an empty rack reads it.
    for (std::size_t wi = waiting_.size(); wi-- > 0;) {
      const unsigned waiting = waiting_[wi];
      std::array<double, 8> weight{};
      for (unsigned place = 0; place < 8; ++place) {
        double w = 1;
        for (int i = 0; i < n_; ++i)
          if (m[static_cast<std::size_t>(i)] >> place & 1) w *= stationFactor_;
        if (waiting >> place & 1) w *= rackFactor_;
        weight[place] = w;
      }
      double value = 0;
      ForEachBake(weight, runLength_, [&](unsigned baked, double chance) {
        double best = std::numeric_limits<double>::infinity();
        ForEachRackMove(m, static_cast<std::size_t>(n_), baked, waiting,
                        [&](const std::array<unsigned, 3>& after, unsigned stays, int lost) {
                          best = std::min(best, Value(after, stays, budget - lost));
                        });
        value += chance * best;
      });
      values_[static_cast<std::size_t>(budget % kRingBudgets)][TupleIndex(m, n_) * waiting_.size() + wi] =
          static_cast<float>(value);
    }
  }

  int n_;
  int threads_;
  std::array<float, 3> runLength_{};
  double stationFactor_ = 1, rackFactor_ = 1;
  std::vector<unsigned> waiting_;  // 0 (none) and every baked mask
  std::array<int, 256> waitingIndex_{};
  std::array<std::vector<std::array<unsigned, 3>>, 25> layers_;
  std::array<std::vector<float>, kRingBudgets> values_;
};

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  try {
    args = Parse(argc, argv);
  } catch (const std::exception& e) {
    fmt::print(stderr, "autoplay_best_odds: {}\n", e.what());
    return 2;
  }
  RegisterGame();
  const auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  const int budget = SlicesToLose(0);
  fmt::print("level  stations   match  rack  least fail chance before the first delivery\n");
  double allWon = 1;
  for (const DifficultyRow& row : MeasureDifficulty(content, args.levels)) {
    if (row.stations < 2 || row.stations > 3 || row.customers < row.stations) {
      fmt::print("{:5}  {:8}  {:6.4f}  {:4}  (left out)\n", row.level, row.stations, row.matchProb, row.rackCapacity);
      continue;
    }
    BestOdds odds(row.stations, row.matchProb, row.level != 1, args.threads);
    const double fail = odds.FailChance(budget);
    allWon *= 1 - fail;
    fmt::print("{:5}  {:8}  {:6.4f}  {:4}  {:8.4f}%\n", row.level, row.stations, row.matchProb, row.rackCapacity,
               100 * fail);
    std::fflush(stdout);
  }
  fmt::print("a seed loses at least one of these levels: {:.2f}%\n", 100 * (1 - allWon));
  return 0;
}
