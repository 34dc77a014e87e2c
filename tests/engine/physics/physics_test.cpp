/*
 * Builds small scenes of nodes with colliders and bodies, advances the engine, and checks where
 * things end up, what ray, sweep and overlap queries find, and which trigger notices arrive. The
 * fixture's helpers create nodes in the current engine, so a table case that constructs an engine
 * of its own gets an empty world. Movement comes from body velocity, from code that sets a node's
 * position, or from tweens, as each reaches the physics differently. Trigger notices go through
 * TriggerLog into one shared list, whose order is checked as well as its content. The last tests
 * load layer rules and component fields from content texts.
 */
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/animation/tween.h"
#include "engine/core/content.h"
#include "engine/core/rotation.h"
#include "support/engine_test.h"

using Platform::BoxCollider;
using Platform::CapsuleCollider;
using Platform::Collider;
using Platform::Component;
using Platform::Quaternion;
using Platform::QueryTriggers;
using Platform::RigidBody;
using Platform::SceneNode;
using Platform::SphereCollider;
using Platform::Vector3;
namespace Physics = Platform::Physics;
namespace Layers = Platform::Layers;

namespace {

// Tests count on one StepFrame of this length running one physics step, so 50 steps are one
// second.
constexpr float kStep = 0.02f;
constexpr float kGravity = 9.81f;

// Writes "node<-other" for every trigger notice its node hears.
class TriggerLog : public Component {
 public:
  // The log is kept by reference, so that the components of a test write into one list and its
  // order is the order of delivery.
  explicit TriggerLog(std::vector<std::string>& log, bool destroyOwnNode = false)
      : log_(log), destroyOwnNode_(destroyOwnNode) {}

 protected:
  void OnTriggerContact(Collider& other) override {
    log_.push_back(Node().Name() + "<-" + other.Node().Name());
    // The line is written first, so the notice that makes a node destroy itself still appears in
    // the log.
    if (destroyOwnNode_) engine().Destroy(Node());
  }

 private:
  std::vector<std::string>& log_;
  bool destroyOwnNode_;
};

// Sets the horizontal velocity of its body every physics step, as character locomotion does.
class Steer : public Component {
 public:
  explicit Steer(Vector3 velocity) : velocity_(velocity) {}

 protected:
  void OnPhysicsStep() override {
    // The node must carry a RigidBody, as the pointer is used unchecked. The vertical velocity is
    // read back and passed on; writing 0 instead would cancel gravity in every step.
    auto* body = Node().Get<RigidBody>();
    body->SetVelocity({velocity_.x, body->Velocity().y, velocity_.z});
  }

 private:
  Vector3 velocity_;
};

// Moves its node by code every frame, as a tween does.
class Slide : public Component {
 public:
  explicit Slide(Vector3 perSecond) : perSecond_(perSecond) {}

 protected:
  // Each frame adds a sixtieth of the speed, whatever the frame's length, so perSecond_ is a true
  // speed only when frames are a sixtieth of a second long. Setting the position goes past any
  // velocity, so the physics has to work out the path by itself.
  void OnFrame() override { Node().SetPosition(Node().Position() + perSecond_ * (1.0f / 60.0f)); }

 private:
  Vector3 perSecond_;
};

class PhysicsTest : public EngineTest {
 protected:
  // The registry is global and this runs for each test, so registering the same components
  // repeatedly has to work.
  PhysicsTest() {
    // Physics declares its components and its check of the content's layer settings.
    Platform::RegisterPhysicsComponents(Platform::ComponentRegistry::Global());
    // A name's place is its layer number: Default is 0, IgnoreRaycast 2, Pizza 6 and Slot 7. At()
    // looks layers up by these names.
    Layers::SetNames({"Default", "TransparentFX", "IgnoreRaycast", "Player", "Water", "UI", "Pizza", "Slot"});
  }

  // The helpers act on the current engine: cases of a table each make their own.
  static void Steps(int count) {
    for (int i = 0; i < count; ++i) Platform::Engine::Current().StepFrame(kStep);
  }

  // The engine owns the node; the reference is good until the node or its engine is destroyed.
  static SceneNode& At(const std::string& name, Vector3 position, const char* layer = "Default") {
    SceneNode& node = Platform::Engine::Current().CreateNode(name);
    node.SetPosition(position);
    node.SetLayer(Layers::NameToLayer(layer));
    return node;
  }

  // The size is the full edge length, unlike the half extents that OverlapBox takes: a box of size
  // 1 centred at z = 4 has its near face at 3.5.
  BoxCollider& Box(SceneNode& node, Vector3 size, bool trigger = false) {
    auto* box = node.AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return *box;
  }

  SphereCollider& Sphere(SceneNode& node, float radius, bool trigger = false) {
    auto* sphere = node.AddComponent<SphereCollider>();
    sphere->radius = radius;
    sphere->isTrigger = trigger;
    return *sphere;
  }

  // Colliders may be added to the node before the body, as Character() does, or after it, as many
  // tests do. Either way they have to end up attached to it.
  RigidBody& Body(SceneNode& node, bool gravity = true) {
    auto* body = node.AddComponent<RigidBody>();
    body->useGravity = gravity;
    return *body;
  }

