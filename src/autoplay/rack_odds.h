#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "autoplay/float_memo.h"

// The oven's odds for a kitchen of two or three stations, with the rack's waiting place in the game.
//
// Between two bakes the cook deals with one pizza: it puts a rack pizza on a station, and another may wait on
// the rack to be judged beside the next bake; the rest are binned by the oven as bakes push them off. Choosing
// which pizza waits is worth much: the next bake often settles it. Played out exactly, with the oven's weights
// (stations and the waiting pizza) and run lengths, this gives the expected cost of going on until a station is
// full and delivers: a failed level weighs kSlicesPerFailure slices, every slice lost one.
// Slice places are bits 0..7 of a mask.
class RackOdds {
 public:
  static constexpr std::size_t kMostStations = 3;
  // delivers: whether completing each station delivers (a customer waits there); two or three stations.
  RackOdds(float matchProb, bool multi, std::span<const bool> delivers);

  static constexpr double kSlicesPerFailure = 1000;
  // A richer cook is treated as this rich.
  static constexpr int kMostBudget = 12;

  // The expected cost after the cook has moved: the stations hold `masks` (one a station, in the order of the
  // constructor's), `waiting` (0: none) is left on the rack, and `budget` slices may still be lost. Full and
  // delivering is free; a budget below 0 has failed.
  double After(std::span<const unsigned> masks, unsigned waiting, int budget);
  double After(unsigned first, unsigned second, unsigned waiting, int budget) {
    const unsigned masks[] = {first, second};
    return After(masks, waiting, budget);
  }

  // Entries worked out so far.
  size_t Known() const { return known_.Size(); }

 private:
  using Masks = std::array<unsigned, kMostStations>;
  double After(Masks masks, unsigned waiting, int budget);
  double Before(const Masks& masks, unsigned waiting, int budget);

  float matchProb_;
  std::size_t count_;
  std::array<bool, kMostStations> delivers_{};
  std::array<float, 3> runLengthChance_{};
  FloatMemo known_;  // keys are never 0: a budget index of one or more is part of them
};

// What the cook may do once a bake has put `baked` beside `waiting` on the rack, with the first `count` of
// `masks` on the stations: leave both (the older goes), bin the new one, or put either on a station it fits and
// let the other wait. f(stations after, pizza left waiting, slices lost) for each.
template <class F>
void ForEachRackMove(const std::array<unsigned, 3>& masks, std::size_t count, unsigned baked, unsigned waiting, F&& f) {
  f(masks, baked, std::popcount(waiting));
  if (waiting) f(masks, waiting, std::popcount(baked));
  for (auto [put, stays] : {std::pair{baked, waiting}, std::pair{waiting, baked}}) {
    if (!put) continue;
    for (std::size_t i = 0; i < count; ++i) {
      if (masks[i] & put) continue;
      std::array<unsigned, 3> after = masks;
      after[i] |= put;
      f(after, stays, 0);
    }
  }
}

// Slices that may be lost, at what the bin charges, before the money falls to the level's failing line.
int SlicesToLose(float money);

// Every mask a baked pizza can have (runs of 1 to 3 places that stop at place 7), for indexing.
const std::vector<unsigned>& BakedMasks();
