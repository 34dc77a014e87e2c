#include "characters/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/rotation.h"
#include "engine/physics/physics.h"
#include "input/constant_input.h"
#include "input/joystick_input.h"
#include "input/mobile_input.h"
#include "support/engine_test.h"

using Platform::Quaternion;
using Platform::SceneNode;
using Platform::Vector2;
using Platform::Vector3;

namespace {

float HorizontalSpeed(Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

class PlayerTest : public EngineTest {
 protected:
  PlayerTest() {
    engine.SetPhysicsStepDuration(0.02f);
    MobileInput::ResetState();
  }
  ~PlayerTest() override {
    engine.SetPhysicsStepDuration(0.02f);
    MobileInput::ResetState();
  }

  // A static box whose top face is at height top.
  void Floor(Vector3 centre, Vector3 size, float top) {
    SceneNode& node = engine.CreateNode("floor");
    node.SetPosition({centre.x, top - size.y / 2, centre.z});
    node.AddComponent<Platform::BoxCollider>()->size = size;
  }

  // A character with its feet at feet: an upright body, a capsule from the feet up (which contains the ground
  // probe's start, so the probe never finds the character itself), an animator and the locomotion.
  Player& Cook(Vector3 feet, InputManager* steering, bool gravity = true) {
    SceneNode& node = engine.CreateNode("cook");
    node.SetActive(false);
    node.SetPosition(feet);
    auto* body = node.AddComponent<Platform::RigidBody>();
    body->freezeRotation = true;
    body->useGravity = gravity;
    auto* capsule = node.AddComponent<Platform::CapsuleCollider>();
    capsule->center = {0, 1, 0};
    capsule->radius = 0.3f;
    capsule->height = 2;
    auto* animator = node.AddComponent<Platform::Animator>();
    auto* player = node.AddComponent<Player>();
    player->input = steering;
    player->animator = animator;
    node.SetActive(true);
    return *player;
  }

  ConstantInput& Steering(float x, float z) {
    auto& steering = Spawn<ConstantInput>("steering");
    steering.horizontalSpeed = x;
    steering.verticalSpeed = z;
    return steering;
  }

  void Step(float seconds = 0.02f) { engine.StepFrame(seconds); }
};

TEST_F(PlayerTest, FullSteeringHitsTheCapInOneStepAndReleaseDecaysByTheStepLength) {
  struct Case {
    float step;
    Vector2 steering;
    // Horizontal velocity (x, z) after one steered step and two released ones.
    std::vector<Vector2> velocities;
    // The "speed" parameter after the same frames.
    std::vector<float> speeds;
  };
  const Case cases[] = {
      {0.02f, {1, 0}, {{5, 0}, {1.25f, 0}, {0.3125f, 0}}, {0.5f, 0.375f, 0.21875f}},
      {0.02f, {1, 1}, {{3.53553f, 3.53553f}, {0.88388f, 0.88388f}, {0.22097f, 0.22097f}}, {0.5f, 0.375f, 0.21875f}},
      // k = 1 - d on a 0.01 s step; the push is not scaled by the step.
      {0.01f, {1, 0}, {{5, 0}, {2.5f, 0}, {1.25f, 0}}, {0.5f, 0.5f, 0.375f}},
      {0.02f, {0.1f, 0}, {{0.625f, 0}, {0.15625f, 0}, {0.0390625f, 0}}, {0.0625f, 0.046875f, 0.02734375f}},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step) + ", steering (" + std::to_string(c.steering.x) + ", " +
                 std::to_string(c.steering.y) + ")");
    engine.SetPhysicsStepDuration(c.step);
    Floor({x, 0, 0}, {4, 1, 4}, 0);
    auto& steering = Steering(0, 0);
    Player& cook = Cook({x, 0, 0}, &steering);
    x += 10;
    for (int settle = 0; settle < 5; ++settle) Step(c.step);

    steering.horizontalSpeed = c.steering.x;
    steering.verticalSpeed = c.steering.y;
    for (size_t i = 0; i < c.velocities.size(); ++i) {
      Step(c.step);
      if (i == 0) steering.horizontalSpeed = steering.verticalSpeed = 0;
      const Vector3 v = cook.body->Velocity();
      EXPECT_NEAR(v.x, c.velocities[i].x, 1e-4) << "step " << i;
      EXPECT_NEAR(v.z, c.velocities[i].y, 1e-4) << "step " << i;
      EXPECT_NEAR(cook.animator->GetFloat("speed"), c.speeds[i], 1e-4) << "step " << i;
      EXPECT_FALSE(cook.inAir);
      EXPECT_FALSE(cook.animator->GetBool("inAir"));
    }
  }
}

TEST_F(PlayerTest, TurnsAFifthOfTheWayTowardItsCourseAndKeepsItsHeadingWhenStill) {
  Floor({0, 0, 0}, {40, 1, 40}, 0);
  auto& none = Steering(0, 0);
  Player& still = Cook({-5, 0, 0}, &none);
  const Quaternion heading = Platform::AngleAxis(30, {0, 1, 0});
  still.body->SetRotation(heading);
  still.groundNormal = glm::normalize(Vector3(0.3f, 1, 0));

  auto& east = Steering(1, 0);
  Player& walker = Cook({5, 0, 0}, &east);
  walker.body->SetRotation(heading);

  Step();
  // From 30 degrees to the 90 of +x, a fifth of the remaining 60 degrees.
  EXPECT_NEAR(Platform::Angle(walker.body->Rotation(), Platform::LookRotation({1, 0, 0})), 48, 0.05);
  for (int i = 0; i < 40; ++i) Step();
  EXPECT_LT(Platform::Angle(walker.body->Rotation(), Platform::LookRotation({1, 0, 0})), 0.1f);

  EXPECT_LT(Platform::Angle(still.body->Rotation(), heading), 1e-3f);
  EXPECT_LT(still.groundNormal.x, 0.01f) << "the normal still settles back toward the floor's";
}