  // A static floor whose top face is at height top.
  BoxCollider& Floor(float top = 0) { return Box(At("floor", {0, top - 0.5f, 0}), {40, 1, 40}); }

  // An upright character: capsule from its feet at the node's origin up to 1.8.
  RigidBody& Character(const std::string& name, Vector3 feet) {
    SceneNode& node = At(name, feet, "Player");
    auto* capsule = node.AddComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    // Half the height, which puts the capsule's lower end at the node's origin.
    capsule->center = {0, 0.9f, 0};
    return Body(node);
  }

  // Filled by the TriggerLog components. It belongs to the fixture and not to an engine, so table
  // cases that use it clear it before they start.
  std::vector<std::string> heard;
};

TEST_F(PhysicsTest, BodyFallsUnderGravityLandsOnStaticBoxAndKeepsTheVelocityCodeSets) {
  Floor();
  RigidBody& ball = Body(At("ball", {0, 3, 0}));
  Sphere(ball.Node(), 0.5f);

  Steps(10);
  // One fixed step each: v = -g t, and y drops by g dt^2 n(n + 1) / 2 with the velocity applied first.
  EXPECT_NEAR(ball.Velocity().y, -kGravity * 10 * kStep, 1e-4);
  // For ten steps the sum is 10 * 11 / 2 = 55, so the drop is 9.81 * 0.0004 * 55, about 0.216.
  // Moving before applying the velocity change would give 45 and fail.
  EXPECT_NEAR(ball.Node().Position().y, 3 - kGravity * kStep * kStep * 55, 1e-4);
  EXPECT_EQ(ball.Node().Position(), ball.Position()) << "the node follows the body";

  // Two more seconds, while the fall takes well under one, so the ball has come to rest with its
  // centre one radius above the floor.
  Steps(100);
  EXPECT_NEAR(ball.Node().Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(ball.Velocity().y, 0, 0.05f);

  ball.Node().AddComponent<Steer>(Vector3(2, 0, 0));
  // One second at speed 2 covers 2 units. Friction that slowed the ball between two settings of
  // the velocity would show in the distance.
  Steps(50);
  EXPECT_NEAR(ball.Velocity().x, 2, 1e-4) << "frictionless floor";
  EXPECT_NEAR(ball.Node().Position().x, 2, 1e-3);
  EXPECT_NEAR(ball.Node().Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, PoseSetByCodeIsSeenAtOnceAndMovingTheNodeMovesTheBody) {
  RigidBody& body = Body(At("body", {0, 0, 0}), /*gravity=*/false);
  Sphere(body.Node(), 0.5f);

  // The node's pose, the body's pose and the overlap query are all read before any step runs, so
  // the setters themselves must bring the three into agreement.
  body.SetPosition({4, 0, 0});
  body.SetRotation(Platform::AngleAxis(90, {0, 1, 0}));
  EXPECT_EQ(body.Node().Position(), Vector3(4, 0, 0));
  EXPECT_NEAR(body.Rotation().y, body.Node().Rotation().y, 1e-6);
  ASSERT_EQ(Physics::OverlapSphere({4, 0, 0}, 0.1f).size(), 1u);

  body.Node().SetPosition({-3, 0, 0});
  EXPECT_NEAR(body.Position().x, -3, 1e-6);
  EXPECT_EQ(Physics::OverlapSphere({4, 0, 0}, 0.1f).size(), 0u);
  // A step must not bring back the pose the body had before its node was moved. The rotation set
  // earlier survives, since only the position was changed.
  Steps(1);
  EXPECT_NEAR(body.Node().Position().x, -3, 1e-6);
  EXPECT_NEAR(Platform::Angle(body.Rotation(), Platform::AngleAxis(90, {0, 1, 0})), 0, 1e-3);
}

TEST_F(PhysicsTest, FrozenTiltKeepsACapsuleUprightWhenItTripsOverAnObstacle) {
  struct Case {
    bool freezeTilt;
    bool upright;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.freezeTilt ? "frozen tilt" : "free");
    // A new engine becomes the current one, which At() and Steps() use, and takes its world with
    // it at the end of the loop's pass. Without it the second case would start among the first
    // one's nodes.
    Platform::Engine fresh;  // this case's own world
    Floor();
    // The kerb's near face is at x = 1.1 and it is 0.3 high. At speed 3 the character reaches it
    // in under a third of a second, well within the 75 steps.
    Box(At("kerb", {1.2f, 0.15f, 0}), {0.2f, 0.3f, 4});
    RigidBody& cook = Character("cook", {0, 0, 0});
    cook.freezeTilt = c.freezeTilt;
    cook.SetVelocity({3, 0, 0});
    Steps(75);
    // This is the cosine of the tilt: above 0.9999 means less than about 0.8 degrees, and below
    // 0.95 more than about 18.
    const float upness = cook.Node().Up().y;
    if (c.upright)
      EXPECT_GT(upness, 0.9999f);
    else
      EXPECT_LT(upness, 0.95f);
  }
}

// A character that turns on the spot (its code sets the heading every step while it spins about y) stays
// upright: no spin about x or z builds up, whatever the code did to its angular velocity.
TEST_F(PhysicsTest, FrozenTiltStaysUprightWhileTheBodySpinsAndCodeTurnsIt) {
  // Sets its body's heading from inside the physics step, where a tilting spin could slip in
  // between two turns. The body pointer has to be set before the first step.
  struct Turn : Component {
    RigidBody* body = nullptr;
    int step = 0;
    void OnPhysicsStep() override {
      // The target jumps through 51, 102 and so on to 306 and then back to 0, and each step turns
      // a fifth of the way, so the rotation keeps changing.
      const float heading = (++step % 7) * 51.0f;
      body->SetRotation(Platform::Slerp(body->Rotation(), Platform::AngleAxis(heading, {0, 1, 0}), 0.2f));
      // Given once, with parts about x and z that the frozen tilt has to remove. The spin about y
      // is allowed and may stay.
      if (step == 1) body->SetAngularVelocity({0.5f, 3, -0.5f});
    }
  };
  Floor();
  RigidBody& cook = Character("cook", {0, 0, 0});
  cook.freezeTilt = true;
  cook.Node().AddComponent<Turn>()->body = &cook;
  // Ten seconds, long enough for a tiny tilt added in each step to grow into a visible one.
  Steps(500);
  EXPECT_GT(cook.Node().Up().y, 0.9999f);
  EXPECT_NEAR(cook.AngularVelocity().x, 0, 1e-6);
  EXPECT_NEAR(cook.AngularVelocity().z, 0, 1e-6);
}

TEST_F(PhysicsTest, RayReachesSlotsWithinItsLengthOnItsLayersAndTriggerSetting) {
  struct Case {
    const char* name;
    float faceDistance;
    const char* layer;
    bool trigger;
    QueryTriggers triggers;
    bool globalHitsTriggers;
    bool hits;
  };
  // The ray is 1.5 long, so faces at 1.4 and 1.6 lie on either side of its reach. The remaining
  // cases stay at 1.4 and change one condition at a time, so that a miss there cannot come from
  // the distance.
  const Case cases[] = {
      {"slot 1.4 ahead", 1.4f, "Slot", true, QueryTriggers::Collide, true, true},
      {"slot 1.6 ahead", 1.6f, "Slot", true, QueryTriggers::Collide, true, false},
      {"not on the mask", 1.4f, "Default", true, QueryTriggers::Collide, true, false},
      {"triggers ignored", 1.4f, "Slot", true, QueryTriggers::Ignore, true, false},
      {"solid while ignoring triggers", 1.4f, "Slot", false, QueryTriggers::Ignore, true, true},
      {"global setting on", 1.4f, "Slot", true, QueryTriggers::UseGlobal, true, true},
      {"global setting off", 1.4f, "Slot", true, QueryTriggers::UseGlobal, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::Engine fresh;        // this case's own world
    Character("cook", {0, 0, 0});  // the ray starts inside the cook's own capsule
    // The box is 1 deep, so its centre lies half a unit behind the near face: 1.9 for a face at
    // 1.4.
    BoxCollider& slot = Box(At("slot", {0, 1, c.faceDistance + 0.5f}, c.layer), {1, 1, 1}, c.trigger);
    // Matters only to the cases that pass UseGlobal; the others name their own trigger setting,
    // which must win.
    Physics::SetQueriesHitTriggers(c.globalHitsTriggers);

    const auto hit = Physics::Raycast({0, 1, 0}, {0, 0, 1}, 1.5f, Layers::Mask({"Slot"}), c.triggers);
    ASSERT_EQ(hit.has_value(), c.hits);
    if (!hit) continue;
    EXPECT_EQ(hit->collider, &slot);
    EXPECT_NEAR(hit->distance, c.faceDistance, 1e-4);
    EXPECT_NEAR(hit->point.z, c.faceDistance, 1e-4);
    // The normal points out of the face that was hit, back towards the ray's origin.
    EXPECT_NEAR(hit->normal.z, -1, 1e-4);
  }
}

TEST_F(PhysicsTest, RayByDefaultSkipsTheIgnoreRaycastLayerAndCollidersAroundItsOrigin) {
  Box(At("around", {0, 0, 0}), {1, 1, 1});
  Box(At("ignored", {0, 0, 2}, "IgnoreRaycast"), {1, 1, 1});
  BoxCollider& wall = Box(At("wall", {0, 0, 4}), {1, 1, 1});
  Box(At("behind", {0, 0, 6}), {1, 1, 1});

  // The direction has length 2, yet the distance comes out as 3.5, so it is measured in world
  // units and not in multiples of the direction. The wall's near face is at 4 - 0.5.
  const auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 2});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &wall);
  EXPECT_NEAR(hit->distance, 3.5f, 1e-4);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 3.4f));
}

