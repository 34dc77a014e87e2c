#pragma once
// Number helpers, the rotation inverse and two small value types shared by game code.
#include <cstdint>

#include "engine/core/math_types.h"

namespace Utility::Math {

namespace MathExtensions {
// Absolute value.
float abs(float n);
// 1 for n >= 0 (negative zero included), otherwise -1; never 0, and -1 for NaN.
float sign(float n);
// Base-10 logarithm computed in double precision, so exact powers of ten give exact results.
float log(float n);
// n raised to p in single precision.
float pow(float n, float p);
// b below b, t above t, n otherwise; the lower bound is tested first and NaN passes through.
float clamp(float n, float b, float t);
// Nearest integer; exact halves go to the even neighbour. Out-of-range values saturate, NaN gives 0.
std::int32_t round(float n);
// Greatest integer not above n. Out-of-range values saturate, NaN gives 0.
std::int32_t floor(float n);
}  // namespace MathExtensions

namespace QuaternionExtensions {
// The rotation that undoes q.
Platform::Quaternion invert(Platform::Quaternion q);
}  // namespace QuaternionExtensions

// A closed interval of floats. Built ranges are never reversed; the fields stay editable as level data.
struct Range {
  float min = 0;
  float max = 0;

  Range() = default;
  // A reversed pair collapses to the single point n.
  constexpr Range(float n, float x) : min(n), max(x > n ? x : n) {}

  static constexpr Range zero() { return {0, 0}; }
  constexpr float span() const { return max - min; }
};

enum class Axis { X = 0, Y = 1, Z = 2 };

}  // namespace Utility::Math