TEST_F(PlayerTest, WalkingOffALedgeKeepsTheSpeedAndTheDampingRecoversAfterLanding) {
  const float edge = 1;
  Floor({edge - 5, 0, 0}, {10, 1, 4}, 0);  // the ledge ends at x = 1
  Floor({10, 0, 0}, {40, 1, 4}, -1.5f);
  auto& steering = Steering(1, 0);
  // Off the grid of 0.1 steps, so that no ground check lands with the probe exactly on the edge.
  Player& cook = Cook({0.05f, 0, 0}, &steering);

  // The probe (0.1 to either side) leaves the ledge once the feet are 0.1 past its end.
  float checkedAt = cook.body->Position().x;
  for (int i = 0; i < 40 && !cook.inAir; ++i) {
    checkedAt = cook.body->Position().x;
    Step();
  }
  ASSERT_TRUE(cook.inAir);
  EXPECT_GT(checkedAt, edge + 0.1f);
  EXPECT_LT(checkedAt, edge + 0.1f + 0.1f) << "the first check of the 0.1 steps at 5 units/s past it";
  EXPECT_TRUE(cook.animator->GetBool("inAir"));
  EXPECT_NEAR(HorizontalSpeed(cook.body->Velocity()), 5, 1e-3);

  // Released in the air, it barely slows: d = 0.0005 per 1/100 s.
  steering.horizontalSpeed = 0;
  for (int i = 0; i < 5; ++i) Step();
  ASSERT_TRUE(cook.inAir);
  EXPECT_NEAR(HorizontalSpeed(cook.body->Velocity()), 5 * std::pow(0.9995f, 10.0f), 0.02);

  for (int i = 0; i < 60 && cook.inAir; ++i) Step();
  ASSERT_FALSE(cook.inAir) << "landed on the lower floor";
  for (int i = 0; i < 9; ++i) {
    Step();
    ASSERT_FALSE(cook.inAir);
  }
  const float air = cook.damping / 100;
  EXPECT_NEAR((cook._damping - air) / (cook.damping - air), 1 - std::pow(0.9f, 10.0f), 1e-3);
}

TEST_F(PlayerTest, MoveLeavesTheVerticalVelocityToGravity) {
  auto& steering = Steering(1, 1);
  Player& steered = Cook({0, 10, 0}, &steering);
  SceneNode& twin = engine.CreateNode("twin");
  twin.SetPosition({20, 10, 0});
  auto* twinBody = twin.AddComponent<Platform::RigidBody>();
  twin.AddComponent<Platform::CapsuleCollider>()->center = {0, 1, 0};
  steered.body->SetVelocity({0, 3, 0});
  twinBody->SetVelocity({0, 3, 0});
  for (int i = 0; i < 10; ++i) {
    Step();
    EXPECT_FLOAT_EQ(steered.body->Velocity().y, twinBody->Velocity().y) << "step " << i;
  }
  EXPECT_LT(steered.body->Velocity().y, 3) << "gravity acted";
  EXPECT_NEAR(HorizontalSpeed(steered.body->Velocity()), 5, 1e-3);
}

TEST_F(PlayerTest, AJoystickDragWalksTheCookTowardTheDragAndStopsItOnRelease) {
  Floor({0, 0, 0}, {60, 1, 60}, 0);
  input.SetScreenSize({1000, 2000});
  Spawn<MobileInput>("tracker");
  auto& joystick = Spawn<JoystickInput>("joystick");
  joystick.sensitivity = 4;
  Player& cook = Cook({0, 0, 0}, &joystick);

  // A quarter of the width right and a quarter of the height up saturate both axes: the cap along the diagonal.
  input.Drag({500, 800}, {750, 1300}, 3, 60);
  engine.RunFrames(60);
  const Vector3 v = cook.body->Velocity();
  EXPECT_NEAR(v.x, 3.53553f, 1e-3);
  EXPECT_NEAR(v.z, 3.53553f, 1e-3);
  EXPECT_LT(Platform::Angle(cook.body->Rotation(), Platform::LookRotation({1, 0, 1})), 1);
  const Vector3 walked = cook.body->Position();
  EXPECT_GT(walked.x, 2);
  EXPECT_GT(walked.z, 2);

  engine.RunFrames(30);
  EXPECT_LT(HorizontalSpeed(cook.body->Velocity()), 1e-3);
  const Vector3 stopped = cook.body->Position();
  engine.RunFrames(30);
  EXPECT_NEAR(glm::distance(cook.body->Position(), stopped), 0, 1e-3);
  EXPECT_LT(Platform::Angle(cook.body->Rotation(), Platform::LookRotation({1, 0, 1})), 1) << "keeps facing on";
}

}  // namespace