TEST_F(PhysicsTest, FlatBoxSweepDownFindsTheFloorWithinReach) {
  enum class Around { Nothing, Capsule, Box };
  struct Case {
    const char* name;
    float floorTop;
    Around around;
    bool hits;
    float distance;
  };
  // The sweep starts at y = 0.25 and reaches 0.5, down to -0.25. A floor at -0.24 is hit after
  // 0.49, while one at -0.3 would need 0.55.
  const Case cases[] = {
      {"floor at the feet", 0, Around::Nothing, true, 0.25f},
      {"own capsule around the start is not hit", 0, Around::Capsule, true, 0.25f},
      {"box around the start is not hit", 0, Around::Box, true, 0.25f},
      {"floor just within reach", -0.24f, Around::Nothing, true, 0.49f},
      {"floor beyond reach", -0.3f, Around::Nothing, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::Engine fresh;  // this case's own world
    BoxCollider& floor = Floor(c.floorTop);
    if (c.around == Around::Capsule) Character("cook", {0, 0, 0});
    // Bullet reports a shape that starts inside a box, and sweeps away from its nearest face, at distance 0.
    if (c.around == Around::Box) Box(At("crate", {0, 0, 0}), {1, 1, 1});

    // The box has no thickness in y, so the distance runs from its centre to the floor. Turning it
    // 30 degrees about y leaves it flat and must not change the result.
    const auto hit =
        Physics::SweepBox({0, 0.25f, 0}, {0.1f, 0, 0.1f}, {0, -1, 0}, Platform::AngleAxis(30, {0, 1, 0}), 0.5f);
    ASSERT_EQ(hit.has_value(), c.hits);
    if (!hit) continue;
    EXPECT_EQ(hit->collider, &floor);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3);
    EXPECT_NEAR(hit->normal.y, 1, 1e-4);
  }
}

