/*
 * Checks inverse kinematics for arms and heads at two levels. The first fixture builds a small
 * node chain by hand, calls the bone solvers directly and compares the resulting world positions
 * and rotations with geometry worked out in the test. The second writes a rig as JSON scene text,
 * loads it as content and lets the frame loop run the solvers, or reads the loading errors. The
 * bone objects remember the animated pose between calls, so several tests depend on the order in
 * which they solve, change the weight and write rotations.
 */
#include "engine/animation/ik.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/rotation.h"
#include "support/engine_test.h"

using Platform::ArmBones;
using Platform::ArmIK;
using Platform::Content;
using Platform::ContentError;
using Platform::FullBodyIK;
using Platform::HeadBone;
using Platform::Quaternion;
using Platform::SceneNode;
using Platform::Vector3;

namespace {

// Lengths in the arm's local units. The body's scale of 1.25 makes them 0.45 and 0.40 in the
// world, so a target can be met between 0.05 and 0.85 from the shoulder.
constexpr float kUpper = 0.36f;
constexpr float kLower = 0.32f;

// Distance of p from the line through a along the unit direction n.
float OffLine(Vector3 p, Vector3 a, Vector3 n) {
  // Subtracting the part of d that runs along n leaves the perpendicular part. With d = (3, 4, 0)
  // and n = (1, 0, 0), that is (0, 4, 0), a distance of 4. An n that is not unit length would give
  // a wrong result.
  const Vector3 d = p - a;
  return glm::length(d - n * glm::dot(d, n));
}

// A body, turned and scaled so that world and local spaces differ, with one arm hanging from its left shoulder.
class IkTest : public EngineTest {
 protected:
  IkTest() {
    body = &engine.CreateNode("Body");
    body->SetLocalPosition({1, 0, -2});
    body->SetLocalRotation(Platform::FromEulerDegrees({0, 35, 0}));
    body->SetLocalScale(Vector3(1.25f));
    upper = &engine.CreateNode("Upper", body);
    upper->SetLocalPosition({-0.3f, 1.5f, 0});
    // The starting rotations differ from identity, so a solver that reset the bones instead of
    // restoring their pose would be noticed.
    upper->SetLocalRotation(Platform::FromEulerDegrees({10, 0, 5}));
    lower = &engine.CreateNode("Lower", upper);
    lower->SetLocalPosition({0, -kUpper, 0});
    lower->SetLocalRotation(Platform::FromEulerDegrees({-20, 0, 0}));
    hand = &engine.CreateNode("Hand", lower);
    hand->SetLocalPosition({0, -kLower, 0});
    arm.upper = upper;
    arm.lower = lower;
    arm.hand = hand;
  }

  // Arm lengths in world units (the body's scale applies).
  float Reach() const { return (kUpper + kLower) * 1.25f; }
  // A world point at the given offset from the shoulder, written in the body's axes.
  Vector3 FromShoulder(Vector3 offset) const { return upper->Position() + body->LocalToWorldDirection(offset); }

