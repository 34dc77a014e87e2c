/*
 * Checks the rotation helpers: Euler angles to and from quaternions, axis and look rotations,
 * blending, stepping, and plain angle arithmetic in degrees. Results are mostly judged by what
 * they do to a direction or by whether two quaternions mean the same rotation, because one
 * rotation can be written with different signs or angles. SameRotation and Near make these
 * comparisons and print both values when they fail. Zero vectors, opposite directions and blend
 * factors outside 0 to 1 are tested beside the ordinary cases.
 */
#include "engine/core/rotation.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace glm {
// gtest finds PrintTo through the argument's namespace, so these overloads have to live in glm for
// failures to show readable numbers.
static void PrintTo(const vec3& v, std::ostream* os) { *os << fmt::format("({}, {}, {})", v.x, v.y, v.z); }
static void PrintTo(const quat& q, std::ostream* os) {
  *os << fmt::format("(x {}, y {}, z {}, w {})", q.x, q.y, q.z, q.w);
}
}  // namespace glm

namespace Platform {
namespace {

const Vector3 kRight{1, 0, 0};
const Vector3 kUp{0, 1, 0};
const Vector3 kForward{0, 0, 1};
const Quaternion kIdentity(1, 0, 0, 0);  // glm's constructor takes w first

// q and -q are the same rotation.
testing::AssertionResult SameRotation(Quaternion a, Quaternion b) {
  // For unit quaternions this is the cosine of half the angle between them, and the limit lets
  // about half a degree through. Length is not checked here, so tests that care about it look at
  // glm::length themselves.
  if (std::fabs(glm::dot(a, b)) > 1 - 1e-5f) return testing::AssertionSuccess();
  return testing::AssertionFailure() << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
}

testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), Vector3(tolerance)))) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << testing::PrintToString(actual) << " expected "
                                     << testing::PrintToString(expected);
}

TEST(EulerTest, AxesFollowTheWorldConvention) {
  // Positive y turns forward towards right; positive x turns forward down.
  EXPECT_TRUE(Near(FromEulerDegrees({0, 90, 0}) * kForward, kRight));
  EXPECT_TRUE(Near(FromEulerDegrees({90, 0, 0}) * kForward, -kUp));
  EXPECT_TRUE(Near(FromEulerDegrees({0, 0, 90}) * kRight, kUp));
}

TEST(EulerTest, AppliesZThenXThenY) {
  // Each of these lines uses two angles whose result changes with the order. Here x 90 takes up to
  // forward and y 90 takes forward to right; with y first, up would end at forward.
  EXPECT_TRUE(Near(FromEulerDegrees({90, 90, 0}) * kUp, kRight));
  EXPECT_TRUE(Near(FromEulerDegrees({0, 90, 90}) * kRight, kUp));
  EXPECT_TRUE(Near(FromEulerDegrees({90, 0, 90}) * kRight, kForward));
  const Vector3 angles{30, 40, 50};
  const Quaternion composed = AngleAxis(angles.y, kUp) * AngleAxis(angles.x, kRight) * AngleAxis(angles.z, kForward);
  EXPECT_TRUE(SameRotation(FromEulerDegrees(angles), composed));
}

TEST(EulerTest, RadiansAndDegreesAgree) {
  EXPECT_TRUE(SameRotation(FromEulerRadians(glm::radians(Vector3(10, -70, 200))), FromEulerDegrees({10, -70, 200})));
}

TEST(EulerTest, ReadsAnglesBackInZeroTo360) {
  struct Case {
    Vector3 given;
    Vector3 readBack;
  };
  // Every x here is within 90 degrees of zero once wrapped (285 is -75), which makes the angles
  // read back unique: -30 comes back as 330 and a y of 370 as 10.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},           {{30, 40, 50}, {30, 40, 50}},        {{-30, -45, -60}, {330, 315, 300}},
      {{10, 370, 0}, {10, 10, 0}},      {{0, 180, 0}, {0, 180, 0}},          {{80, 200, 300}, {80, 200, 300}},
      {{285, 10, 170}, {285, 10, 170}}, {{0, -0.001f, 0}, {0, 359.999f, 0}},
  };
  for (const Case& c : cases) {
    const Vector3 angles = ToEulerDegrees(FromEulerDegrees(c.given));
    EXPECT_TRUE(Near(angles, c.readBack, 2e-3f)) << "given " << testing::PrintToString(c.given);
    // 360 itself is out of range. Adding 360 to a tiny negative angle in float can round to
    // exactly that.
    EXPECT_TRUE(glm::all(glm::greaterThanEqual(angles, Vector3(0))) && glm::all(glm::lessThan(angles, Vector3(360))));
  }
}