TEST_F(PhysicsTest, AProbeAskingAgainFromWhereItStandsSeesEveryChangeBelowIt) {
  BoxCollider& floor = Floor(0);
  RigidBody& cook = Character("cook", {0, 0, 0});
  cook.useGravity = false;
  struct Seen {
    const Collider* collider;
    float distance;
  };
  // The cook's ground probe, from where the cook stands.
  const auto probe = [&]() -> Seen {
    // The last argument names the body that asks, so that the cook's own capsule around the start
    // is left out.
    const auto hit = Physics::SweepBox({0, 0.25f, 0}, {0.1f, 0, 0.1f}, {0, -1, 0}, Quaternion(1, 0, 0, 0), 1,
                                       Physics::kDefaultLayers, QueryTriggers::Ignore, &cook);
    // A miss becomes a null collider with distance -1, so that hits and misses go through the same
    // comparison.
    return hit ? Seen{hit->collider, hit->distance} : Seen{nullptr, -1};
  };
  const auto expect = [&](const char* what, const Collider* collider, float distance) {
    SCOPED_TRACE(what);
    // The first ask must notice the change just made. The second, with nothing changed since, must
    // repeat the answer. No step runs in this test, so the queries have to pick up the changes
    // without one.
    for (int ask = 0; ask < 2; ++ask) {
      const Seen seen = probe();
      EXPECT_EQ(seen.collider, collider);
      EXPECT_NEAR(seen.distance, distance, 1e-3);
    }
  };
  expect("the floor", &floor, 0.25f);
  // The floor is 1 thick, so its top is now at -0.1, and 0.25 + 0.1 = 0.35.
  floor.Node().SetPosition({0, -0.6f, 0});
  expect("the floor moved by code", &floor, 0.35f);
  // The crate's top is at 0.1, which leaves 0.15 from the probe's start. Grown to 0.4 high, its
  // top is at 0.2 and leaves 0.05.
  BoxCollider& crate = Box(At("crate", {0, 0, 0}), {0.5f, 0.2f, 0.5f});
  expect("a crate put below", &crate, 0.15f);
  crate.size = {0.5f, 0.4f, 0.5f};
  expect("the crate grown", &crate, 0.05f);
  crate.isTrigger = true;
  expect("the crate made a trigger", &floor, 0.35f);
  crate.isTrigger = false;
  crate.Node().SetLayer(Layers::NameToLayer("IgnoreRaycast"));
  expect("the crate on a layer the probe skips", &floor, 0.35f);
  crate.Node().SetLayer(0);
  expect("the crate back", &crate, 0.05f);
  crate.SetEnabled(false);
  expect("the crate gone", &floor, 0.35f);
  // The floor's top is now at -1.5, which is 1.75 below the start and beyond the probe's reach of
  // 1.
  floor.Node().SetPosition({0, -2, 0});
  expect("nothing within reach", nullptr, -1);
}

