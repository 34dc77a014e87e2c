#include "foundation/math.h"

#include <cmath>
#include <limits>

#include "engine/core/rotation.h"

namespace Utility::Math {

namespace MathExtensions {
namespace {

// Out-of-range results saturate and NaN gives 0, where a plain cast would be undefined.
std::int32_t ToInt32(double whole) {
  using Limits = std::numeric_limits<std::int32_t>;
  // NaN fails both comparisons below, so it has to be caught before the cast.
  if (std::isnan(whole)) return 0;
  if (whole <= Limits::min()) return Limits::min();
  if (whole >= Limits::max()) return Limits::max();
  return static_cast<std::int32_t>(whole);
}

}  // namespace

float abs(float n) { return std::fabs(n); }

float sign(float n) { return n >= 0 ? 1.0f : -1.0f; }

float log(float n) { return static_cast<float>(std::log(static_cast<double>(n)) / std::log(10.0)); }

float pow(float n, float p) { return std::pow(n, p); }

float clamp(float n, float b, float t) {
  if (n < b) return b;
  if (n > t) return t;
  return n;
}

std::int32_t round(float n) {
  // In float, 0.49999997 + 0.5 would round up to 1; in double the sum stays below 1 and floors to
  // 0.
  const double d = n;
  double whole = 0;
  const double fraction = std::modf(d, &whole);
  const bool wholeIsEven = std::fmod(whole, 2.0) == 0;
  double result = 0;
  if (n >= 0) {
    // 2.5 has the even whole part 2 and gives 2; 3.5 has the odd 3 and gives 4.
    result = fraction == 0.5 ? (wholeIsEven ? whole : whole + 1) : std::floor(d + 0.5);
  } else {
    result = fraction == -0.5 ? (wholeIsEven ? whole : whole - 1) : std::ceil(d - 0.5);
  }
  return ToInt32(result);
}

std::int32_t floor(float n) { return ToInt32(std::floor(static_cast<double>(n))); }

}  // namespace MathExtensions

namespace QuaternionExtensions {

Platform::Quaternion invert(Platform::Quaternion q) { return Platform::Inverse(q); }

}  // namespace QuaternionExtensions

}  // namespace Utility::Math
