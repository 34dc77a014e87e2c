/*
 * Checks the vector helpers against small values worked out by hand. Most comparisons are exact
 * because the inputs and results are representable as floats; rotations and one clamped length
 * allow a tolerance. Besides the numbers, the tests fix the order in which Map calls its functions
 * and how axes are placed when moving between two and three dimensions.
 */
#include "foundation/vectors.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/rotation.h"

namespace glm {
// googletest finds PrintTo by argument-dependent lookup, so these must be in the namespace of the
// vector types. They make a failed comparison show the components.
static void PrintTo(const vec2& v, std::ostream* os) { *os << fmt::format("({}, {})", v.x, v.y); }
static void PrintTo(const vec3& v, std::ostream* os) { *os << fmt::format("({}, {}, {})", v.x, v.y, v.z); }
}  // namespace glm

namespace Utility::Vectors {
namespace {

using Platform::Vector2;
using Platform::Vector3;
namespace V3 = Vector3Extensions;
namespace V2 = Vector2Extensions;

TEST(Vector3ExtensionsTest, BuildersFillTheNamedAxes) {
  struct Case {
    const char* name;
    Vector3 actual, expected;
  };
  const Vector3 v{1, 2, 3};
  // A scalar is copied to each named axis. A vector keeps its own components there, so XZ of (1,
  // 2, 3) is (1, 0, 3) and not (1, 0, 2).
  const Case cases[] = {
      {"X float", V3::X(2.5f), {2.5f, 0, 0}},
      {"X int", V3::X(4), {4, 0, 0}},
      {"X vector", V3::X(v), {1, 0, 0}},
      {"Y float", V3::Y(2.5f), {0, 2.5f, 0}},
      {"Y int", V3::Y(4), {0, 4, 0}},
      {"Y vector", V3::Y(v), {0, 2, 0}},
      {"Z float", V3::Z(2.5f), {0, 0, 2.5f}},
      {"Z int", V3::Z(4), {0, 0, 4}},
      {"Z vector", V3::Z(v), {0, 0, 3}},
      {"XY float", V3::XY(2.0f), {2, 2, 0}},
      {"XY int", V3::XY(-1), {-1, -1, 0}},
      {"XY vector", V3::XY(v), {1, 2, 0}},
      {"XZ float", V3::XZ(2.0f), {2, 0, 2}},
      {"XZ int", V3::XZ(-1), {-1, 0, -1}},
      {"XZ vector", V3::XZ(v), {1, 0, 3}},
      {"YZ float", V3::YZ(2.0f), {0, 2, 2}},
      {"YZ int", V3::YZ(-1), {0, -1, -1}},
      {"YZ vector", V3::YZ(v), {0, 2, 3}},
      {"XYZ float", V3::XYZ(0.5f), {0.5f, 0.5f, 0.5f}},
      {"XYZ int", V3::XYZ(7), {7, 7, 7}},
      {"XYZ triple", V3::XYZ({4.0f, 5.0f, 6.0f}), {4, 5, 6}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(Vector3ExtensionsTest, MapCallsEachFunctionOnceInAxisOrder) {
  std::string calls;
  // Builds a function that logs its tag when called. C++ leaves the order of function arguments
  // open, so the order of the calls is checked apart from the result.
  const auto tagged = [&calls](char tag, float scale) {
    return [&calls, tag, scale](float n) {
      calls += tag;
      return n * scale;
    };
  };
  EXPECT_EQ(V3::Map(Vector3(1, 2, 3), tagged('f', 10), tagged('g', 100), tagged('h', -1)), Vector3(10, 200, -3));
  EXPECT_EQ(calls, "fgh");

  std::vector<float> seen;
  const auto square = [&seen](float n) {
    seen.push_back(n);
    return n * n;
  };
  EXPECT_EQ(V3::Map(Vector3(1, 2, 3), square), Vector3(1, 4, 9));
  EXPECT_EQ(seen, (std::vector<float>{1, 2, 3}));
  // Pass leaves its axis alone, so only y changes, from 2 to 4.
  EXPECT_EQ(V3::Map(Vector3(1, 2, 3), V3::Pass, tagged('x', 2), V3::Pass), Vector3(1, 4, 3));
}

TEST(Vector3ExtensionsTest, MultiplyAndDivideWorkPerAxis) {
  const Vector3 v{2, 6, -8};
  EXPECT_EQ(V3::Multiply(v, Vector3(3, 0.5f, 2)), Vector3(6, 3, -16));
  EXPECT_EQ(V3::Multiply(v, 3, 0.5f, 2), Vector3(6, 3, -16));
  EXPECT_EQ(V3::Divide(v, Vector3(2, 3, -4)), Vector3(1, 2, 2));
  EXPECT_EQ(V3::Divide(v, 2, 3, -4), Vector3(1, 2, 2));
  // Division by zero is not intercepted: 2 / 0 follows floating-point rules and gives infinity.
  const Vector3 byZero = V3::Divide(v, 0, 1, 1);
  EXPECT_EQ(byZero.x, std::numeric_limits<float>::infinity());
}

TEST(Vector3ExtensionsTest, MinimumAndMaximum) {
  // Across the cases the extreme value sits on x, y and z in turn for the maximum, and a tie is
  // covered for the minimum.
  EXPECT_EQ(V3::Minimum({2, 1, 1}), 1);
  EXPECT_EQ(V3::Minimum({3, 5, -2}), -2);
  EXPECT_EQ(V3::Minimum({-4, 5, 2}), -4);
  EXPECT_EQ(V3::Maximum({2, 1, 1}), 2);
  EXPECT_EQ(V3::Maximum({3, 5, -2}), 5);
  EXPECT_EQ(V3::Maximum({-4, 5, 9}), 9);
}

TEST(Vector3ExtensionsTest, SmoothStepEasesPerAxisAndClampsTheStep) {
  const Vector3 a{1, -2, 3};
  const Vector3 b{5, 6, -7};
  EXPECT_EQ(V3::SmoothStep(a, b, -1), a);
  EXPECT_EQ(V3::SmoothStep(a, b, 0), a);
  EXPECT_EQ(V3::SmoothStep(a, b, 1), b);
  EXPECT_EQ(V3::SmoothStep(a, b, 2), b);
  // The curve is 3t² - 2t³, so at 0.5 it gives 0.75 - 0.25 = 0.5, the plain midpoint.
  EXPECT_EQ(V3::SmoothStep(Vector3(0), Vector3(2, 4, 8), 0.5f), Vector3(1, 2, 4));
  // s(0.25) = 3/16 - 2/64 = 0.15625 on every axis.
  EXPECT_EQ(V3::SmoothStep(Vector3(0), Vector3(64, -64, 32), 0.25f), Vector3(10, -10, 5));
}

TEST(Vector3ExtensionsTest, GroundPlaneProjectionRoundTrips) {
  const Vector3 p{1.5f, -2, 7};
  // The flat vector takes x and z and drops the height y, which must be handed back to V3D to
  // restore the point.
  EXPECT_EQ(V3::V2D(p), Vector2(1.5f, 7));
  EXPECT_EQ(V2::V3D(V3::V2D(p), p.y), p);
}

TEST(Vector3ExtensionsTest, FromEulerTakesDegrees) {
  // A quarter turn about y carries +z to +x. Read as radians, 90 would give an x of about 0.89 and
  // fail.
  const Vector3 turned = V3::FromEuler({0, 90, 0}) * Vector3(0, 0, 1);
  EXPECT_NEAR(turned.x, 1, 1e-6f);
  EXPECT_NEAR(turned.z, 0, 1e-6f);
  const Vector3 angles{20, -35, 110};
  // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1,
  // and its absolute value is compared.
  EXPECT_NEAR(std::fabs(glm::dot(V3::FromEuler(angles), Platform::FromEulerDegrees(angles))), 1, 1e-6f);
}

TEST(Vector3ExtensionsTest, ClampToShortensOnlyLongerVectors) {
  EXPECT_EQ(V3::ClampTo({3, 4, 0}, 5), Vector3(3, 4, 0));
  // The length is 10 and the limit 5, so each component is halved.
  EXPECT_EQ(V3::ClampTo({6, 8, 0}, 5), Vector3(3, 4, 0));
  EXPECT_EQ(V3::ClampTo({1, 1, 1}, 5), Vector3(1, 1, 1));
  // A zero vector has no direction to scale along; it must come back as zero and not as a division
  // by its length.
  EXPECT_EQ(V3::ClampTo({0, 0, 0}, 0), Vector3(0, 0, 0));
  // The length is 50, so the factor is 2 / 50 = 0.04 and y becomes -30 * 0.04 = -1.2.
  const Vector3 clamped = V3::ClampTo({0, -30, 40}, 2);
  EXPECT_FLOAT_EQ(glm::length(clamped), 2);
  EXPECT_FLOAT_EQ(clamped.y, -1.2f);
}

TEST(Vector2ExtensionsTest, ProjectionsAndLifts) {
  const Vector2 v{1, 2};
  EXPECT_EQ(V2::X(v), Vector2(1, 0));
  EXPECT_EQ(V2::Y(v), Vector2(0, 2));
  EXPECT_EQ(V2::XY(v), Vector3(1, 2, 0));
  EXPECT_EQ(V2::XZ(v), Vector3(1, 0, 2));
  // Here y stays on the y axis and x moves to z, giving (0, 2, 1). XY and XZ put x first.
  EXPECT_EQ(V2::YZ(v), Vector3(0, 2, 1));
  // The pair overload returns a two-dimensional vector, unlike XY of a vector above.
  EXPECT_EQ(V2::XY(std::pair{3.0f, 4.0f}), Vector2(3, 4));
  EXPECT_EQ(V2::V3D(v, 9), Vector3(1, 9, 2));
}

TEST(Vector2ExtensionsTest, MapCallsFBeforeG) {
  std::string calls;
  const auto f = [&calls](float n) {
    calls += 'f';
    return n + 1;
  };
  const auto g = [&calls](float n) {
    calls += 'g';
    return n * 10;
  };
  EXPECT_EQ(V2::Map(Vector2(1, 2), f, g), Vector2(2, 20));
  EXPECT_EQ(calls, "fg");
  // With one function, both axes go through it: 1 * 10 and 2 * 10.
  EXPECT_EQ(V2::Map(Vector2(1, 2), g), Vector2(10, 20));
}

TEST(Vector2ExtensionsTest, ArithmeticAndExtremes) {
  EXPECT_EQ(V2::Multiply({2, -3}, Vector2(4, 2)), Vector2(8, -6));
  EXPECT_EQ(V2::Multiply({2, -3}, 4, 2), Vector2(8, -6));
  EXPECT_EQ(V2::Divide({8, -6}, Vector2(4, 2)), Vector2(2, -3));
  EXPECT_EQ(V2::Divide({8, -6}, 4, 2), Vector2(2, -3));
  EXPECT_EQ(V2::Minimum({1, 2}), 1);
  EXPECT_EQ(V2::Minimum({3, 2}), 2);
  EXPECT_EQ(V2::Maximum({1, 2}), 2);
  EXPECT_EQ(V2::Maximum({3, 2}), 3);
  EXPECT_EQ(V2::Maximum({5, 5}), 5);
  EXPECT_EQ(V2::Minimum({5, 5}), 5);
}

}  // namespace
}  // namespace Utility::Vectors