TEST_F(PhysicsTest, TriggerEnterIsReportedOncePerContactToBothNodesAndAgainAfterSeparating) {
  SceneNode& gate = At("gate", {0, 0, 0});
  Box(gate, {1, 2, 1}, /*trigger=*/true);
  gate.AddComponent<TriggerLog>(heard);
  RigidBody& ball = Body(At("ball", {-2, 0, 0}), /*gravity=*/false);
  Sphere(ball.Node(), 0.25f);
  ball.Node().AddComponent<TriggerLog>(heard);

  ball.SetVelocity({2, 0, 0});
  // The ball travels 2 units and stands at the gate's centre. They have overlapped since x =
  // -0.75, where the radius of 0.25 meets the gate's face at -0.5, so many steps pass with a
  // single pair of notices.
  Steps(50);  // inside for many steps
  EXPECT_EQ(heard, (std::vector<std::string>{"gate<-ball", "ball<-gate"}));
  Steps(50);  // out on the far side
  // Leaving the trigger is not reported, so the count stays as it was.
  EXPECT_EQ(heard.size(), 2u);

  ball.SetVelocity({-2, 0, 0});
  Steps(50);
  EXPECT_EQ(heard.size(), 4u) << "a new contact after separating";
  EXPECT_NEAR(ball.Position().x, 0, 1e-3);
  EXPECT_NEAR(ball.Velocity().x, -2, 1e-4) << "a trigger blocks nothing";
}

// A pizza sliding out of the oven is moved by a tween, not by physics; the cook standing in its way still
// meets it, once.
TEST_F(PhysicsTest, ATriggerMovedByATweenIsMetOnce) {
  Floor();
  RigidBody& cook = Character("cook", {3, 0, 0});
  cook.Node().AddComponent<TriggerLog>(heard);
  SceneNode& pizza = At("pizza", {0, 1, 0});
  Sphere(pizza, 0.5f, /*trigger=*/true);
  pizza.AddComponent<TriggerLog>(heard);
  // The path runs at height 1, through the cook's capsule at x = 3, and ends on its far side.
  Platform::Tweens::MoveTo(pizza, {6, 1, 0}, 0.5f);
  engine.RunSeconds(1);
  // The trigger's own node is told first, then the other one.
  EXPECT_EQ(heard, (std::vector<std::string>{"pizza<-cook", "cook<-pizza"}));
  EXPECT_NEAR(pizza.Position().x, 6, 1e-5);
}

TEST_F(PhysicsTest, ColliderWithoutBodyMovedByCodeEntersATrigger) {
  enum class Trigger { OnBody, WithoutBody, OnChildOfBody };
  struct Case {
    const char* name;
    Trigger trigger;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"trigger on a body", Trigger::OnBody, {"cook<-pizza", "pizza<-cook"}},
      {"trigger without body", Trigger::WithoutBody, {"cook<-pizza", "pizza<-cook"}},
      // The body's node hears of its child's trigger.
      {"trigger on a child of a body", Trigger::OnChildOfBody, {"cook<-pizza", "pizza<-hands"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::Engine fresh;  // this case's own world
    heard.clear();
    SceneNode& cook = At("cook", {0, 0, 0}, "Player");
    cook.AddComponent<TriggerLog>(heard);
    if (c.trigger != Trigger::WithoutBody) Body(cook, /*gravity=*/false);
    // Only the cook has a log, not the hands. A notice for the hands' trigger therefore shows up
    // only if it is passed on to the body's node, while the pizza is told of the hands, the node
    // that holds the collider.
    SceneNode& hands = c.trigger == Trigger::OnChildOfBody ? fresh.CreateNode("hands", &cook) : cook;
    Sphere(hands, 0.5f, /*trigger=*/true);
    SceneNode& pizza = At("pizza", {-2, 0, 0}, "Pizza");
    Box(pizza, {0.4f, 0.05f, 0.4f});
    pizza.AddComponent<TriggerLog>(heard);
    pizza.AddComponent<Slide>(Vector3(1, 0, 0));

    // The pizza touches the sphere at x = -0.7, after 1.3 seconds: its half width of 0.2 plus the
    // radius of 0.5. At 1.2 seconds it is still just short of that.
    fresh.RunSeconds(1.2f);
    EXPECT_TRUE(heard.empty());
    fresh.RunSeconds(3);  // through the cook and out
    EXPECT_EQ(heard, c.expected);
  }
}

// A pizza thrown into a box or a tray slid by code moves far in one step; whatever it passes on its way it meets
// once, however fast it goes. Each case crosses 40 thin gates at once, one lane each, at random speeds from well
// below to far above a gate's thickness per step.
TEST_F(PhysicsTest, CollidersMovedByCodeOrTweensMeetWhatTheyPassOncePerCrossing) {
  enum class Move { ByCode, ByTween };
  struct Case {
    const char* name;
    Move move;
    bool moverIsTrigger;
    bool kinematicBody;  // the mover rides a kinematic body that code moves
  };
  const Case cases[] = {
      {"solid moved by code through triggers", Move::ByCode, false, false},
      {"trigger moved by code through solids", Move::ByCode, true, false},
      {"solid moved by a tween through triggers", Move::ByTween, false, false},
      {"trigger moved by a tween through solids", Move::ByTween, true, false},
      {"kinematic body moved by code through triggers", Move::ByCode, false, true},
  };
  constexpr int kLanes = 40;
  // A fixed seed gives the same lanes on each run, so a failure can be repeated.
  std::mt19937 random(9);
  // At 0.02 seconds per step the slowest speed moves 0.02, less than the gate's thickness of 0.05,
  // and the fastest moves 3, which can jump from one side of the gate to the other.
  std::uniform_real_distribution<float> speed(1, 150), start(1, 3);  // up to 3 units per step
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::Engine fresh;  // this case's own world
    heard.clear();
    struct Lane {
      SceneNode* mover;
      float speed;
    };
    std::vector<Lane> lanes;
    for (int lane = 0; lane < kLanes; ++lane) {
      // Gates reach 1 unit to either side of their lane, so lanes 3 apart leave a gap of 1 and no
      // mover can touch a neighbour's gate.
      const float z = 3.0f * static_cast<float>(lane);
      SceneNode& gate = At("gate" + std::to_string(lane), {0, 0, z});
      // Just one of the two is a trigger: the gate when the mover is solid, and the mover
      // otherwise.
      Box(gate, {0.05f, 2, 2}, !c.moverIsTrigger);
      gate.AddComponent<TriggerLog>(heard);
      SceneNode& mover = At("mover" + std::to_string(lane), {-start(random), 0, z});
      Sphere(mover, 0.1f, c.moverIsTrigger);
      mover.AddComponent<TriggerLog>(heard);
      if (c.kinematicBody) Body(mover, /*gravity=*/false).isKinematic = true;
      lanes.push_back({&mover, speed(random)});
    }
    // The movers set off once the world has seen them where they start.
    fresh.StepFrame(kStep);
    float slowest = 1e9f;
    for (const Lane& lane : lanes) {
      constexpr float kEnd = 8;
      const Vector3 from = lane.mover->Position();
      // Both kinds of movement run at the lane's constant speed. The tween gets there by dividing
      // its distance by the speed and using linear easing; another ease would make it faster in
      // places.
      if (c.move == Move::ByCode)
        lane.mover->AddComponent<Slide>(Vector3(lane.speed, 0, 0));
      else
        Platform::Tweens::MoveTo(*lane.mover, {kEnd, 0, from.z}, (kEnd - from.x) / lane.speed)
            .SetEase(Platform::Ease::Linear);
      slowest = std::min(slowest, lane.speed);
    }
    // Sized for the slowest lane: this is the time it needs for 4 units, and no mover starts more
    // than 3 before its gate.
    fresh.RunSeconds(4 / slowest);  // every mover well past its gate
    // One crossing gives two notices, one to each node. The loop below then checks that the total
    // is not made up of one lane reported twice and another missed.
    EXPECT_EQ(heard.size(), 2u * kLanes);
    for (int lane = 0; lane < kLanes; ++lane) {
      const std::string gate = "gate" + std::to_string(lane), mover = "mover" + std::to_string(lane);
      EXPECT_EQ(std::count(heard.begin(), heard.end(), gate + "<-" + mover), 1) << gate;
      EXPECT_EQ(std::count(heard.begin(), heard.end(), mover + "<-" + gate), 1) << mover;
    }
  }
}

