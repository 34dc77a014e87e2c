/*
 * Exercises colour functions that come in pairs: called with a colour alone they read one
 * component, called with a second argument they return a changed colour. R, G, B and A
 * replacements are compared exactly, while results that pass through hue, saturation and value are
 * compared with a small tolerance. Most expectations are literal rows, and the last test feeds
 * each getter's result back into its own setter.
 */
#include "foundation/colors.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <ostream>

namespace glm {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in glm, the namespace of
// vec4. Without it a failed comparison would not show the four channels in this form.
static void PrintTo(const vec4& c, std::ostream* os) { *os << fmt::format("({}, {}, {}, {})", c.r, c.g, c.b, c.a); }
}  // namespace glm

namespace Utility::Colors {
namespace {

using namespace ColorExtensions;
using Platform::Color;

testing::AssertionResult Near(Color actual, Color expected) {
  // The tolerance is absolute and applied per channel, alpha included. A NaN channel fails as
  // well, because its comparison is false.
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), Color(1e-6f)))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << testing::PrintToString(actual) << " expected "
                                     << testing::PrintToString(expected);
}

TEST(ColorExtensionsTest, ChannelSettersReplaceOneChannel) {
  const Color c{0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_EQ(R(c, 2), Color(2, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(G(c, -1), Color(0.1f, -1, 0.3f, 0.4f));
  EXPECT_EQ(B(c, 0), Color(0.1f, 0.2f, 0, 0.4f));
  EXPECT_EQ(A(c, 1), Color(0.1f, 0.2f, 0.3f, 1));
}

TEST(ColorExtensionsTest, HueSaturationAndValue) {
  struct Case {
    const char* name;
    Color c;
    float h, s, v;
  };
  // Hue is a fraction of a full turn. For rose the raw hue is (0 - 0.5) / 6 = -1/12, and adding
  // one turn gives 11/12. Value is the largest channel and may exceed 1: bright has value 2 and
  // saturation (2 - 1) / 2 = 0.5.
  const Case cases[] = {
      {"red", {1, 0, 0, 1}, 0, 1, 1},
      {"green", {0, 1, 0, 1}, 1.0f / 3, 1, 1},
      {"blue", {0, 0, 1, 0.2f}, 2.0f / 3, 1, 1},
      {"magenta", {1, 0, 1, 1}, 5.0f / 6, 1, 1},
      {"yellow", {1, 1, 0, 1}, 1.0f / 6, 1, 1},
      {"cyan", {0, 1, 1, 1}, 0.5f, 1, 1},
      {"rose, negative raw hue", {1, 0, 0.5f, 1}, 11.0f / 12, 1, 1},
      {"dim orange", {0.5f, 0.25f, 0, 1}, 1.0f / 12, 1, 0.5f},
      {"pale blue", {0.5f, 0.5f, 1, 1}, 2.0f / 3, 0.5f, 1},
      {"grey", {0.4f, 0.4f, 0.4f, 1}, 0, 0, 0.4f},
      {"black", {0, 0, 0, 1}, 0, 0, 0},
      {"bright", {2, 1, 1, 1}, 0, 0.5f, 2},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(H(c.c), c.h) << c.name;
    EXPECT_FLOAT_EQ(S(c.c), c.s) << c.name;
    EXPECT_FLOAT_EQ(V(c.c), c.v) << c.name;
  }
}

TEST(ColorExtensionsTest, SettersConvertBackOpaqueAndUnclamped) {
  const Color red{1, 0, 0, 1};
  EXPECT_TRUE(Near(V(red, 2), {2, 0, 0, 1}));
  EXPECT_TRUE(Near(H(Color(1, 0, 0, 0.5f), 1.0f / 3), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(S(red, 0), {1, 1, 1, 1}));
  EXPECT_TRUE(Near(S(red, 0.5f), {1, 0.5f, 0.5f, 1}));
  // Doubling the value from 0.5 to 1 doubles each colour channel, and the input alpha of 0 still
  // comes back as 1.
  EXPECT_TRUE(Near(V(Color(0.5f, 0.25f, 0, 0), 1), {1, 0.5f, 0, 1}));
  EXPECT_TRUE(Near(V(red, 0), {0, 0, 0, 1}));
  // Grey has hue 0, so raising its saturation tints it red.
  EXPECT_TRUE(Near(S(Color(0.5f, 0.5f, 0.5f, 1), 1), {0.5f, 0, 0, 1}));
}

TEST(ColorExtensionsTest, EveryHueSectorConvertsBack) {
  struct Case {
    float h;
    Color expected;
  };
  // A hue slightly outside 0 to 1 wraps, so -1/12 matches 11/12 and 13/12 matches 1/12. Half a
  // turn outside gives black instead, so wrapping does not extend to every hue.
  const Case cases[] = {
      {0, {1, 0, 0, 1}},
      {1.0f / 12, {1, 0.5f, 0, 1}},
      {3.0f / 12, {0.5f, 1, 0, 1}},
      {5.0f / 12, {0, 1, 0.5f, 1}},
      {7.0f / 12, {0, 0.5f, 1, 1}},
      {9.0f / 12, {0.5f, 0, 1, 1}},
      {11.0f / 12, {1, 0, 0.5f, 1}},
      {1, {1, 0, 0, 1}},
      {-1.0f / 12, {1, 0, 0.5f, 1}},
      {13.0f / 12, {1, 0.5f, 0, 1}},
      {1.5f, {0, 0, 0, 1}},
      {-0.5f, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(H(Color(1, 0, 0, 0.3f), c.h), c.expected)) << "hue " << c.h;
}

TEST(ColorExtensionsTest, ReplacingAComponentByItselfKeepsTheColour) {
  const Color colours[] = {
      {0.2f, 0.6f, 0.4f, 0.5f}, {0.9f, 0.1f, 0.3f, 1}, {0.3f, 0.3f, 0.8f, 0}, {0.7f, 0.7f, 0.7f, 1}};
  for (const Color& c : colours) {
    // The hue, saturation and value setters return alpha 1 whatever they are given, so the round
    // trip is compared with an opaque copy.
    const Color opaque = A(c, 1);
    EXPECT_TRUE(Near(H(c, H(c)), opaque));
    EXPECT_TRUE(Near(S(c, S(c)), opaque));
    EXPECT_TRUE(Near(V(c, V(c)), opaque));
  }
}

}  // namespace
}  // namespace Utility::Colors
