/*
 * Checks how a BoidController turns neighbours and walls into steering, and steering into dx and
 * dy. Each case places members and walls by hand, steps the engine and compares the result with
 * values worked out from the same positions. Physics steps are switched off, so the geometry stays
 * as placed. Table-driven cases build a fresh engine per round, since members left from an earlier
 * round could count as neighbours. Where random draws matter, the generator is seeded and
 * replayed.
 */
#include "side/boid_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "foundation/math.h"
#include "side_test.h"

namespace {

using Platform::SceneNode;
using Platform::Vector3;
using Type = BoidController::Type;

class BoidControllerTest : public SideTest {
 protected:
  BoidControllerTest() {
    // Bodies keep the positions and velocities a case gives them: no physics step runs.
    engine.SetMaxPhysicsStepsPerFrame(0);
  }

  // Sets the member under test; its neighbours keep the weights they were made with.
  static void Weights(BoidController& b, float seperation, float coherence, float alignment, float wall) {
    b.seperationForce = seperation;
    b.coherenceForce = coherence;
    b.alignmentForce = alignment;
    b.wallAvoidance = wall;
  }

  static void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
  }
};

TEST_F(BoidControllerTest, NeighbourRulesWeighTheKindsOfTheirNeighbours) {
  struct Case {
    const char* what;
    Type neighbour;
    Vector3 weights;  // seperation, coherence, alignment (walls 0)
    Vector3 steering;
  };
  // The member stands at (2, 0, 0), its one neighbour 1 unit further along x (and 3 higher, which the
  // separation ignores) moving at (0, 7, 4): d = (-1, 0, 0), w = 2.
  const std::vector<Case> cases{
      {"separation: the unit offset / 2, away", Type::Boid, {1, 0, 0}, {-0.5f, 0, 0}},
      {"a predator pushes five times as hard", Type::Predator, {1, 0, 0}, {-2.5f, 0, 0}},
      {"a leader is not avoided", Type::Leader, {1, 0, 0}, {0, 0, 0}},
      {"cohesion: towards the neighbour", Type::Boid, {0, 1, 0}, glm::normalize(Vector3(1, 3, 0))},
      {"a leader attracts", Type::Leader, {0, 1, 0}, glm::normalize(Vector3(1, 3, 0))},
      {"a predator counts in N but not in the centre", Type::Predator, {0, 1, 0}, {-1, 0, 0}},
      {"alignment: the horizontal velocity", Type::Boid, {0, 0, 1}, {0, 0, 4}},
      {"a leader is followed", Type::Leader, {0, 0, 1}, {0, 0, 4}},
      {"a predator is not followed", Type::Predator, {0, 0, 1}, {0, 0, 0}},
      {"weights above 1 act as 1, negative ones as 0", Type::Boid, {7, -1, -0.5f}, {-0.5f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Platform::Engine e;
    e.SetMaxPhysicsStepsPerFrame(0);
    // Standing at x = 2 makes the predator's cohesion case visible: with nobody in the centre sum
    // it stays (0, 0, 0), and the direction from (2, 0, 0) to it is (-1, 0, 0).
    BoidController& me = Member({2, 0, 0});
    Member({3, 3, 0}, c.neighbour, {0, 7, 4});
    // Weights go in as listed and the controller limits them to 0..1: (7, -1, -0.5) acts as (1, 0,
    // 0), which gives the plain separation of -0.5.
    Weights(me, c.weights.x, c.weights.y, c.weights.z, 0);
    e.StepFrame(1.0f / 60);
    ExpectNear(me.steering(), c.steering);
    EXPECT_FALSE(me.action());
  }
}

TEST_F(BoidControllerTest, EveryNeighbourRuleDividesByAllNeighbours) {
  // Around the member at the origin: a boid at (1, 0, 0), a predator at (0, 0, 2), a leader at (-1, 0, 0).
  BoidController& me = Member({0, 0, 0});
  Member({1, 0, 0}, Type::Boid, {1, 0, 0});
  Member({0, 0, 2}, Type::Predator, {0, 0, 9});
  Member({-1, 0, 0}, Type::Leader, {0, 0, 2});
  Member({0, 0, 5.5f});  // out of range
  engine.StepFrame(1.0f / 60);
  // The divisors fit 1 + distance squared: 2 for the boid and 5 for the predator, whose push is
  // then multiplied by 5. The sum (-0.5, 0, -2) over three neighbours is (-1/6, 0, -2/3). The
  // leader adds no push yet still counts among the three.
  const Vector3 seperation = (Vector3(-1, 0, 0) / 2.0f + Vector3(0, 0, -2) / 5.0f * 5.0f) / 3.0f;
  const Vector3 coherence = Vector3(0, 0, 0) / 3.0f;  // the boid and the leader balance out
  // The boid's (1, 0, 0) plus the leader's (0, 0, 2); the predator's (0, 0, 9) is left out.
  const Vector3 alignment = Vector3(1, 0, 2) / 3.0f;
  // No weights are set here, so the sum relies on the default ones acting as 1. The total is (1/6,
  // 0, 0).
  ExpectNear(me.steering(), seperation + coherence + alignment);
}

TEST_F(BoidControllerTest, WallRaysPushAwayByTheirHitDistanceOverAllThirtySixRays) {
  struct Wall {
    Vector3 centre, size;
    const char* layer;
    bool trigger;
  };
  struct Case {
    const char* what;
    std::vector<Wall> walls;
    Vector3 steering;
  };
  // A near face lies half the wall's depth before its centre: 3.5 - 0.5 = 3 for the narrow wall, 6
  // - 0.5 = 5.5 for the one beyond range. The push of 1/4 fits 1 / (1 + distance), and dividing by
  // all 36 rays, hits or not, gives 1/144.
  const std::vector<Case> cases{
      // Only the ray k = 0 meets a narrow wall 3 units straight ahead (+z): (0, 0, -1/4) / 36.
      {"narrow wall ahead", {{{0, 0, 3.5f}, {0.2f, 2, 1}, "Wall", false}}, {0, 0, -1.0f / 144}},
      {"walls all around cancel out",
       {{{0, 0, 2.5f}, {10, 2, 1}, "Wall", false},
        {{0, 0, -2.5f}, {10, 2, 1}, "Wall", false},
        {{2.5f, 0, 0}, {1, 2, 10}, "Wall", false},
        {{-2.5f, 0, 0}, {1, 2, 10}, "Wall", false}},
       {0, 0, 0}},
      {"a wall beyond range", {{{0, 0, 6}, {10, 2, 1}, "Wall", false}}, {0, 0, 0}},
      {"a wall on another layer", {{{0, 0, 2}, {10, 2, 1}, "Default", false}}, {0, 0, 0}},
      {"a trigger on the wall layer", {{{0, 0, 2}, {10, 2, 1}, "Wall", true}}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Platform::Engine e;
    e.SetMaxPhysicsStepsPerFrame(0);
    BoidController& me = Member({0, 0, 0});
    // A neighbour about 4.5 units away, needed because a member alone ignores walls. With the
    // three flock weights at 0 it adds nothing to the steering itself.
    Member({-4, 0, -2});
    Weights(me, 0, 0, 0, 1);
    for (const Wall& w : c.walls) Block(w.centre, w.size, w.layer).isTrigger = w.trigger;
    e.StepFrame(1.0f / 60);
    ExpectNear(me.steering(), c.steering);
  }
}

TEST_F(BoidControllerTest, AMemberAloneDriftsToAStopEvenBesideAWall) {
  BoidController& me = Member({0, 0, 0});
  Block({0, 0, 1.5f}, {10, 2, 1}, "Wall");
  BoidController& other = Member({1, 0, -1});
  engine.RunFrames(30);
  ASSERT_LT(me.dy(), 0) << "the wall ahead turns it back while it has company";

  // Puts the neighbour out of reach. The steering then has to be exactly zero, although the wall
  // is still there.
  other.Node().SetPosition({30, 0, 0});
  for (int i = 0; i < 20; ++i) {
    const float before = me.dy();
    engine.StepFrame(1.0f / 60);
    EXPECT_EQ(me.steering(), Vector3(0, 0, 0));
    // dy may rise towards 0 or stay, and the next check keeps it from passing 0.
    EXPECT_LE(before, me.dy());
    EXPECT_LE(me.dy(), 0);
  }
}

TEST_F(BoidControllerTest, SpeedIsDrawnBeforeTheFirstFrameAndEachAxisEasesByItsOwnDraw) {
  // Draws: the member's speed and then its neighbour's before the first frame; in the frame, dx then dy.
  for (const float setting : {10.0f, 0.0f, 1.0f, 4.2f}) {
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << "speed " << setting << ", seed " << seed);
      Platform::Engine e;
      e.SetMaxPhysicsStepsPerFrame(0);
      BoidController& me = Member({0, 0, 0});
      Member({3, 0, 4});
      Weights(me, 0, 1, 0, 0);
      me.speed = setting;
      // Seeded after the setup, so draws made while building the members can't shift the sequence.
      Platform::Random::Seed(seed);
      e.StepFrame(1.0f / 60);

      // The same seed replays the same sequence: u[0] is this member's speed draw, u[1] the
      // neighbour's, which isn't used below, and u[2] and u[3] belong to dx and dy.
      Platform::Random::Seed(seed);
      float u[4];
      for (float& draw : u) draw = Platform::Random::Value();
      // Setting 10 ends at the cap of 4; setting 0 with a draw of 0.2 gives -0.3 and is raised to
      // 0.
      const float speed = std::min(std::max(setting + u[0] - 0.5f, 0.0f), 4.0f);
      EXPECT_EQ(me.speed, speed);
      EXPECT_LE(me.speed, 4);
      EXPECT_GE(me.speed, setting > 4 ? 3.5f : 0);
      // The neighbour at (3, 0, 4) is 5 units off, so the unit vector towards it is (0.6, 0, 0.8).
      ExpectNear(me.steering(), {0.6f, 0, 0.8f});
      // The expected value is a step from 0 towards steering * speed / 100, as large as a tenth of
      // the draw. At speed 4 with a draw of 0.5, dx is 0.024 * 0.05 = 0.0012.
      EXPECT_NEAR(me.dx(), 0.6f * speed / 100 * (u[2] / 10), 1e-7f);
      EXPECT_NEAR(me.dy(), 0.8f * speed / 100 * (u[3] / 10), 1e-7f);
    }
  }
}

}  // namespace