TEST_F(PhysicsTest, FastBodyPassingAThinColliderWithinOneStepIsReported) {
  struct Case {
    const char* name;
    bool moverIsTrigger;
    bool paneIsTrigger;
    std::vector<std::string> expected;  // the trigger's node first
  };
  const Case cases[] = {
      {"solid body through a thin trigger", false, true, {"pane<-bullet", "bullet<-pane"}},
      {"trigger body through a thin solid", true, false, {"bullet<-pane", "pane<-bullet"}},
      {"solid body stopped by a thin solid", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::Engine fresh;  // this case's own world
    heard.clear();
    SceneNode& pane = At("pane", {1, 0, 0});
    Box(pane, {0.05f, 2, 2}, c.paneIsTrigger);
    pane.AddComponent<TriggerLog>(heard);
    RigidBody& bullet = Body(At("bullet", {-1, 0, 0}), /*gravity=*/false);
    Sphere(bullet.Node(), 0.1f, c.moverIsTrigger);
    bullet.Node().AddComponent<TriggerLog>(heard);
    // The bullet would go from -1 to 3 in the step and is never inside the pane at its start or
    // end, so comparing positions after the step would miss the contact.
    bullet.SetVelocity({200, 0, 0});  // 4 units in one step

    fresh.StepFrame(kStep);
    if (c.moverIsTrigger || c.paneIsTrigger)
      EXPECT_NEAR(bullet.Position().x, 3, 1e-3) << "passed within the step";
    else
      EXPECT_LT(bullet.Position().x, 1);
    // Two solids collide without a trigger notice, so the last case expects an empty list.
    EXPECT_EQ(heard, c.expected);
  }
}

TEST_F(PhysicsTest, HandlersMayDestroyTheirOwnNodesWhileNoticesAreDelivered) {
  SceneNode& gate = At("gate", {0, 0, 0});
  Box(gate, {2, 2, 2}, /*trigger=*/true);
  gate.AddComponent<TriggerLog>(heard, /*destroyOwnNode=*/true);
  for (const char* name : {"a", "b"}) {
    RigidBody& ball = Body(At(name, {0, 0, 0}), /*gravity=*/false);
    Sphere(ball.Node(), 0.25f);
    // The name is a char pointer; making one side a std::string compares the text and not the
    // addresses.
    ball.Node().AddComponent<TriggerLog>(heard, /*destroyOwnNode=*/name == std::string("a"));
  }

  Steps(1);
  // The gate's node is going when b's contact is delivered: only b hears of that one.
  EXPECT_EQ(heard, (std::vector<std::string>{"gate<-a", "a<-gate", "b<-gate"}));
  // By the end of the step both nodes that asked to be destroyed are gone, colliders included, as
  // the overlap query below confirms: it finds b alone.
  EXPECT_EQ(engine.Find("gate"), nullptr);
  EXPECT_EQ(engine.Find("a"), nullptr);
  // The remaining ball keeps moving where the gate was, and no further notice may come from a
  // collider that no longer exists.
  engine.Find("b")->Get<RigidBody>()->SetVelocity({1, 0, 0});
  Steps(20);
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 5).size(), 1u);
}

