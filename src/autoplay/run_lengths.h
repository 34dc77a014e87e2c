#pragma once
#include <array>

// The chances that a baked pizza's run has 1, 2 or 3 slices (before it is cut short at place 7), found from the
// oven's own rule (Pizza::RunLength over a uniform draw). On the first level (multi false) every run has one.
std::array<float, 3> RunLengthChances(bool multi);

// The places a run of `length` slices starting at place `start` fills (bits 0..7): it stops at place 7.
constexpr unsigned RunMask(unsigned start, unsigned length) {
  return ((1u << (length < 8 - start ? length : 8 - start)) - 1) << start;
}
