/*
 * Checks when the engine calls a component's hooks, in what order, and when destroyed objects go
 * away. Recorder components append a tagged entry to one shared list as each hook arrives, and
 * tests compare that list whole, so an extra, missing or misplaced call fails. A test typically
 * builds nodes, steps frames and clears the list before the action it is about. A very long step
 * duration keeps physics out until a test sets a short one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "support/engine_test.h"

using Platform::Component;
using Platform::Ref;
using Platform::SceneNode;

namespace {

// Global, so it outlives each test; the fixture's constructor empties it before a test body runs.
std::vector<std::string> calls;

// Records every hook it receives as "<tag>.<hook>".
class Recorder : public Component {
 public:
  explicit Recorder(std::string tag = "r", int order = 0) : tag_(std::move(tag)), order_(order) {}
  int ExecutionOrder() const override { return order_; }

 protected:
  void OnCreated() override { calls.push_back(tag_ + ".created"); }
  void OnEnabled() override { calls.push_back(tag_ + ".enabled"); }
  void OnDisabled() override { calls.push_back(tag_ + ".disabled"); }
  void BeforeFirstFrame() override { calls.push_back(tag_ + ".start"); }
  void OnFrame() override { calls.push_back(tag_ + ".frame"); }
  void OnPhysicsStep() override { calls.push_back(tag_ + ".physics"); }
  void AfterFrame() override { calls.push_back(tag_ + ".after"); }
  void OnDestroyed() override { calls.push_back(tag_ + ".destroyed"); }

 private:
  std::string tag_;
  int order_;
};

class LifecycleTest : public EngineTest {
 protected:
  // Physics steps stay out of the way unless a test asks for them.
  LifecycleTest() {
    calls.clear();
    // At 100 seconds a step, the few frames a test runs never add up to one.
    engine.SetPhysicsStepDuration(100.0f);
  }
};

TEST_F(LifecycleTest, HooksRunInPhaseOrderAndByExecutionOrderWithinAPhase) {
  SceneNode& node = engine.CreateNode("n");
  node.SetActive(false);
  node.AddComponent<Recorder>("late", 10);
  node.AddComponent<Recorder>("early", -5);
  node.AddComponent<Recorder>("tie", 10);
  EXPECT_TRUE(calls.empty()) << "an inactive node gets no creation hooks";

  node.SetActive(true);
  // A step as long as one frame makes exactly one physics step fall into the single frame run
  // below.
  engine.SetPhysicsStepDuration(1.0f / 60.0f);
  engine.RunFrames(1);
  // Creation and enabling come as a pair for each component, while the later hooks finish one
  // phase for all components before the next begins. late and tie share order 10, so they keep the
  // order in which they were added.
  const std::vector<std::string> expected{
      "early.created", "early.enabled", "late.created", "late.enabled",  "tie.created",  "tie.enabled",
      "early.start",   "late.start",    "tie.start",    "early.physics", "late.physics", "tie.physics",
      "early.frame",   "late.frame",    "tie.frame",    "early.after",   "late.after",   "tie.after"};
  EXPECT_EQ(calls, expected);
}

TEST_F(LifecycleTest, SceneBuildRunsCreationHooksByExecutionOrder) {
  SceneNode& a = engine.CreateNode("a");
  SceneNode& b = engine.CreateNode("b");
  // The component with the higher order sits on the first node, so simply walking the nodes in
  // list order would give the wrong result. The hooks are held back until RunCreationHooks orders
  // them across both nodes.
  a.AddComponent(std::make_unique<Recorder>("second", 5), /*runCreationHooks=*/false);
  b.AddComponent(std::make_unique<Recorder>("first", -5), /*runCreationHooks=*/false);
  engine.RunCreationHooks({&a, &b});
  EXPECT_EQ(calls, (std::vector<std::string>{"first.created", "first.enabled", "second.created", "second.enabled"}));
}