  SceneNode* body = nullptr;
  SceneNode* upper = nullptr;
  SceneNode* lower = nullptr;
  SceneNode* hand = nullptr;
  // Carries the remembered pose from one Reach call to the next within a test. Each test gets a
  // fresh fixture, so nothing leaks between tests.
  ArmBones arm;
};

TEST_F(IkTest, ReachableTargetsAreMetWithTheElbowOnTheBendSide) {
  struct Case {
    Vector3 offset;  // target from the shoulder, body axes
    Vector3 bend;    // body axes
  };
  // Target distances run from about 0.12 to 0.84, all inside the 0.05 to 0.85 range. Offsets are
  // turned into world axes without being scaled, so 0.84 really is short of the limit. Each bend
  // direction needs a part across the target line, or it would name no side.
  const Case cases[] = {
      {{0, -0.5f, 0.4f}, {0, 0, -1}},    {{0, -0.5f, 0.4f}, {0, 0, 1}}, {{-0.3f, 0.1f, 0.5f}, {-1, -1, 0}},
      {{0.4f, -0.2f, 0.4f}, {1, -1, 0}}, {{0, 0.6f, 0}, {0, 0, -1}},    {{0.05f, -0.1f, 0.05f}, {0, 0, -1}},
      {{0, -0.84f, 0}, {0, 0, -1}},  // just short of full reach
  };
  for (const Case& c : cases) {
    arm.bendDirection = c.bend;
    // The target can be taken from the current shoulder position although earlier cases have
    // already moved the arm, because solving turns the upper bone about the shoulder and leaves
    // that point in place.
    const Vector3 target = FromShoulder(c.offset);
    arm.Reach(target, 1);
    const std::string label = "target " + std::to_string(c.offset.x) + ", " + std::to_string(c.offset.y) + ", " +
                              std::to_string(c.offset.z) + "; bend z " + std::to_string(c.bend.z);
    EXPECT_LT(glm::length(hand->Position() - target), 1e-4f) << label;

    // The elbow sits on the side of the shoulder-target line the bend points to.
    const Vector3 shoulder = upper->Position();
    const Vector3 n = glm::normalize(target - shoulder);
    const Vector3 bend = body->LocalToWorldDirection(c.bend);
    // What remains after removing the part along the target line is the elbow's sideways offset.
    // For the 0.84 target the elbow lies about 0.445 along the line and 0.065 out from it, small
    // but enough to have a clear sign.
    const Vector3 elbowOut = lower->Position() - shoulder - n * glm::dot(lower->Position() - shoulder, n);
    // Both vectors are flattened across the target line, so a positive product means the elbow is
    // within 90 degrees of the requested bend. The bend itself need not be perpendicular to the
    // line.
    EXPECT_GT(glm::dot(elbowOut, bend - n * glm::dot(bend, n)), 0) << label;
    // Bones turn, they never stretch.
    EXPECT_NEAR(glm::length(lower->Position() - shoulder), kUpper * 1.25f, 1e-4f) << label;
  }
}

TEST_F(IkTest, UnreachableTargetsStretchTheArmStraightTowardThem) {
  // The distances are 3, about 2.45 and 0.9. The last is just 0.05 past full reach, which tests
  // the switch to a straight arm close to its limit.
  for (const Vector3 offset : {Vector3(0, 0, 3), Vector3(-2, 1, 1), Vector3(0, -0.9f, 0)}) {
    const Vector3 target = FromShoulder(offset);
    arm.Reach(target, 1);
    const Vector3 shoulder = upper->Position();
    const Vector3 n = glm::normalize(target - shoulder);
    EXPECT_LT(glm::length(hand->Position() - (shoulder + n * Reach())), 1e-4f);
    EXPECT_LT(OffLine(lower->Position(), shoulder, n), 1e-4f) << "the elbow lies on the straight line";
  }
  // A target closer than the bones' difference folds the arm fully and stops on the line toward it.
  const Platform::TwoBoneSolution folded = Platform::SolveTwoBone({0, 0, 0}, 0.4f, 0.3f, {0, 0, 0.05f}, {0, 1, 0});
  // The bones differ by 0.4 - 0.3 = 0.1, so the hand cannot come nearer than that to the shoulder.
  // The target at 0.05 is missed and the hand ends at 0.1 on the same line.
  EXPECT_FALSE(folded.reached);
  EXPECT_LT(glm::length(folded.hand - Vector3(0, 0, 0.1f)), 1e-6f);
  // This target is about 0.54 away, between the limits of 0.1 and 0.7, so the same bones do reach
  // it.
  EXPECT_TRUE(Platform::SolveTwoBone({0, 0, 0}, 0.4f, 0.3f, {0, 0.5f, 0.2f}, {0, 1, 0}).reached);
}

TEST_F(IkTest, ABendGoalNodeChoosesTheElbowSide) {
  SceneNode& goal = engine.CreateNode("Goal");
  // The target has no sideways offset from the shoulder, so any sideways elbow movement comes from
  // the goal.
  const Vector3 target = FromShoulder({0, -0.3f, 0.5f});
  for (const float side : {-1.0f, 1.0f}) {
    goal.SetPosition(FromShoulder({side * 2, 0, 0}));
    arm.bendGoal = &goal;
    arm.Reach(target, 1);
    EXPECT_LT(glm::length(hand->Position() - target), 1e-4f);
    // Measuring in the body's local space removes its turn and scale. The elbow stands about 0.31
    // world units off the target line, roughly 0.25 here, well above the 0.05 threshold.
    // Multiplying by side lets one check cover both directions.
    const float elbowX = body->WorldToLocalPoint(lower->Position()).x - body->WorldToLocalPoint(upper->Position()).x;
    EXPECT_GT(elbowX * side, 0.05f) << "the elbow points toward the goal at side " << side;
  }
}

TEST_F(IkTest, WeightZeroLeavesTheAnimatedPoseAndWeightsNeverCompound) {
  const Quaternion upperPose = upper->LocalRotation();
  const Quaternion lowerPose = lower->LocalRotation();
  const Vector3 target = FromShoulder({0, -0.2f, 0.55f});

  // Compared exactly, since a zero weight on an arm that has not been solved yet must leave the
  // rotations as they were.
  arm.Reach(target, 0);
  EXPECT_EQ(upper->LocalRotation(), upperPose);
  EXPECT_EQ(lower->LocalRotation(), lowerPose);

  // Half way, frame after frame with no animation in between: the same pose every time, not creeping closer.
  arm.Reach(target, 0.5f);
  const Vector3 halfWay = hand->Position();
  const float before = glm::length(halfWay - target);
  // Makes sure half weight leaves a real gap. If the hand were already on the target, the repeat
  // check below would pass without proving anything.
  EXPECT_GT(before, 1e-3f);
  // Blending from the previous result would shrink the gap on every call, to roughly 1/32 after
  // five halvings. Staying put shows that each call starts from the remembered animated pose.
  for (int frame = 0; frame < 5; ++frame) arm.Reach(target, 0.5f);
  EXPECT_LT(glm::length(hand->Position() - halfWay), 1e-5f);

  // Dropping the weight to 0 (or losing the target) gives the animated pose back.
  arm.Reach(target, 1);
  arm.Reach(target, 0);
  EXPECT_LT(Platform::Angle(upper->LocalRotation(), upperPose), 1e-3f);
  EXPECT_LT(Platform::Angle(lower->LocalRotation(), lowerPose), 1e-3f);
  arm.Reach(target, 1);
  // Release restores the pose without needing a target or a weight.
  arm.Release();
  EXPECT_LT(Platform::Angle(upper->LocalRotation(), upperPose), 1e-3f);

  // A pose written by animation since the last solve is the new starting point and stays untouched at weight 0.
  arm.Reach(target, 1);
  // This rotation differs from what the solver last wrote, which is how a new animated pose shows
  // itself. Restoring the older remembered pose here would overwrite the animation, hence the
  // exact comparison below.
  upper->SetLocalRotation(Platform::FromEulerDegrees({-40, 0, 0}));
  const Quaternion animated = upper->LocalRotation();
  arm.Reach(target, 0);
  EXPECT_EQ(upper->LocalRotation(), animated);
}

TEST_F(IkTest, TheHeadTurnsTowardItsTargetWithinItsLimit) {
  SceneNode& head = engine.CreateNode("Head", body);
  head.SetLocalPosition({0, 1.8f, 0});
  HeadBone bone;
  bone.head = &head;
  bone.maxAngle = 60;
  // Taken before the first Aim, as the reference from which the later turn angles are measured.
  const Quaternion animated = head.Rotation();
  // Angle in degrees between where the head faces now and the target. Rounding can push the dot
  // product of two unit vectors slightly past 1, where acos gives NaN, so it is clamped first.
  auto facingError = [&](Vector3 target) {
    return glm::degrees(
        std::acos(std::clamp(glm::dot(head.Forward(), glm::normalize(target - head.Position())), -1.0f, 1.0f)));
  };

  // About 41 degrees away from straight ahead, inside the limit of 60, so full weight should face
  // it exactly.
  const Vector3 aside = head.Position() + body->LocalToWorldDirection({1, -0.3f, 1.2f});
  bone.Aim(aside, 1);
  EXPECT_LT(facingError(aside), 0.05f);
  // The body is only turned about the vertical, so its up axis has y = 1. Looking down about 11
  // degrees lowers the head's value to about 0.98. The tolerance allows that but not a strong
  // sideways roll.
  EXPECT_NEAR(head.Up().y, body->Up().y, 0.2f) << "the head stays upright";

  bone.Aim(aside, 0.5f);
  // The head is still at full weight from the previous call, so getting half of the full angle
  // also shows that the blend starts from the animated pose.
  const float full = Platform::Angle(animated, Platform::LookRotation(aside - head.Position(), body->Up()));
  EXPECT_NEAR(Platform::Angle(animated, head.Rotation()), full / 2, 0.5f);

  // About 170 degrees from straight ahead. The small step to the right keeps the target from being
  // exactly opposite, where the direction of the turn would be ambiguous.
  const Vector3 behind = head.Position() - body->Forward() * 3.0f + body->Right() * 0.5f;
  bone.Aim(behind, 1);
  EXPECT_NEAR(Platform::Angle(animated, head.Rotation()), 60, 0.05f);

  bone.Aim(behind, 0);
  EXPECT_LT(Platform::Angle(animated, head.Rotation()), 1e-3f);
}

// The whole rig from content, solved by the frame loop after the frame's steps.
class FullBodyIkTest : public EngineTest {
 protected:
  // The component types must be registered before scene text naming them is loaded. The fixture is
  // built for each test, so this repeats on the same global registry.
  FullBodyIkTest() { Platform::RegisterIkComponents(Platform::ComponentRegistry::Global()); }

