/*
 * Pins the edge behaviour of the scalar helpers, the quaternion inverse and the range type. The
 * scalar tests concentrate on inputs where a plausible rewrite would differ: signed zeros, NaN,
 * infinities, exact halves, reversed bounds and values beyond the 32-bit integers. Most
 * comparisons are exact, and only the quaternion test allows for rounding.
 */
#include "foundation/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace Utility::Math {
namespace {

namespace M = MathExtensions;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(MathExtensionsTest, SignIsNeverZero) {
  struct Case {
    float n, sign;
  };
  // Both zeros count as positive, and NaN gives -1, as it would from a test of n >= 0 that NaN
  // fails.
  const Case cases[] = {{0.0f, 1}, {-0.0f, 1}, {3.5f, 1}, {-0.001f, -1}, {kInfinity, 1}, {-kInfinity, -1}, {kNaN, -1}};
  for (const Case& c : cases) EXPECT_EQ(M::sign(c.n), c.sign) << c.n;
}

TEST(MathExtensionsTest, AbsAndPow) {
  EXPECT_EQ(M::abs(-2.5f), 2.5f);
  EXPECT_EQ(M::abs(2.5f), 2.5f);
  EXPECT_EQ(M::pow(2, 10), 1024);
  EXPECT_EQ(M::pow(9, 0.5f), 3);
  EXPECT_EQ(M::pow(10, -1), 0.1f);
}

TEST(MathExtensionsTest, LogIsExactForPowersOfTen) {
  EXPECT_EQ(M::log(1), 0);
  EXPECT_EQ(M::log(10), 1);
  EXPECT_EQ(M::log(1000), 3);  // a single-precision quotient would miss 3
  EXPECT_EQ(M::log(1e6f), 6);
  EXPECT_EQ(M::log(0.01f), -2);
  EXPECT_EQ(M::log(0), -kInfinity);
  EXPECT_TRUE(std::isnan(M::log(-1)));
}

TEST(MathExtensionsTest, ClampTestsTheLowerBoundFirst) {
  EXPECT_EQ(M::clamp(5, 0, 10), 5);
  EXPECT_EQ(M::clamp(-1, 0, 10), 0);
  EXPECT_EQ(M::clamp(11, 0, 10), 10);
  // With reversed bounds the order of the tests decides. 5 is below the lower bound 10 and returns
  // 10 at once, while 20 passes that test and is then cut to the upper bound 0. NaN fails both
  // comparisons and comes back unchanged.
  EXPECT_EQ(M::clamp(5, 10, 0), 10);
  EXPECT_EQ(M::clamp(20, 10, 0), 0);
  EXPECT_TRUE(std::isnan(M::clamp(kNaN, 0, 1)));
}

TEST(MathExtensionsTest, RoundSendsExactHalvesToEven) {
  struct Case {
    float n;
    int rounded;
  };
  // The last four rows rule out adding 0.5 and flooring in single precision: 0.49999997 + 0.5
  // rounds to 1, and 8388609 + 0.5 rounds to 8388610.
  const Case cases[] = {
      {0.5f, 0},
      {1.5f, 2},
      {2.5f, 2},
      {3.5f, 4},
      {-0.5f, 0},
      {-1.5f, -2},
      {-2.5f, -2},
      {-3.5f, -4},
      {2.4999f, 2},
      {2.6f, 3},
      {-2.6f, -3},
      {-2.4f, -2},
      {0.0f, 0},
      {-0.0f, 0},
      {7.0f, 7},
      {-7.0f, -7},
      {0.49999997f, 0},
      {-0.49999997f, 0},
      {8388609.0f, 8388609},
      {-8388609.0f, -8388609},
  };
  for (const Case& c : cases) EXPECT_EQ(M::round(c.n), c.rounded) << c.n;
}

TEST(MathExtensionsTest, FloorGoesDown) {
  EXPECT_EQ(M::floor(-0.5f), -1);
  EXPECT_EQ(M::floor(2.99f), 2);
  EXPECT_EQ(M::floor(-3.0f), -3);
  EXPECT_EQ(M::floor(0.0f), 0);
}

TEST(MathExtensionsTest, RoundAndFloorSaturateOutsideTheIntegerRange) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // Converting an out-of-range float to an integer is undefined in C++, so the limits have to be
  // applied before the cast. -2147483648 is itself representable and is the lowest valid result,
  // and NaN maps to 0.
  EXPECT_EQ(M::round(1e20f), kMax);
  EXPECT_EQ(M::round(-1e20f), kMin);
  EXPECT_EQ(M::floor(kInfinity), kMax);
  EXPECT_EQ(M::floor(-1e20f), kMin);
  EXPECT_EQ(M::floor(-2147483648.0f), kMin);
  EXPECT_EQ(M::round(kNaN), 0);
  EXPECT_EQ(M::floor(kNaN), 0);
}

TEST(QuaternionExtensionsTest, InvertIsTheConjugateOfAUnitRotation) {
  // Normalising matters: the conjugate equals the inverse only at unit length.
  const Platform::Quaternion q = glm::normalize(Platform::Quaternion(0.5f, 0.1f, -0.7f, 0.3f));
  const Platform::Quaternion inverse = QuaternionExtensions::invert(q);
  EXPECT_FLOAT_EQ(inverse.x, -q.x);
  EXPECT_FLOAT_EQ(inverse.y, -q.y);
  EXPECT_FLOAT_EQ(inverse.z, -q.z);
  EXPECT_FLOAT_EQ(inverse.w, q.w);
  // The w of this product is the sum of the four squared components, which is 1 for a unit
  // quaternion.
  const Platform::Quaternion product = q * inverse;
  EXPECT_NEAR(product.w, 1, 1e-6f);
}

TEST(RangeTest, BuiltRangesAreNeverReversed) {
  // A maximum below the minimum is raised to it, so (3, 1) becomes 3 to 3 with span 0 and the ends
  // are not swapped.
  const Range reversed(3, 1);
  EXPECT_EQ(reversed.min, 3);
  EXPECT_EQ(reversed.max, 3);
  EXPECT_EQ(reversed.span(), 0);
  const Range ordered(1, 3);
  EXPECT_EQ(ordered.min, 1);
  EXPECT_EQ(ordered.max, 3);
  EXPECT_EQ(ordered.span(), 2);
  EXPECT_EQ(Range::zero().min, 0);
  EXPECT_EQ(Range::zero().max, 0);
}

}  // namespace
}  // namespace Utility::Math