TEST_F(LifecycleTest, DisablingAndDeactivatingCallTheirHooksOnce) {
  SceneNode& parent = engine.CreateNode("parent");
  SceneNode& child = engine.CreateNode("child", &parent);
  auto* recorder = child.AddComponent<Recorder>("c");
  engine.RunFrames(1);
  calls.clear();

  recorder->SetEnabled(false);
  recorder->SetEnabled(false);
  parent.SetActive(false);     // already disabled: no second disable
  recorder->SetEnabled(true);  // enabled, but the node is inactive: no hook yet
  engine.RunFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.disabled"}));

  parent.SetActive(true);
  engine.RunFrames(1);
  // There is no second c.start: BeforeFirstFrame ran in the first frame, and enabling again does
  // not repeat it.
  EXPECT_EQ(calls, (std::vector<std::string>{"c.disabled", "c.enabled", "c.frame", "c.after"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndWeakReferencesReadFalseAfterwards) {
  SceneNode& parent = engine.CreateNode("parent");
  SceneNode& child = engine.CreateNode("child", &parent);
  Ref<Recorder> recorder = child.AddComponent<Recorder>("c");
  Ref<SceneNode> childRef = child;
  engine.RunFrames(1);
  calls.clear();

  engine.Destroy(parent);
  EXPECT_TRUE(recorder) << "destroying waits for the end of the frame";
  EXPECT_TRUE(recorder->IsDestroying());
  engine.RunFrames(1);
  EXPECT_FALSE(recorder);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(recorder.get(), nullptr);
  // The frame run after Destroy leaves no c.frame or c.after, so a component waiting to be
  // destroyed is already left out of the frame hooks. It is disabled before it is destroyed.
  EXPECT_EQ(calls, (std::vector<std::string>{"c.disabled", "c.destroyed"}));
  EXPECT_TRUE(engine.Roots().empty());
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsNode) {
  SceneNode& node = engine.CreateNode("n");
  Ref<Recorder> recorder = node.AddComponent<Recorder>();
  engine.Destroy(*recorder);
  engine.RunFrames(1);
  EXPECT_FALSE(recorder);
  EXPECT_TRUE(node.Components().empty());
  EXPECT_EQ(engine.Find("n"), &node);
}

TEST_F(LifecycleTest, AComponentAddedDuringFirstFrameCallsStartsInTheSameFrame) {
  class Spawner : public Component {
   protected:
    // Adds a component while the engine is in the middle of its first-frame calls, so that pass
    // has to cope with a set that grows.
    void BeforeFirstFrame() override { Node().AddComponent<Recorder>("spawned"); }
  };
  Spawn<Spawner>();
  engine.RunFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"spawned.created", "spawned.enabled", "spawned.start", "spawned.frame",
                                             "spawned.after"}));
}

TEST_F(LifecycleTest, ComponentsWithSomeHooksGetExactlyThoseInOrderAmongOthersFrameAfterFrame) {
  // Types with one per-frame hook of their own, and one with none, interleaved by execution order.
  class FrameOnly : public Component {
   public:
    explicit FrameOnly(int order) : order_(order) {}
    int ExecutionOrder() const override { return order_; }

   protected:
    void OnFrame() override { calls.push_back(std::to_string(order_) + ".frame"); }

   private:
    int order_;
  };
  class PhysicsOnly : public Component {
   public:
    explicit PhysicsOnly(int order) : order_(order) {}
    int ExecutionOrder() const override { return order_; }

   protected:
    void OnPhysicsStep() override { calls.push_back(std::to_string(order_) + ".physics"); }

   private:
    int order_;
  };
  engine.SetPhysicsStepDuration(1.0f / 60.0f);
  SceneNode& node = engine.CreateNode("n");
  node.AddComponent<Component>();
  node.AddComponent<FrameOnly>(1);
  node.AddComponent<PhysicsOnly>(3);
  node.AddComponent<Component>();
  node.AddComponent<FrameOnly>(5);
  engine.RunFrames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"3.physics", "1.frame", "5.frame", "3.physics", "1.frame", "5.frame"}));
  // Joining later, between the others.
  calls.clear();
  // Order 2 falls between 1 and 3, and order 0 goes before them all. The new components must be
  // sorted into the existing run order, not put at its end.
  node.AddComponent<Recorder>("r", 2);
  node.AddComponent<PhysicsOnly>(0);
  engine.RunFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"r.created", "r.enabled", "r.start", "0.physics", "r.physics", "3.physics",
                                             "1.frame", "r.frame", "5.frame", "r.after"}));
  calls.clear();
  engine.RunFrames(2);
  const std::vector<std::string> frame{"0.physics", "r.physics", "3.physics", "1.frame",
                                       "r.frame",   "5.frame",   "r.after"};
  std::vector<std::string> twice = frame;
  twice.insert(twice.end(), frame.begin(), frame.end());
  EXPECT_EQ(calls, twice);
}

TEST_F(LifecycleTest, PhysicsStepsFollowGameTimeWithACap) {
  struct Counter : Component {
    int steps = 0;
    float seenDuration = 0;
    void OnPhysicsStep() override {
      ++steps;
      seenDuration = Platform::Time::FrameDuration();
    }
  };
  auto& counter = Spawn<Counter>();
  // One second at 0.02 s a step gives 50 steps over 60 frames. A step is longer than a frame of
  // 1/60 s, so some frames have none and the time left over must carry into the next.
  engine.SetPhysicsStepDuration(0.02f);
  engine.RunSeconds(1.0f);
  EXPECT_EQ(counter.steps, 50);
  EXPECT_FLOAT_EQ(counter.seenDuration, 0.02f) << "during a physics step the frame duration is the step";
  // A frame of a whole second would owe 50 steps; the cap cuts that to 3.
  engine.SetMaxPhysicsStepsPerFrame(3);
  counter.steps = 0;
  engine.StepFrame(1.0f);
  EXPECT_EQ(counter.steps, 3);
  // 60 frames from RunSeconds and one from StepFrame; physics steps do not count as frames.
  EXPECT_EQ(Platform::Time::FrameCount(), 61);
}

}  // namespace
