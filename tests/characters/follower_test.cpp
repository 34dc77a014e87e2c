/*
 * Checks how a Follower moves and turns its node toward its targets, mostly by calling Step with a
 * fixed 0.02 s so that each result can be worked out by hand. A step's share of the gap comes from
 * the tuning's speeds and from speedCoeff, which ramps up after Follow and down after Stop. Tests
 * that are not about the ramp set speedCoeff to 1, so that one step shows the full rate. The
 * tuning is a shared object, so changing it between steps takes effect on the follower at once.
 * The last test covers a camera settings component on its own.
 */
#include "characters/follower.h"

#include <gtest/gtest.h>

#include <cmath>

#include "characters/camera_additional_settings.h"
#include "characters/components.h"
#include "engine/core/content.h"
#include "engine/core/rotation.h"
#include "support/engine_test.h"

using Platform::Vector3;

namespace {

class FollowerTest : public EngineTest {
 protected:
  // The members declared below are initialised before this body runs, in their order of
  // declaration, so the config and both nodes exist here. The camera starts at the origin and the
  // target 10 units along x.
  FollowerTest() {
    config->movementSpeed = {1, 1, 1};
    config->rotationSpeed = {1, 1, 1};
    target.SetPosition({10, 0, 0});
    follower = camera.AddComponent<Follower>();
    follower->config = config;
  }