TEST_F(PhysicsTest, OverlapQueriesReturnCollidersInCreationOrder) {
  SphereCollider& first = Sphere(At("first", {0.6f, 0, 0}), 0.2f);
  BoxCollider& trigger = Box(At("trigger", {0, 0.6f, 0}), {0.2f, 0.2f, 0.2f}, /*trigger=*/true);
  RigidBody& body = Body(At("body", {-0.6f, 0, 0}), /*gravity=*/false);
  auto* carried = body.Node().AddComponent<CapsuleCollider>();
  carried->radius = 0.1f;
  carried->height = 0.5f;
  Box(At("hidden", {0, -0.6f, 0}, "IgnoreRaycast"), {0.2f, 0.2f, 0.2f});
  // Re-entering the world does not change a collider's place in the order.
  first.SetEnabled(false);
  // Disabling and enabling takes the collider out of the world and puts it back, which would move
  // it to the end of a list kept in order of entry.
  first.SetEnabled(true);

  using List = std::vector<Collider*>;
  // The nearest points of the colliders lie 0.4 or 0.5 from the origin, so a radius of 0.55
  // reaches them all and 0.3 reaches none. The hidden box is left out by the default layers and
  // counts only with a mask of all bits.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.55f), (List{&first, &trigger, carried}));
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.55f, Physics::kDefaultLayers, QueryTriggers::Ignore),
            (List{&first, carried}));
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.55f, ~0u).size(), 4u);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.3f), List{});

  // A long thin box finds what lies along its own axes.
  const Vector3 half{1, 0.05f, 0.05f};
  EXPECT_EQ(Physics::OverlapBox({0, 0, 0}, half), (List{&first, carried}));
  // Turned by 90 degrees about z, the box lies along y and finds the trigger above. The hidden box
  // below is on a layer that the default mask skips.
  EXPECT_EQ(Physics::OverlapBox({0, 0, 0}, half, Platform::AngleAxis(90, {0, 0, 1})), (List{&trigger}));
}

TEST_F(PhysicsTest, CollidersFollowTheirNodesAndTheirBodies) {
  // A collider on a child node moves with the body of its parent.
  RigidBody& slider = Body(At("slider", {0, 0, 0}), /*gravity=*/false);
  slider.isKinematic = true;
  SceneNode& handle = engine.CreateNode("handle", &slider.Node());
  handle.SetLocalPosition({0, 1, 0});
  handle.SetLocalScale({2, 2, 2});
  SphereCollider& knob = Sphere(handle, 0.25f);
  // The collider's own node has no body; the nearest one up the hierarchy is the slider's.
  EXPECT_EQ(knob.AttachedBody(), &slider);

  slider.SetPosition({5, 0, 0});
  // The handle's scale of 2 makes the radius 0.5, so the knob's top is at 1.5. With the bare
  // radius it would end at 1.25, below the queried point.
  EXPECT_EQ(Physics::OverlapSphere({5, 1.45f, 0}, 0.01f), std::vector<Collider*>{&knob}) << "scaled radius 0.5";

  // A static collider is where its node is, the moment a query asks.
  BoxCollider& crate = Box(At("crate", {0, 0, 0}), {1, 1, 1});
  crate.center = {0, 0, 1};
  EXPECT_FALSE(crate.AttachedBody());
  crate.Node().SetPosition({0, 0, 10});
  auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &crate);
  // The node is at z = 10 and the collider's centre 1 farther, at 11, so the near face is at 10.5.
  EXPECT_NEAR(hit->distance, 10.5f, 1e-4);

  // Taken into a body's hierarchy, it moves with that body.
  crate.Node().SetParent(&slider.Node());
  EXPECT_EQ(crate.AttachedBody(), &slider);
  // Taking a new parent left the crate where it was in the world, at x = 0 with the slider at 5.
  // The slider's move by -10 therefore carries it to x = -10, where the next ray looks.
  slider.SetPosition({-5, 0, 0});
  hit = Physics::Raycast({-10, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &crate);
  EXPECT_NEAR(hit->distance, 10.5f, 1e-4);
}

