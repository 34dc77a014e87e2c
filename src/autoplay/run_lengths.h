#pragma once
#include <array>

// The chances that a baked pizza's run has 1, 2 or 3 slices (before it is cut short at place 7), found from the
// oven's own rule (Pizza::RunLength over a uniform draw). On the first level (multi false) every run has one.
std::array<float, 3> RunLengthChances(bool multi);

// The places a run of `length` slices starting at place `start` fills (bits 0..7): it stops at place 7.
constexpr unsigned RunMask(unsigned start, unsigned length) {
  return ((1u << (length < 8 - start ? length : 8 - start)) - 1) << start;
}

// Every pizza the oven may bake next, with its chance: f(baked mask, chance). The run starts on a place drawn in
// proportion to `weight` (every place alike when the weights add up to nothing) and has 1, 2 or 3 slices by
// `runLength`.
template <class Weights, class F>
void ForEachBake(const Weights& weight, const std::array<float, 3>& runLength, F&& f) {
  double total = 0;
  for (auto w : weight) total += w;
  for (unsigned start = 0; start < 8; ++start) {
    const double startChance = total == 0 ? 1.0 / 8 : weight[start] / total;
    if (startChance == 0) continue;
    for (unsigned length = 1; length <= 3; ++length) {
      const double chance = startChance * runLength[length - 1];
      if (chance != 0) f(RunMask(start, length), chance);
    }
  }
}