  std::shared_ptr<FollowerConfig> config = std::make_shared<FollowerConfig>();
  Platform::SceneNode& camera = engine.CreateNode("camera");
  Platform::SceneNode& target = engine.CreateNode("target");
  Follower* follower;
};

// Each update closes a fifth of what is left to 1: 0.2, then 0.2 + 0.8 × 0.2 = 0.36, then 0.36 +
// 0.64 × 0.2 = 0.488. Stopping takes a fifth away instead, leaving 0.488 × 0.8.
TEST_F(FollowerTest, TheRampFadesInAndOutByAFifthPerUpdate) {
  follower->Follow(target);
  const float in[] = {0.2f, 0.36f, 0.488f};
  for (float expected : in) {
    follower->Step(0.02f);
    EXPECT_NEAR(follower->speedCoeff, expected, 1e-6);
  }
  follower->Stop();
  follower->Step(0.02f);
  EXPECT_NEAR(follower->speedCoeff, 0.488f * 0.8f, 1e-6);
}

TEST_F(FollowerTest, AWaitingFollowerNeverMoves) {
  // Both targets are assigned directly and Follow is not called, so the follower stays in its
  // waiting state although it has something to follow.
  follower->followTarget = target;
  follower->lookAtTarget = target;
  engine.RunFrames(30);
  EXPECT_EQ(camera.Position(), Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(follower->speedCoeff, 0);
}

TEST_F(FollowerTest, EachAxisClosesItsShareOfTheGap) {
  struct Case {
    Vector3 speed;
    bool byDistance;
    Vector3 expected;
  };
  // An axis moves by gap × min(1, speed × 0.02). Speed 1 gives 0.02, and speed 100 gives 2, which
  // is held at 1 so the camera lands on the target rather than beyond it. With multiplyByDistance
  // the factor 130 gives 2.6, held at 1 as well.
  const Case cases[] = {
      {{1, 1, 1}, false, {0.2f, 0.1f, -0.04f}},  // 2 % of the gap (10, 5, -2)
      {{100, 0, 0}, false, {10, 0, 0}},          // x at once, y and z never
      {{1, 1, 1}, true, {10, 5, -2}},            // m = |gap|² + 1 = 130 saturates every rate
  };
  for (const Case& c : cases) {
    camera.SetPosition({0, 0, 0});
    target.SetPosition({10, 5, -2});
    config->movementSpeed = c.speed;
    config->multiplyByDistance = c.byDistance;
    follower->followTarget = target;
    // Setting the state and the coefficient by hand skips the ramp, which would scale the first
    // step down to a fifth.
    follower->state = Follower::State::Following;
    follower->speedCoeff = 1;
    follower->Step(0.02f);
    EXPECT_NEAR(glm::distance(camera.Position(), c.expected), 0, 1e-5) << c.speed.x << " " << c.byDistance;
  }
}

TEST_F(FollowerTest, EulerAnglesTurnTheShortWayRound) {
  struct Case {
    float current, goal, expected;
  };
  // With a rate of 1 per step the follower lands on c + δ; read back in 0..360.
  const Case cases[] = {{350, 10, 10}, {10, 350, 350}, {0, 180, 180}, {90, 270, 270}};
  config->rotationSpeed = {0, 50, 0};  // dt 0.02 × 50 = a full step
  for (const Case& c : cases) {
    camera.SetPosition({0, 0, 0});
    camera.SetEulerAngles({0, c.current, 0});
    // The target is put 10 units away in the direction of the goal yaw, so looking at it from the
    // origin needs exactly that angle.
    target.SetPosition(Platform::FromEulerDegrees({0, c.goal, 0}) * Vector3(0, 0, 10));
    follower->lookAtTarget = target;
    follower->state = Follower::State::Following;
    follower->speedCoeff = 1;
    follower->Step(0.02f);
    EXPECT_NEAR(camera.EulerAngles().y, c.expected, 1e-3) << c.current << " -> " << c.goal;
  }
  // Half a step shows the direction of travel: 350 -> 10 goes up through 360, 10 -> 350 down through 0, and a
  // half turn exactly goes up.
  const Case halfSteps[] = {{350, 10, 0}, {10, 350, 0}, {30, 300, 345}, {90, 270, 180}};
  // 25 × 0.02 is half a step. From 30 to 300 the short way is -90, so half of it ends at -15, read
  // back as 345.
  config->rotationSpeed = {0, 25, 0};
  for (const Case& c : halfSteps) {
    camera.SetEulerAngles({0, c.current, 0});
    target.SetPosition(Platform::FromEulerDegrees({0, c.goal, 0}) * Vector3(0, 0, 10));
    follower->Step(0.02f);
    const float seen = camera.EulerAngles().y;
    // Adding 360 before the modulo brings a small negative reading into 0..360, so -15 compares as
    // 345.
    EXPECT_NEAR(std::fmod(seen + 360.0f, 360.0f), c.expected, 1e-3) << "half way " << c.current << " -> " << c.goal;
  }
}

TEST_F(FollowerTest, RelativeOffsetsIgnoreThePitchWhileFollowingButNotWhenSnapping) {
  config->movementIsRelative = true;
  config->positionOffset = {0, 0, -5};
  config->movementSpeed = {100, 100, 100};
  target.SetPosition({0, 0, 0});
  target.SetEulerAngles({30, 0, 0});  // nose down
  follower->Follow(target);
  // Follow starts the ramp from the bottom, so the coefficient is raised afterwards to let one
  // step cover the whole way.
  follower->speedCoeff = 1;
  follower->Step(0.02f);
  EXPECT_NEAR(glm::distance(camera.Position(), Vector3(0, 0, -5)), 0, 1e-4);
  // Snapping uses the target's full rotation: at 30 degrees of pitch the offset (0, 0, -5) becomes
  // about (0, 2.5, -4.33), above and behind. The step before kept it level.
  follower->ApplyTransform();
  EXPECT_NEAR(glm::distance(camera.Position(), Platform::FromEulerDegrees({30, 0, 0}) * Vector3(0, 0, -5)), 0, 1e-4);
}

TEST_F(FollowerTest, LocalMovesUseTheParentsPositionOnlyAndNeedAParent) {
  config->transformLocally = true;
  config->movementSpeed = {100, 100, 100};
  follower->Follow(target);
  follower->speedCoeff = 1;
  follower->Step(0.02f);  // no parent: the world move
  EXPECT_NEAR(glm::distance(camera.Position(), Vector3(10, 0, 0)), 0, 1e-5);

  auto& rig = engine.CreateNode("rig");
  rig.SetPosition({4, 0, 0});
  rig.SetEulerAngles({0, 90, 0});
  // With false the local values are kept rather than the world position, and the next line zeroes
  // them, so the camera now stands on the rig at x = 4.
  camera.SetParent(&rig, false);
  camera.SetLocalPosition({0, 0, 0});
  follower->Step(0.02f);
  // The gap from x = 4 to x = 10 is added to the local position as it is. Turned by the rig's 90
  // degrees it would lie along z instead.
  EXPECT_NEAR(glm::distance(camera.LocalPosition(), Vector3(6, 0, 0)), 0, 1e-5)
      << "the parent's rotation is not applied to the gap";
}

// Both nodes name the same tuning file, and B adds an offset of its own.
TEST_F(FollowerTest, ContentSharesOneTuningBetweenFollowers) {
  RegisterCharactersComponents(Platform::ComponentRegistry::Global());
  const char* scene = R"({ "nodes": [
    { "name": "Target", "position": [0, 0, 8] },
    { "name": "A", "components": [ { "type": "Follower", "config": "Chase", "followTarget": "Target" } ] },
    { "name": "B", "components": [ { "type": "Follower", "config": "Chase", "followTarget": "Target",
                                     "positionOffset": [1, 0, 0] } ] } ] })";
  const char* chase = R"({ "movementSpeed": [5, 5, 5], "positionOffset": [0, 2, -4] })";
  engine.SetContent(Platform::Content::FromTexts(R"({ "scenes": ["S"] })",
                                                 {{"scenes/S.json", scene}, {"followers/Chase.json", chase}}));
  engine.Start();
  engine.RunFrames(1);
  auto* a = engine.Find("A")->Get<Follower>();
  auto* b = engine.Find("B")->Get<Follower>();
  EXPECT_EQ(a->config.get(), b->config.get());
  // One call through A's config places both followers: the target at z = 8 plus (0, 2, -4) gives
  // (0, 2, 4), and B's own offset moves it one unit along x.
  a->config->Synchronize();
  EXPECT_NEAR(glm::distance(engine.Find("A")->Position(), Vector3(0, 2, 4)), 0, 1e-5);
  EXPECT_NEAR(glm::distance(engine.Find("B")->Position(), Vector3(1, 2, 4)), 0, 1e-5);

  try {
    // The tuning file is checked while the content is built, so a misspelt setting is reported
    // before any scene starts.
    Platform::Content::FromTexts(R"({ "scenes": ["S"] })",
                                 {{"scenes/S.json", scene}, {"followers/Chase.json", R"({ "speed": 1 })"}});
    ADD_FAILURE() << "an unknown setting was accepted";
  } catch (const Platform::ContentError& e) {
    // The message has to name both the file and the setting, so that whoever edits the content can
    // find the mistake.
    EXPECT_NE(std::string(e.what()).find("followers/Chase.json: a follower tuning has no setting \"speed\""),
              std::string::npos)
        << e.what();
  }
}

}  // namespace

namespace {

TEST_F(EngineTest, CameraSettingsMakeTheirCameraRenderDepth) {
  auto& node = engine.CreateNode("camera");
  auto* camera = node.AddComponent<Platform::Camera>();
  ASSERT_FALSE(camera->depthTexture);
  // The flag is checked with no frame run in between: adding the component is enough to switch the
  // depth texture on.
  node.AddComponent<CameraAdditionalSettings>();
  EXPECT_TRUE(camera->depthTexture);
}

}  // namespace
