// Nodes put to rest: they stay in the scene, active and where they are, while nothing of them runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "support/engine_test.h"

using Platform::Component;
using Platform::RigidBody;
using Platform::SceneNode;
using Platform::Vector3;

namespace {

// Checks that a resting node gets no hooks, routine steps or physics while it stays active and
// findable, and that waking it carries on from where it stopped. Counter components append their
// enable, disable and start hooks to this one list in the order they arrive, and keep numbers for
// the frequent calls in their own fields. The list outlives a single test, so the fixture empties
// it first, and tests clear it again before the step whose hooks they want to see.
std::vector<std::string> calls;

// Records the hooks it receives as "<tag>.<hook>"; frame and physics calls are counted instead.
class Counter : public Component {
 public:
  explicit Counter(std::string tag) : tag_(std::move(tag)) {}
  int frames = 0, steps = 0, triggers = 0;

 protected:
  void OnEnabled() override { calls.push_back(tag_ + ".enabled"); }
  void OnDisabled() override { calls.push_back(tag_ + ".disabled"); }
  void BeforeFirstFrame() override { calls.push_back(tag_ + ".start"); }
  void OnFrame() override { ++frames; }
  void OnPhysicsStep() override { ++steps; }
  void OnTriggerContact(Platform::Collider&) override { ++triggers; }

 private:
  std::string tag_;
};

// The coroutine keeps a reference, so the counter variable must live for as long as the routine
// can be resumed. The loop has no end of its own.
Platform::Routine CountFrames(int& count) {
  for (;;) {
    ++count;
    co_await Platform::WaitFrames{1};
  }
}

class RestTest : public EngineTest {
 protected:
  RestTest() {
    calls.clear();
    engine.SetPhysicsStepDuration(1.0f / 60.0f);
  }