  // One shoulder, forearm and hand chain, hanging straight down with a reach of 0.68. A side other
  // than "Left" is placed on the right.
  static std::string Arm(const std::string& side) {
    return R"({ "name": ")" + side + R"( Arm", "position": [)" + (side == "Left" ? "-0.3" : "0.3") +
           R"(, 1.5, 0], "children": [ { "name": "Forearm", "position": [0, -0.36, 0], "children": [
               { "name": "Hand", "position": [0, -0.32, 0] } ] } ] })";
  }
  // Bone paths start at the scene root, so they depend on the node names written by Arm and Scene.
  static std::string Bones(const std::string& side) {
    const std::string arm = "Magician/" + side + " Arm";
    return R"({ "upper": ")" + arm + R"(", "lower": ")" + arm + R"(/Forearm", "hand": ")" + arm +
           R"(/Forearm/Hand", "bendDirection": [0, -1, -1] })";
  }
  // The fields are spliced in after a comma, so they must not be empty or end with one. The rig is
  // the fourth root node, index 3, which the error test expects in its paths.
  static std::string Scene(const std::string& rigFields) {
    return R"({ "nodes": [
        { "name": "Left Marker", "position": [-0.4, 1.3, 0.5] },
        { "name": "Right Marker", "position": [0.5, 1.7, 0.3] },
        { "name": "Look Marker", "position": [2, 1, 3] },
        { "name": "Magician", "components": [ { "type": "FullBodyIK", )" +
           rigFields + R"( } ], "children": [ )" + Arm("Left") + ", " + Arm("Right") +
           R"(, { "name": "Head", "position": [0, 1.8, 0] } ] } ] })";
  }
  // Loads the scene just for its error text. Without an error the returned phrase matches no
  // expected message, so the caller's check fails readably. Other exception types pass through to
  // the test.
  std::string ErrorOf(const std::string& scene) {
    try {
      Content::FromTexts(R"({ "scenes": ["Main"] })", {{"scenes/Main.json", scene}});
    } catch (const ContentError& e) {
      return e.what();
    }
    return "no error";
  }
};

TEST_F(FullBodyIkTest, HandsAndGazeFollowTheirMarkersEachFrame) {
  engine.SetContent(
      Content::FromTexts(R"({ "scenes": ["Main"] })",
                         {{"scenes/Main.json", Scene(R"("leftHand": { "target": "Left Marker", "positionWeight": 1 },
                                                  "rightHand": { "target": "Right Marker" },
                                                  "lookAt": { "target": "Look Marker", "positionWeight": 1 },
                                                  "leftArm": )" +
                                                     Bones("Left") + R"(, "rightArm": )" + Bones("Right") +
                                                     R"(, "head": { "node": "Magician/Head", "maxAngle": 80 })")}}));
  engine.Start();
  SceneNode& rig = *engine.Find("Magician");
  FullBodyIK& ik = *rig.Get<FullBodyIK>();
  // Read before the first frame, while the hand still hangs in its loaded pose.
  const Vector3 rightHandRest = rig.Find("Right Arm/Forearm/Hand")->Position();
  engine.RunFrames(1);

  EXPECT_LT(glm::length(rig.Find("Left Arm/Forearm/Hand")->Position() - engine.Find("Left Marker")->Position()), 1e-4f);
  EXPECT_LT(glm::length(rig.Find("Right Arm/Forearm/Hand")->Position() - rightHandRest), 1e-6f)
      << "weight 0 leaves the hand where it hangs";
  const Vector3 toLook = glm::normalize(engine.Find("Look Marker")->Position() - rig.Find("Head")->Position());
  // A dot product of 0.9999 allows less than one degree of error. The marker is about 36 degrees
  // off straight ahead, inside the limit of 80.
  EXPECT_GT(glm::dot(rig.Find("Head")->Forward(), toLook), 0.9999f);

  // Markers and weights move at run time; the next frame follows.
  ik.rightHand.SetPositionWeight(1);
  // About 0.62 from the left shoulder, still within the reach of 0.68, so the hand can land on it
  // exactly.
  engine.Find("Left Marker")->SetPosition({-0.6f, 1.0f, 0.2f});
  engine.RunFrames(1);
  EXPECT_LT(glm::length(rig.Find("Left Arm/Forearm/Hand")->Position() - Vector3(-0.6f, 1.0f, 0.2f)), 1e-4f);
  EXPECT_LT(glm::length(rig.Find("Right Arm/Forearm/Hand")->Position() - engine.Find("Right Marker")->Position()),
            1e-4f);
}

