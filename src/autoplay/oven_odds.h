#pragma once
#include <array>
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
    unsigned mask;
    float chance;
    int slices;
  };
  using Holders = std::array<std::uint8_t, 8>;  // stations holding each place
  const std::vector<Run>& Runs(const Holders& holders);

  // One game: the held stations and which working stations deliver; the value of every state, once known.
  struct Game {
    Holders held{};
    int working = 0;
    std::array<bool, 2> delivers{};
    std::vector<float> values;  // by (masks[0] | masks[1] << 8) * (kMostBudget + 1) + budget; negative: unknown
    std::vector<float> lost;    // without a budget, by masks[0] | masks[1] << 8
  };
  Game& GameFor(const std::vector<Station>& working, const std::vector<unsigned>& held, std::array<unsigned, 2>& masks);
  float Value(Game& game, unsigned first, unsigned second, int budget);
  float Lost(Game& game, unsigned first, unsigned second);

  float matchProb_;
  std::array<float, 3> runLengthChance_{};  // a run of 1, 2 or 3 slices
  std::unordered_map<std::uint64_t, std::vector<Run>> runs_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Game>> games_;
};