  // A falling ball with a counter, under a parent node, and a floor far below.
  SceneNode& Ball(const std::string& tag, SceneNode* parent = nullptr) {
    SceneNode& node = engine.CreateNode(tag, parent);
    node.SetPosition({0, 10, 0});
    node.AddComponent<RigidBody>();
    node.AddComponent<Platform::SphereCollider>()->radius = 0.5f;
    node.AddComponent<Counter>(tag);
    return node;
  }
};

TEST_F(RestTest, ARestingNodeStaysPutInTheSceneWhileNothingOfItRuns) {
  SceneNode& parent = engine.CreateNode("parent");
  SceneNode& ball = Ball("ball", &parent);
  Counter& counter = *ball.Get<Counter>();
  int routineFrames = 0;
  engine.RunFrames(1);
  engine.StartRoutine(counter, CountFrames(routineFrames));
  engine.RunFrames(9);
  ASSERT_EQ(counter.frames, 10);
  const float fallingSpeed = ball.Get<RigidBody>()->Velocity().y;
  // The ball must already be falling at a clear speed, or the later check that it keeps this speed
  // would show little.
  ASSERT_LT(fallingSpeed, -1);
  // Drops the enable and start entries, so that the list shows only what resting causes.
  calls.clear();

  // The parent has no components of its own; the ball comes to rest only through the tree.
  parent.SetResting(true);
  EXPECT_EQ(calls, std::vector<std::string>{"ball.disabled"});
  EXPECT_TRUE(ball.RestingInTree());
  const Vector3 at = ball.Position();
  const int frames = counter.frames, steps = counter.steps, resumed = routineFrames;
  engine.RunFrames(30);
  EXPECT_EQ(counter.frames, frames);
  EXPECT_EQ(counter.steps, steps);
  EXPECT_EQ(routineFrames, resumed) << "its routines wait";
  EXPECT_EQ(ball.Position(), at) << "its body left the simulation";
  // The ray runs from 5 above the ball to 5 below it, straight through its centre, and nothing
  // else here has a collider.
  EXPECT_FALSE(Platform::Physics::Raycast(at + Vector3(0, 5, 0), {0, -1, 0}, 10)) << "and every query";
  EXPECT_TRUE(ball.ActiveInTree()) << "it is still active, so it is drawn where it stands";
  EXPECT_EQ(engine.Find("parent/ball"), &ball);
  EXPECT_EQ(engine.FindComponents<Counter>().size(), 1u);

  // Enabling a component of a resting node, or resting below a resting node, runs no hook yet.
  counter.SetEnabled(false);
  counter.SetEnabled(true);
  // The ball's own flag is set and cleared while the parent still rests, so clearing it must not
  // wake the ball.
  ball.SetResting(true);
  ball.SetResting(false);
  EXPECT_EQ(calls, std::vector<std::string>{"ball.disabled"});

  parent.SetResting(false);
  // There is no second "ball.start": waking enables the component again but does not repeat its
  // first-frame hook.
  EXPECT_EQ(calls, (std::vector<std::string>{"ball.disabled", "ball.enabled"}));
  engine.RunFrames(1);
  EXPECT_EQ(counter.frames, frames + 1);
  EXPECT_EQ(routineFrames, resumed + 1);
  EXPECT_LT(ball.Get<RigidBody>()->Velocity().y, fallingSpeed) << "it falls on from the speed it had";
  EXPECT_LT(ball.Position().y, at.y);
}

TEST_F(RestTest, AComponentAddedWhileResting) {
  SceneNode& node = engine.CreateNode("n");
  node.SetResting(true);
  Counter& late = *node.AddComponent<Counter>("late");
  engine.RunFrames(2);
  EXPECT_TRUE(calls.empty()) << "is created, but neither enabled nor started";
  EXPECT_EQ(late.frames, 0);
  node.SetResting(false);
  engine.RunFrames(1);
  // Both hooks were held back until the node woke, and they still come in their usual order.
  EXPECT_EQ(calls, (std::vector<std::string>{"late.enabled", "late.start"}));
  EXPECT_EQ(late.frames, 1);
}

TEST_F(RestTest, DeactivatingOrDestroyingARestingNodeDoesNotDisableItTwice) {
  SceneNode& a = Ball("a");
  SceneNode& b = Ball("b");
  engine.RunFrames(1);
  a.SetResting(true);
  b.SetResting(true);
  calls.clear();
  a.SetActive(false);
  engine.Destroy(b);
  // Running a frame lets hooks that come later than the Destroy call show up as well.
  engine.RunFrames(1);
  EXPECT_TRUE(calls.empty());
  a.SetResting(false);
  EXPECT_TRUE(calls.empty()) << "waking an inactive node enables nothing";
  // Enabling needs the node to be both active and awake. Whichever condition is met last brings
  // the hook, and it comes once.
  a.SetActive(true);
  EXPECT_EQ(calls, std::vector<std::string>{"a.enabled"});
}

TEST_F(RestTest, ARestingNodeMeetsNoTriggers) {
  SceneNode& gate = engine.CreateNode("gate");
  gate.SetPosition({1.5f, 5, 0});
  auto* box = gate.AddComponent<Platform::BoxCollider>();
  box->isTrigger = true;
  // The trigger covers x from -2.5 to 5.5 and y from 4.5 to 5.5, so it takes in both the sleeper
  // at x = 0 and the faller's path at x = 3.
  box->size = {8, 1, 8};
  SceneNode& sleeper = Ball("sleeper");
  SceneNode& faller = Ball("faller");
  // Three units aside, so that balls of radius 0.5 falling together do not touch each other.
  faller.SetPosition({3, 10, 0});
  engine.RunFrames(1);
  sleeper.SetResting(true);
  sleeper.SetPosition({0, 5, 0});  // moved by code into the trigger
  // The faller's lowest point starts near 9.5 and has about 4 units to fall to the trigger's top
  // at 5.5.
  engine.RunFrames(90);
  EXPECT_EQ(sleeper.Get<Counter>()->triggers, 0);
  EXPECT_EQ(faller.Get<Counter>()->triggers, 1) << "an awake ball falling through it does";
}

}  // namespace