TEST_F(PhysicsTest, LayersThatDoNotCollideNeitherBlockNorReport) {
  const int pizza = Layers::NameToLayer("Pizza");
  Physics::SetLayerCollision(pizza, 0, false);
  // Asked with the layers the other way round: the rule holds for the pair and not for one
  // direction.
  EXPECT_FALSE(Physics::LayersCollide(0, pizza));
  EXPECT_TRUE(Physics::LayersCollide(pizza, pizza));
  // Layers are numbered from 0 to 31, so 32 is the first value refused.
  EXPECT_THROW(Physics::SetLayerCollision(32, 0, false), std::out_of_range);

  Floor();
  SceneNode& gate = At("gate", {0, 3, 0});
  Box(gate, {2, 1, 2}, /*trigger=*/true);
  gate.AddComponent<TriggerLog>(heard);
  RigidBody& dropped = Body(At("dropped", {0, 3, 0}, "Pizza"));
  Sphere(dropped.Node(), 0.2f);
  Steps(60);
  // In 60 steps the free fall is about 7.2, which takes the ball from 3 to about -4.2. It starts
  // inside the gate, so a contact that was not filtered would have been reported at once.
  EXPECT_LT(dropped.Position().y, -1) << "fell through the floor";
  EXPECT_TRUE(heard.empty());
}

std::shared_ptr<const Platform::Content> ContentWith(const std::string& physicsLayers,
                                                     const std::string& scene = R"({"nodes": []})") {
  // Builds the content from texts in memory. Its layer list is its own and shorter than the
  // fixture's: here Pizza is 1 and Slot is 2.
  return Platform::Content::FromTexts(R"({"scenes": ["Main"], "layers": ["Default", "Pizza", "Slot"]})",
                                      {{"scenes/Main.json", scene}, {"physics/layers.json", physicsLayers}});
}

TEST_F(PhysicsTest, ContentSetsTheLayerMatrixAndTheTriggerSetting) {
  engine.SetContent(ContentWith(R"({"ignore": [["Pizza", "Slot"]], "queriesHitTriggers": false})"));
  const Physics::World& world = Physics::WorldOf(engine);
  // The numbers follow the content's layer list. One pair in the file switches off both
  // directions, and a layer's contact with itself stays on.
  EXPECT_FALSE(world.LayersCollide(1, 2));
  EXPECT_FALSE(world.LayersCollide(2, 1));
  EXPECT_TRUE(world.LayersCollide(1, 1));
  EXPECT_FALSE(world.QueriesHitTriggers());

  // A bad file is refused as the content loads, not when the first collider makes the world.
  try {
    // No engine or collider is involved: the exception must come from building the content,
    // through the check that the fixture's constructor registered.
    ContentWith(R"({"ignore": [["Pizza", "Oven"]]})");
    FAIL() << "expected a content error";
  } catch (const Platform::ContentError& e) {
    // The message names the file, the place in it (the first entry of "ignore") and the unknown
    // name, so that the author of the content can find the mistake.
    EXPECT_STREQ(e.what(), "physics/layers.json: /ignore/0: unknown layer \"Oven\"");
  }
}

TEST_F(PhysicsTest, ContentFillsThePhysicsComponents) {
  Platform::RegisterPhysicsComponents(Platform::ComponentRegistry::Global());
  engine.SetContent(ContentWith("{}", R"({"nodes": [{"name": "cook", "components": [
      {"type": "RigidBody", "mass": 70, "useGravity": false, "isKinematic": true, "freezeRotation": true,
       "freezeTilt": true, "drag": 0.5},
      {"type": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 3], "isTrigger": true},
      {"type": "SphereCollider", "center": [0, 2, 0], "radius": 0.25},
      {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8, "isTrigger": true}]}]})"));
  // The scene's nodes are looked up after Start(), once the content's first scene has been built.
  engine.Start();
  SceneNode& cook = *engine.Find("cook");
  const auto& body = *cook.Get<RigidBody>();
  EXPECT_EQ(body.mass, 70);
  EXPECT_FALSE(body.useGravity);
  EXPECT_TRUE(body.isKinematic && body.freezeRotation && body.freezeTilt);
  EXPECT_EQ(body.drag, 0.5f);
  // The node holds three kinds of collider, and Get picks by type. The box's edges are all
  // different, so swapped axes would show.
  const auto& box = *cook.Get<BoxCollider>();
  EXPECT_EQ(box.center, Vector3(0, 1, 0));
  EXPECT_EQ(box.size, Vector3(1, 2, 3));
  EXPECT_TRUE(box.isTrigger);
  EXPECT_EQ(cook.Get<SphereCollider>()->radius, 0.25f);
  EXPECT_EQ(cook.Get<SphereCollider>()->center, Vector3(0, 2, 0));
  const auto& capsule = *cook.Get<CapsuleCollider>();
  EXPECT_EQ(capsule.height, 1.8f);
  EXPECT_EQ(capsule.radius, 0.3f);
  EXPECT_TRUE(capsule.isTrigger);
}

}  // namespace
