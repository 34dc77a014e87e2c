/*
 * Drives a telekinetic caster, sliding blocks and a magician's hands and gaze through single
 * frames with a faked finger. In a frame the caster collects the slidables in its box and turns
 * the finger's lead over its trail into dx; the physics step moves the collected blocks by it.
 * Since a frame's step runs before its selection, a block first moves one frame after it is found,
 * so tests step once to select and again to move. The finger is written straight into the shared
 * touch state, and the helpers build in whichever engine is current, the fixture's or a test's
 * own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/ik.h"
#include "engine/core/rotation.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "side/magician.h"
#include "side/slidable.h"
#include "side/telekinetic.h"
#include "side_test.h"

namespace {

using Platform::SceneNode;
using Platform::Vector3;

class TelekinesisTest : public SideTest {
 protected:
  // Step and frame are both 1/60 s, so that one StepFrame goes with one physics step and
  // slideSpeed can be read as units per frame.
  TelekinesisTest() { engine.SetPhysicsStepDuration(1.0f / 60); }

  static Platform::Engine& E() { return Platform::Engine::Current(); }

  // The character with its telekinetic at the origin, reaching 10 units along +z.
  static Telekinetic& Caster(float slideSpeed = 0.5f) {
    auto* tk = E().CreateNode("Caster").AddComponent<Telekinetic>();
    tk->range = 10;
    tk->slideSpeed = slideSpeed;
    return *tk;
  }

  // A slidable block: a kinematic body on the object and one collider child per offset, on "Slidable".
  static Slidable& Block(Vector3 at, Slidable::Axis axis, Utility::Math::Range range,
                         std::vector<Vector3> colliders = {{0, 0, 0}}) {
    SceneNode& node = E().CreateNode("Block");
    // The node stays inactive until axis, range and colliders are set, so that it goes live
    // complete.
    node.SetActive(false);
    node.SetPosition(at);
    node.AddComponent<Platform::RigidBody>()->isKinematic = true;
    auto* slidable = node.AddComponent<Slidable>();
    slidable->axis = axis;
    slidable->range = range;
    for (const Vector3 offset : colliders) {
      SceneNode& part = E().CreateNode("Part", &node);
      // The layer goes on the part, not on the block: the search meets colliders, and the slidable
      // is then looked up on a collider's parent.
      part.SetLayer(Layer("Slidable"));
      part.SetLocalPosition(offset);
      part.AddComponent<Platform::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    }
    node.SetActive(true);
    return *slidable;
  }

  // A finger on a 1000 x 2000 screen, `ahead` pixels to the right of its smoothed trail.
  static void Finger(bool touching, float ahead) {
    MobileInput::State state;
    state.touching = touching;
    state.screen = {1000, 2000};
    state.rel = {300, 500};
    state.pos = {300 + ahead, 500};
    MobileInput::SetStateForTesting(state);
  }
};

TEST_F(TelekinesisTest, TheDragAcrossTheScreenGivesTheSineOfAQuarterTurn) {
  struct Case {
    float ahead;
    float dx;
  };
  // dx is sin(lead / screen width * pi / 2): 500 of 1000 gives sin(pi / 4), about 0.707, and a
  // full width gives 1 or -1.
  for (const Case& c : std::vector<Case>{{500, std::sin(3.14159265f / 4)}, {1000, 1}, {-1000, -1}, {0, 0}}) {
    SCOPED_TRACE(c.ahead);
    Platform::Engine e;
    Telekinetic& tk = Caster();
    // Without a target in the box the input would not be read and dx would keep its old value.
    Block({0, 0, 4}, Slidable::Axis::Horizontal, {-5, 5});
    Finger(true, c.ahead);
    e.StepFrame(1.0f / 60);
    EXPECT_NEAR(tk.dx(), c.dx, 1e-6f);
    EXPECT_TRUE(tk.action());
  }
  // Before the tracker knows the screen there is nothing to read, rather than a NaN.
  Platform::Engine e;
  Telekinetic& tk = Caster();
  Block({0, 0, 4}, Slidable::Axis::Horizontal, {-5, 5});
  MobileInput::ResetState();
  e.StepFrame(1.0f / 60);
  EXPECT_EQ(tk.dx(), 0);
}

TEST_F(TelekinesisTest, SlidesEveryPhysicsStepAlongItsAxisWithinItsRange) {
  struct Case {
    const char* what;
    Slidable::Axis axis;
    // Bounds the coordinate itself, not the distance from the start: from x = 1 a full step would
    // reach 1.5, and a maximum of 1.2 stops it at 1.2.
    Utility::Math::Range range;
    float ahead;  // 1000: full input, 0.5 a step
    Vector3 after;
  };
  const std::vector<Case> cases{
      {"horizontal, x only", Slidable::Axis::Horizontal, {-5, 5}, 1000, {1.5f, 0.5f, 4}},
      {"vertical, y only", Slidable::Axis::Vertical, {-5, 5}, 1000, {1, 1.0f, 4}},
      {"stops at range.max", Slidable::Axis::Horizontal, {-5, 1.2f}, 1000, {1.2f, 0.5f, 4}},
      {"stops at range.min", Slidable::Axis::Vertical, {0.2f, 5}, -1000, {1, 0.2f, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Platform::Engine e;
    e.SetPhysicsStepDuration(1.0f / 60);
    Caster();
    Slidable& block = Block({1, 0.5f, 4}, c.axis, c.range);
    Finger(true, c.ahead);
    e.StepFrame(1.0f / 60);  // selects; this frame's step ran before the selection
    const Vector3 first = block.pos();
    e.StepFrame(1.0f / 60);  // one step with the selection
    EXPECT_NEAR(block.pos().x, first.x + (c.after.x - 1), 1e-5f);
    EXPECT_NEAR(block.pos().y, first.y + (c.after.y - 0.5f), 1e-5f);
    EXPECT_EQ(block.pos().z, 4);
  }
}

TEST_F(TelekinesisTest, ASlidableWithTwoCollidersInTheBoxIsListedAndMovedTwice) {
  Telekinetic& tk = Caster(0.1f);
  Slidable& twice = Block({0, 0, 4}, Slidable::Axis::Horizontal, {-50, 50}, {{0, 0, -0.5f}, {0, 0, 0.5f}});
  Slidable& once = Block({2, 0, 4}, Slidable::Axis::Horizontal, {-50, 50});
  Finger(true, 1000);
  engine.StepFrame(1.0f / 60);
  ASSERT_NE(tk.targets(), nullptr);
  ASSERT_EQ(tk.targets()->size(), 3u);
  EXPECT_EQ(tk.targets()->at(0), &twice);
  EXPECT_EQ(tk.targets()->at(1), &twice);
  EXPECT_EQ(tk.targets()->at(2), &once);
  engine.StepFrame(1.0f / 60);
  // dx is 1, so each list entry adds 0.1: two entries take the first block to 0.2, while the
  // single one goes from 2 to 2.1.
  EXPECT_NEAR(twice.pos().x, 0.2f, 1e-6f);
  EXPECT_NEAR(once.pos().x, 2.1f, 1e-6f);
}

TEST_F(TelekinesisTest, WithNothingInTheBoxNothingMovesAndTheLastInputStays) {
  Telekinetic& tk = Caster();
  Slidable& block = Block({0, 0, 4}, Slidable::Axis::Horizontal, {-50, 50});
  Block({0, 0, -4}, Slidable::Axis::Horizontal, {-50, 50});  // behind: never in the box
  Finger(true, 500);
  engine.StepFrame(1.0f / 60);
  const float dx = tk.dx();

  block.Node().SetPosition({0, 0, 30});  // out of reach
  // If this input were read, dx would become -1 and action false; the checks below expect the old
  // values.
  Finger(false, -1000);
  engine.StepFrame(1.0f / 60);
  EXPECT_EQ(tk.targets(), nullptr);
  // Taken after the frame that loses the block, because that frame's step still runs with the
  // previous selection.
  const Vector3 left = block.pos();
  for (int i = 0; i < 5; ++i) engine.StepFrame(1.0f / 60);
  EXPECT_EQ(block.pos(), left) << "no step moves anything";
  EXPECT_EQ(tk.dx(), dx);
  EXPECT_TRUE(tk.action());
}

TEST_F(TelekinesisTest, TheBoxReachesAlongWorldZWhateverTheCastersTurn) {
  Telekinetic& tk = Caster();
  tk.Node().SetRotation(Platform::FromEulerDegrees({0, 180, 0}));
  Slidable& ahead = Block({0, 0, 4}, Slidable::Axis::Horizontal, {-50, 50});
  // This one stands where the turned caster faces, so a box that followed the rotation would pick
  // it instead.
  Block({0, 0, -4}, Slidable::Axis::Horizontal, {-50, 50});
  Finger(true, 0);
  engine.StepFrame(1.0f / 60);
  ASSERT_NE(tk.targets(), nullptr);
  ASSERT_EQ(tk.targets()->size(), 1u);
  EXPECT_EQ(tk.targets()->front(), &ahead);
}

TEST_F(TelekinesisTest, AColliderWhoseParentIsNoSlidableIsSkippedWithOneWarning) {
  Telekinetic& tk = Caster();
  SceneNode& stray = engine.CreateNode("Stray");
  stray.SetLayer(Layer("Slidable"));
  stray.SetPosition({0, 0, 3});
  stray.AddComponent<Platform::BoxCollider>();
  Slidable& block = Block({1, 0, 5}, Slidable::Axis::Horizontal, {-50, 50});
  Finger(true, 0);
  // Ten frames search past the same stray, which shows that the warning is not repeated; the block
  // behind it must still be listed.
  engine.RunFrames(10);
  ASSERT_NE(tk.targets(), nullptr);
  ASSERT_EQ(tk.targets()->size(), 1u);
  EXPECT_EQ(tk.targets()->front(), &block);
  int warnings = 0;
  for (const auto& line : log.sink().Lines()) warnings += line.level == Platform::LogLevel::Warning;
  EXPECT_EQ(warnings, 1);
  EXPECT_NE(log.sink().Messages().back().find("\"Stray\""), std::string::npos);
}

TEST_F(TelekinesisTest, TheMagicianBlendsTheHandsInAndOutAndEasesTheGaze) {
  Telekinetic& tk = Caster();
  SceneNode& body = tk.Node();
  auto* rig = body.AddComponent<Platform::FullBodyIK>();
  auto* magician = body.AddComponent<Magician>();
  SceneNode& left = engine.CreateNode("Left", &body);
  SceneNode& right = engine.CreateNode("Right", &body);
  SceneNode& look = engine.CreateNode("Look");
  left.SetLocalPosition({-0.5f, 1, 0.5f});
  right.SetLocalPosition({0.5f, 1, 0.5f});
  look.SetPosition({0, 2, 0});
  magician->tk = &tk;
  magician->biped = rig;
  magician->leftHandTarget = left;
  magician->rightHandTarget = right;
  magician->lookAtTarget = look;
  Slidable& a = Block({-2, 1, 4}, Slidable::Axis::Horizontal, {-50, 50});
  Slidable& b = Block({2, 1.5f, 6}, Slidable::Axis::Vertical, {-50, 50});
  // With no touch and no lead the blocks stay put, and the hands must rise because targets are
  // found, not because of a finger.
  Finger(false, 0);

  // Telekinetic and magician share a node: the telekinetic selects first, so the magician sees this frame's.
  for (int frame = 1; frame <= 25; ++frame) {
    const Vector3 r = look.Position();
    engine.StepFrame(1.0f / 60);
    // At 0.05 a frame the weight is full at frame 20; the last five frames check that it stops at
    // 1.
    EXPECT_NEAR(rig->rightHand.PositionWeight(), std::min(1.0f, frame * 0.05f), 1e-5f);
    EXPECT_NEAR(rig->leftHand.PositionWeight(), std::min(1.0f, frame * 0.05f), 1e-5f);
    EXPECT_EQ(rig->lookAt.PositionWeight(), 1);
    // The aim is the midpoint of the blocks, (0, 1.25, 5); a fifth of the way there from (0, 2, 0)
    // puts the gaze at (0, 1.85, 1) after the first frame.
    const Vector3 aim = (a.pos() + b.pos()) / 2.0f;
    EXPECT_NEAR(glm::distance(look.Position(), r + (aim - r) * 0.2f), 0, 1e-5f);
  }
  // The hands circle: 0.1 around where they started, the right one a full turn a second.
  const float t = Platform::Time::GameTime();
  const Vector3 goal = Vector3(0.5f, 1, 0.5f) + Vector3(std::cos(t * 6.2831853f), std::sin(t * 6.2831853f), 0) / 10.0f;
  // The tolerance is half the circle's radius of 0.1: a hand may trail its goal, but one left at
  // the centre would fail.
  EXPECT_LT(glm::distance(right.LocalPosition(), goal), 0.05f);

  // Lost: the hands fall back by 0.05 a frame and stay where they were; the gaze settles ahead.
  a.Node().SetPosition({0, 0, 40});
  b.Node().SetPosition({0, 0, 40});
  engine.StepFrame(1.0f / 60);
  // Read after the first lost frame, so the loop starts at 2, where a weight of 0.9 shows that the
  // fall began in that first frame.
  const Vector3 leftStays = left.LocalPosition(), rightStays = right.LocalPosition();
  for (int frame = 2; frame <= 25; ++frame) {
    const Vector3 r = look.Position();
    engine.StepFrame(1.0f / 60);
    EXPECT_NEAR(rig->rightHand.PositionWeight(), std::max(0.0f, 1 - frame * 0.05f), 1e-5f);
    EXPECT_NEAR(rig->leftHand.PositionWeight(), std::max(0.0f, 1 - frame * 0.05f), 1e-5f);
    EXPECT_NEAR(glm::distance(look.Position(), r + (Vector3(0, 2, 2) - r) * 0.2f), 0, 1e-5f);
  }
  EXPECT_EQ(left.LocalPosition(), leftStays);
  EXPECT_EQ(right.LocalPosition(), rightStays);
}

}  // namespace
