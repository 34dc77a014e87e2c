#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "autoplay/float_memo.h"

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
  size_t Known() const { return known_.Size(); }

 private:
  double Before(unsigned first, unsigned second, unsigned waiting, int budget);

  float matchProb_;
  std::array<bool, 2> delivers_;
  std::array<float, 3> runLengthChance_{};
  FloatMemo known_;  // keys are never 0: a budget index of one or more is part of them
};

// Every mask a baked pizza can have (runs of 1 to 3 places that stop at place 7), for indexing.
const std::vector<unsigned>& BakedMasks();
