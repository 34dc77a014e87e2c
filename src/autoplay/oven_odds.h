#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// What the oven's odds make of the stations, for choosing where the pizzas go.
//
// Slice places are bits 0..7 of a mask. The oven starts each pizza's run of slices on a place drawn in
// proportion to weights that drop for every station holding the place (rack pizzas, which come and go every
// bake, are left out); the run has 1, 2 or 3 slices and stops at place 7. The cook puts each pizza on one of
// the stations it fits, or loses it to the bin at 2 money a slice. Playing that game out exactly for one or two
// stations at a time, with any others held as they are, gives the expected cost of going on until one of them
// is full and delivers: a failed level (more slices lost than the budget the money leaves) weighs
// kSlicesPerFailure slices, and every slice lost weighs one.
class OvenOdds {
 public:
  // matchProb: the level's factor per station holding a place. multi: pizzas may have runs longer than one.
  OvenOdds(float matchProb, bool multi);

  static constexpr double kSlicesPerFailure = 1000;
  // A richer cook is treated as this rich: failing is then far off, and the lost slices are what count.
  static constexpr int kMostBudget = 16;

  // A station the cook works on: its filled places, and whether completing it delivers (a customer waits).
  struct Station {
    unsigned mask = 0;
    bool delivers = true;
  };
  // The expected cost, playing the best way from here, until one of the `working` stations (one or two) is
  // full and delivers. The `held` stations only weigh on the oven. budget: slices that may still be lost.
  double Cost(const std::vector<Station>& working, const std::vector<unsigned>& held, int budget);
  // The same without a budget: the slices lost on average, for a cook rich enough not to fail (much quicker).
  double Lost(const std::vector<Station>& working, const std::vector<unsigned>& held);

 private:
  struct Run {
    std::uint8_t mask;
    std::uint8_t slices;
    float chance;
  };
  // Every run the oven may bake next, in the order the oven's rule lists them.
  struct Runs {
    std::array<Run, 24> runs;
    std::size_t count = 0;
    const Run* begin() const { return runs.data(); }
    const Run* end() const { return runs.data() + count; }
  };
  // The runs when each place is held by as many stations as a byte of `holders` says (place 0 in the lowest),
  // worked out once for each such pattern.
  // The patterns stay in place while a game is played out: room for them is made before.
  const Runs& RunsFor(std::uint64_t holders);
  void MakeRoomForRuns();
  void WorkOut(std::uint64_t holders, Runs& runs) const;

  using Values = std::array<float, kMostBudget + 1>;  // by budget; negative: unknown
  // One game: the held stations and which working stations deliver; the value of every state reached so far,
  // by the working stations' masks (masks[0] | masks[1] << 8).
  struct Game {
    std::uint64_t held = 0;  // the stations holding each place, a byte a place
    int working = 0;
    std::array<bool, 2> delivers{};
    std::vector<std::int32_t> rowOf;  // the state's row in `values`; -1: none yet
    std::vector<Values> values;
    std::vector<float> lost;  // without a budget; negative: unknown
    std::uint64_t lastUse = 0;
    std::size_t Bytes() const {
      return rowOf.capacity() * sizeof(std::int32_t) + values.capacity() * sizeof(Values) +
             lost.capacity() * sizeof(float);
    }
  };
  static std::uint64_t Holders(const Game& game, unsigned first, unsigned second);
  Game& GameFor(const std::vector<Station>& working, const std::vector<unsigned>& held, std::array<unsigned, 2>& masks);
  // A table of every state of a game, each `unknown`, made from a dropped game's where one is kept.
  template <class T>
  std::vector<T> Table(const Game& game, std::vector<std::vector<T>>& spares, T unknown);
  // Drops the games least recently played while the kept ones take more than they may.
  void Forget();
  float Value(Game& game, unsigned first, unsigned second, int budget);
  float Lost(Game& game, unsigned first, unsigned second);

  float matchProb_;
  std::array<float, 3> runLengthChance_{};
  std::array<float, 256> weightByHolders_{};  // the oven's weight of a place held by that many stations
  std::unordered_map<std::uint64_t, std::unique_ptr<Game>> games_;
  std::uint64_t uses_ = 0;
  std::vector<std::vector<std::int32_t>> spareRows_;
  std::vector<std::vector<float>> spareLost_;
  // The runs worked out so far: an open-addressed table of (holders + 1, index into runSets_), 0 for free.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> runIndex_;
  std::vector<Runs> runSets_;
};