TEST(EulerTest, AnyRotationSurvivesARoundTrip) {
  // x beyond +-90 and the gimbal-locked x = 90 come back as other angles for the same rotation.
  for (float x = -180; x <= 180; x += 45) {
    for (float y = -180; y <= 180; y += 60) {
      for (float z = -180; z <= 180; z += 60) {
        const Quaternion q = FromEulerDegrees({x, y, z});
        EXPECT_TRUE(SameRotation(FromEulerDegrees(ToEulerDegrees(q)), q)) << x << " " << y << " " << z;
      }
    }
  }
}

TEST(AngleAxisTest, NormalisesTheAxisAndIgnoresAZeroOne) {
  EXPECT_TRUE(SameRotation(AngleAxis(90, {0, 2, 0}), FromEulerDegrees({0, 90, 0})));
  EXPECT_TRUE(SameRotation(AngleAxis(45, {0, 0, 0}), kIdentity));
}

TEST(LookRotationTest, PointsForwardAndKeepsUpUp) {
  const Quaternion q = LookRotation({1, 0, 0});
  EXPECT_TRUE(Near(q * kForward, kRight));
  EXPECT_TRUE(Near(q * kUp, kUp));
  EXPECT_TRUE(SameRotation(LookRotation(kForward), kIdentity));
}

TEST(LookRotationTest, TiltedForwardKeepsUpAsCloseAsPossible) {
  const Vector3 forward{2, 2, 0};
  const Quaternion q = LookRotation(forward, {0, 3, 0});
  EXPECT_TRUE(Near(q * kForward, glm::normalize(forward)));
  const Vector3 up = q * kUp;
  EXPECT_NEAR(glm::dot(up, glm::cross(forward, kUp)), 0, 1e-5f);  // no roll out of the up/forward plane
  EXPECT_GT(up.y, 0);
  EXPECT_NEAR(glm::length(q), 1, 1e-5f);
}

TEST(LookRotationTest, DegenerateInputsGiveUsableRotations) {
  EXPECT_TRUE(SameRotation(LookRotation({0, 0, 0}), kIdentity));
  const Quaternion straightUp = LookRotation({0, 5, 0});
  // Forward lies along up, which leaves the roll open, so only the direction and the length are
  // checked.
  EXPECT_TRUE(Near(straightUp * kForward, kUp));
  EXPECT_NEAR(glm::length(straightUp), 1, 1e-5f);
  EXPECT_TRUE(Near(LookRotation({1, 0, 0}, {0, 0, 0}) * kForward, kRight));
}

TEST(SlerpTest, BlendsAlongTheArcAndClampsT) {
  const Quaternion a = kIdentity;
  const Quaternion b = AngleAxis(90, kUp);
  EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), AngleAxis(45, kUp)));
  EXPECT_TRUE(SameRotation(Slerp(a, b, 0.25f), AngleAxis(22.5f, kUp)));
  EXPECT_TRUE(SameRotation(Slerp(a, b, 2), b));
  EXPECT_TRUE(SameRotation(Slerp(a, b, -1), a));
}

TEST(SlerpTest, TakesTheShortestWay) {
  // -b is the same rotation as b; blending towards it must not swing the long way round.
  const Quaternion b = AngleAxis(90, kUp);
  // Halfway along the long way would be a turn of 135 degrees to the other side, so the blend has
  // to treat -b as b to reach 45.
  EXPECT_TRUE(SameRotation(Slerp(kIdentity, -b, 0.5f), AngleAxis(45, kUp)));
  EXPECT_TRUE(SameRotation(Lerp(kIdentity, -b, 0.5f), AngleAxis(45, kUp)));
}

