#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The oven's odds for a kitchen of two stations, with the rack's waiting place in the game.
//
// Between two bakes the cook deals with one pizza: it puts a rack pizza on a station, and the other may wait on
// the rack to be judged beside the next bake; a pizza left when the rack is full is binned by the oven at the
// next bake. Choosing which pizza waits is worth much: the next bake often settles it. Played out exactly, with
// the oven's weights (stations and the waiting pizza) and run lengths, this gives the expected cost of going on
// until a station is full and delivers: a failed level weighs kSlicesPerFailure slices, every slice lost one.
// Slice places are bits 0..7 of a mask.
class RackOdds {
 public:
  // delivers: whether completing each station delivers (a customer waits there).
  RackOdds(float matchProb, bool multi, std::array<bool, 2> delivers);

  static constexpr double kSlicesPerFailure = 1000;
  // A richer cook is treated as this rich.
  static constexpr int kMostBudget = 12;

  // The expected cost after the cook has moved: the stations hold `first` and `second`, `waiting` (0: none) is
  // left on the rack, and `budget` slices may still be lost. Full and delivering is free; a budget below 0 has
  // failed.
  double After(unsigned first, unsigned second, unsigned waiting, int budget);

  // Entries worked out so far.
  size_t Known() const { return count_; }

 private:
  double Before(unsigned first, unsigned second, unsigned waiting, int budget);
  // The values, in an open-addressed table: keys are never 0 (a budget index of one or more is part of them).
  struct Slot {
    std::uint32_t key = 0;
    float value = 0;
  };
  float* Find(std::uint32_t key);
  void Insert(std::uint32_t key, float value);

  float matchProb_;
  std::array<bool, 2> delivers_;
  std::array<float, 3> runLengthChance_{};
  std::vector<Slot> table_;
  size_t count_ = 0;
};

// Every mask a baked pizza can have (runs of 1 to 3 places that stop at place 7), for indexing.
const std::vector<unsigned>& BakedMasks();