TEST_F(FullBodyIkTest, SolversLoadTheirTargetsAndClampTheirWeights) {
  // Covers weights above 1, below 0 and left out. The components name no bones, and no frame is
  // run, so this tests loading and the setters alone.
  engine.SetContent(Content::FromTexts(R"({ "scenes": ["Main"] })", {{"scenes/Main.json", R"({ "nodes": [
      { "name": "Left" }, { "name": "Right" }, { "name": "Look" },
      { "name": "Cook", "components": [
          { "type": "ArmIK", "target": "Left", "positionWeight": 3 },
          { "type": "FullBodyIK", "leftHand": { "target": "Left", "positionWeight": 0.5 },
            "rightHand": { "target": "Right", "positionWeight": -1 }, "lookAt": { "target": "Look" } } ] } ] })"}}));
  engine.Start();
  SceneNode& cook = *engine.Find("Cook");
  ArmIK& arm = *cook.Get<ArmIK>();
  EXPECT_EQ(arm.target.get(), engine.Find("Left"));
  EXPECT_FLOAT_EQ(arm.PositionWeight(), 1);
  arm.SetPositionWeight(0.25f);
  EXPECT_FLOAT_EQ(arm.PositionWeight(), 0.25f);
  arm.SetPositionWeight(-0.05f);
  EXPECT_FLOAT_EQ(arm.PositionWeight(), 0);

  FullBodyIK& rig = *cook.Get<FullBodyIK>();
  EXPECT_EQ(rig.leftHand.target.get(), engine.Find("Left"));
  EXPECT_EQ(rig.rightHand.target.get(), engine.Find("Right"));
  EXPECT_EQ(rig.lookAt.target.get(), engine.Find("Look"));
  EXPECT_FLOAT_EQ(rig.leftHand.PositionWeight(), 0.5f);
  EXPECT_FLOAT_EQ(rig.rightHand.PositionWeight(), 0);
  EXPECT_FLOAT_EQ(rig.lookAt.PositionWeight(), 0);
  // Shows that the loaded -1 was stored as 0 and not just reported so: 0 + 1.05 clamps to 1, while
  // -1 + 1.05 would give 0.05.
  rig.rightHand.SetPositionWeight(rig.rightHand.PositionWeight() + 1.05f);
  EXPECT_FLOAT_EQ(rig.rightHand.PositionWeight(), 1);
}

TEST_F(FullBodyIkTest, BadBonesAreContentErrors) {
  struct Case {
    std::string fields, expected;
  };
  // Each entry breaks one rule: a missing bone, upper and lower swapped, a hand from the other
  // arm, an unknown key, a path to no node, and a negative limit.
  const Case cases[] = {
      {R"("leftArm": { "upper": "Magician/Left Arm", "hand": "Magician/Left Arm/Forearm/Hand" })",
       "an arm needs \"upper\", \"lower\" and \"hand\" bones"},
      {R"("leftArm": { "upper": "Magician/Left Arm/Forearm", "lower": "Magician/Left Arm",
                       "hand": "Magician/Left Arm/Forearm/Hand" })",
       "the lower bone is not under the upper bone"},
      {R"("leftArm": { "upper": "Magician/Left Arm", "lower": "Magician/Left Arm/Forearm",
                       "hand": "Magician/Right Arm/Forearm/Hand" })",
       "the hand is not under the lower bone"},
      {R"("rightArm": { "upper": "Magician/Right Arm", "lower": "Magician/Right Arm/Forearm",
                        "hand": "Magician/Right Arm/Forearm/Hand", "elbow": [0, 0, 1] })",
       "unknown arm property \"elbow\""},
      {R"("head": { "node": "Magician/Neck" })", "no node at path \"Magician/Neck\""},
      {R"("head": { "node": "Magician/Head", "maxAngle": -5 })", "maxAngle is 0 or more degrees"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(Scene(c.fields));
    // The message must name the scene file and the place inside the rig's component, so an author
    // can find the bad entry. Adding a root node before the rig in Scene would change the index 3.
    EXPECT_NE(error.find("scenes/Main.json: /nodes/3/components/0/"), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nwanted: " << c.expected;
  }
}

}  // namespace