TEST(LerpTest, StaysNormalisedAndClampsT) {
  const Quaternion b = AngleAxis(120, kRight);
  // A plain linear mix is too short: for 120 degrees the two quaternions are 60 degrees apart and
  // their midpoint has length 0.87, so Lerp has to normalise.
  for (float t : {-1.0f, 0.0f, 0.3f, 0.5f, 1.0f, 3.0f}) EXPECT_NEAR(glm::length(Lerp(kIdentity, b, t)), 1, 1e-5f);
  EXPECT_TRUE(SameRotation(Lerp(kIdentity, b, -1), kIdentity));
  EXPECT_TRUE(SameRotation(Lerp(kIdentity, b, 3), b));
  EXPECT_TRUE(SameRotation(Lerp(kIdentity, AngleAxis(90, kUp), 0.5f), AngleAxis(45, kUp)));
}

TEST(AngleTest, MeasuresTheRotationBetween) {
  const Quaternion q = FromEulerDegrees({10, 20, 30});
  EXPECT_NEAR(Angle(kIdentity, AngleAxis(90, kUp)), 90, 1e-3f);
  EXPECT_NEAR(Angle(q, q * AngleAxis(170, kRight)), 170, 1e-3f);
  EXPECT_NEAR(Angle(q, -q), 0, 1e-3f);
  // In float the cosine of half so small an angle rounds to 1, so an arccosine of the dot product
  // would give 0 and miss the tolerance.
  EXPECT_NEAR(Angle(q, q * AngleAxis(0.01f, kUp)), 0.01f, 1e-3f);  // small angles stay accurate
}

TEST(FromToRotationTest, TurnsOneDirectionOntoAnother) {
  EXPECT_TRUE(Near(TurnBetween({1, 0, 0}, {0, 0, 5}) * kRight, kForward));
  // A half turn between opposite directions has no single axis, so only the direction it ends in
  // is compared.
  EXPECT_TRUE(Near(TurnBetween(kForward, -kForward) * kForward, -kForward));
  EXPECT_TRUE(SameRotation(TurnBetween({0, 0, 0}, kUp), kIdentity));
}

TEST(InverseTest, UndoesTheRotation) {
  const Quaternion q = FromEulerDegrees({15, 100, -40});
  EXPECT_TRUE(SameRotation(q * Inverse(q), kIdentity));
  EXPECT_TRUE(Near(Inverse(q) * (q * Vector3(1, 2, 3)), {1, 2, 3}));
}

TEST(RotateTowardsTest, StepsByAtMostTheGivenAngle) {
  const Quaternion target = AngleAxis(90, kUp);
  EXPECT_TRUE(SameRotation(TurnTowards(kIdentity, target, 30), AngleAxis(30, kUp)));
  EXPECT_TRUE(SameRotation(TurnTowards(kIdentity, target, 120), target));
  EXPECT_TRUE(SameRotation(TurnTowards(kIdentity, target, -10), kIdentity));
  // The angle between the two is zero here, so a step taken as a fraction of that angle would
  // divide by zero.
  const Quaternion same = TurnTowards(target, target, -10);
  EXPECT_TRUE(SameRotation(same, target));
}

TEST(AngleHelpersTest, DeltaAngleIsTheShortestSignedDifference) {
  struct Case {
    float a, b, delta;
  };
  // Half turns come out as +180 whichever way they are given. From 45 to -400 is -445, and adding
  // 360 gives -85.
  const Case cases[] = {{10, 30, 20},  {350, 10, 20}, {10, 350, -20}, {0, 180, 180},  {0, -180, 180},
                        {0, 540, 180}, {720, 0, 0},   {-90, 90, 180}, {45, -400, -85}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(AngleDifference(c.a, c.b), c.delta) << c.a << " -> " << c.b;
}

TEST(AngleHelpersTest, MoveTowardsAndLerpGoTheShortWayRound) {
  EXPECT_FLOAT_EQ(StepAngleTowards(350, 10, 5), 355);
  EXPECT_FLOAT_EQ(StepAngleTowards(10, 350, 5), 5);
  EXPECT_FLOAT_EQ(StepAngleTowards(350, 10, 30), 10);
  EXPECT_FLOAT_EQ(StepAngleTowards(350, 10, -5), 350);
  // 350 plus half of the 20-degree way is 360; the result is not wrapped back to 0.
  EXPECT_FLOAT_EQ(BlendAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(BlendAngle(0, 90, 2), 90);
  EXPECT_FLOAT_EQ(BlendAngle(0, 90, -1), 0);
}

}  // namespace
}  // namespace Platform
