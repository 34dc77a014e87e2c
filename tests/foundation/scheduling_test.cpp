/*
 * Steps a test engine frame by frame and checks when queued actions run. The first half covers
 * delayed tasks bound to a component: when they fire, and which changes to the component or its
 * node cancel them. The second half covers Latte, which holds one pending action with a priority
 * in static members and runs it at a limited rate. Because that slot outlives a test, its fixture
 * resets it on both sides.
 */
#include "foundation/scheduling.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/time.h"
#include "foundation/components.h"
#include "support/engine_test.h"

using Platform::Component;
using Platform::Time::FrameCount;
using Utility::Scheduling::Schedule;
using Utility::Scheduling::Task;

namespace {

constexpr const char* inactiveWarning = "InactiveScript: aborting coroutine.";

struct Runner : Component {};

// Members are initialized in declaration order, so runner must stay above task, which is built
// from it. The action captures this and records the frame number, so a test can check both how
// often and when it ran.
class TaskTest : public EngineTest {
 protected:
  Runner& runner = Spawn<Runner>("runner");
  std::vector<long long> ranAt;  // frame of each run
  Task task = Schedule(runner, [this] { ranAt.push_back(FrameCount()); });
};

TEST_F(TaskTest, ScheduleBindsTheRunnerAndTheAction) {
  EXPECT_EQ(task.runner, &runner);
  task.action();
  EXPECT_EQ(ranAt.size(), 1u);
}

TEST_F(TaskTest, AfterZeroRunsInTheNextFrameWhileSnychronouslyRunsAtOnce) {
  // One frame has passed, so the next is frame 2. After(0) and Now both wait for it, which gives
  // {2, 2}; only Snychronously runs inside the call.
  engine.RunFrames(1);
  task.After(0);
  task.Now();
  EXPECT_TRUE(ranAt.empty());
  engine.RunFrames(1);
  EXPECT_EQ(ranAt, (std::vector<long long>{2, 2}));

  task.Snychronously();
  EXPECT_EQ(ranAt.size(), 3u);
}

TEST_F(TaskTest, RunsOnTheFirstFrameAtOrAfterTheDelayAndEndsOneFrameLater) {
  task.After(0.3f);
  engine.RunFrames(17);  // 0.283 s
  EXPECT_TRUE(ranAt.empty());
  engine.RunFrames(1);  // 0.3 s
  EXPECT_EQ(ranAt, (std::vector<long long>{18}));
  // The routine is still counted in the frame that ran the action and is gone one frame later.
  EXPECT_EQ(engine.RoutineCount(), 1);
  engine.RunFrames(1);
  EXPECT_EQ(engine.RoutineCount(), 0);
  engine.RunSeconds(1);
  EXPECT_EQ(ranAt.size(), 1u);
}

TEST_F(TaskTest, EachAfterRunsTheActionOnce) {
  // The second call neither replaces nor extends the first; both delays run side by side.
  task.After(0.1f);
  task.After(0.1f);
  engine.RunSeconds(1);
  EXPECT_EQ(ranAt.size(), 2u);
}

TEST_F(TaskTest, AnInactiveRunnerWarnsAndNeverRuns) {
  struct Case {
    const char* what;
    void (*deactivate)(Runner&);
    void (*activate)(Runner&);
  };
  const Case cases[] = {
      {"node inactive", [](Runner& r) { r.Node().SetActive(false); }, [](Runner& r) { r.Node().SetActive(true); }},
      {"parent inactive", [](Runner& r) { r.Node().Parent()->SetActive(false); },
       [](Runner& r) { r.Node().Parent()->SetActive(true); }},
      {"component disabled", [](Runner& r) { r.SetEnabled(false); }, [](Runner& r) { r.SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    auto& parent = engine.CreateNode("parent");
    auto& child = *engine.CreateNode("child", &parent).AddComponent<Runner>();
    int runs = 0;
    c.deactivate(child);
    // Clearing after the deactivation limits the count below to what After itself logs.
    log.sink().Clear();
    Schedule(child, [&runs] { ++runs; }).After(0.1f);
    EXPECT_EQ(log.sink().Count(inactiveWarning), 1) << c.what;
    // The runner is made active again before time passes, so a run count of 0 shows that the task
    // was dropped and not merely paused.
    c.activate(child);
    engine.RunSeconds(1);
    EXPECT_EQ(runs, 0) << c.what;
    engine.Destroy(parent);
    engine.RunFrames(1);
  }
}

TEST_F(TaskTest, StopsWithItsRunnerUnlessOnlyTheComponentIsDisabled) {
  struct Case {
    const char* what;
    void (*stop)(Platform::Engine&, Runner&);
    bool runs;
  };
  const Case cases[] = {
      {"runner destroyed", [](Platform::Engine& e, Runner& r) { e.Destroy(r); }, false},
      {"node destroyed", [](Platform::Engine& e, Runner& r) { e.Destroy(r.Node()); }, false},
      {"node deactivated, then reactivated",
       [](Platform::Engine&, Runner& r) {
         r.Node().SetActive(false);
         r.Node().SetActive(true);
       },
       false},
      {"component disabled", [](Platform::Engine&, Runner& r) { r.SetEnabled(false); }, true},
  };
  for (const Case& c : cases) {
    // Two of the cases leave the node alive and one destroys it, so the reference is tested before
    // the cleanup below.
    const Platform::Ref<Platform::SceneNode> node = engine.CreateNode("stoppable");
    auto& stoppable = *node->AddComponent<Runner>();
    int runs = 0;
    Schedule(stoppable, [&runs] { ++runs; }).After(0.5f);
    // Stops the runner in the middle of the 0.5 s delay. Disabling the component at this point
    // does not cancel the task, whereas in the test above a component already disabled when After
    // was called did.
    engine.RunFrames(6);  // 0.1 s
    c.stop(engine, stoppable);
    engine.RunSeconds(1);
    EXPECT_EQ(runs, c.runs ? 1 : 0) << c.what;
    EXPECT_EQ(log.sink().Count(inactiveWarning), 0) << c.what;
    if (node) engine.Destroy(*node);
    engine.RunFrames(1);
  }
}

// Latte's pending slot is class-wide, so every test starts it empty.
class LatteTest : public EngineTest {
 protected:
  LatteTest() {
    Latte::next = nullptr;
    Latte::priority = 0;
  }
  ~LatteTest() override {
    // Actions made by Record capture this, so one left in the static slot would point to a
    // destroyed fixture.
    Latte::next = nullptr;
    Latte::priority = 0;
  }
  Latte& latte = Spawn<Latte>("latte");
  std::vector<std::string> ran;
  Utility::Scheduling::Trigger Record(std::string name) {
    return [this, name] { ran.push_back(name); };
  }
};

TEST_F(LatteTest, APendingRequestIsReplacedOnlyByOneOfAtLeastItsPriority) {
  struct Case {
    unsigned first, second;
    const char* runs;
  };
  // With equal priorities the later request wins, as {3, 3} and {0, 0} show; {5, 3} keeps the
  // first.
  const Case cases[] = {{5, 3, "a"}, {3, 3, "b"}, {3, 5, "b"}, {0, 0, "b"}};
  for (const Case& c : cases) {
    ran.clear();
    engine.RunSeconds(2);  // let the throttle come free
    Latte::Run(Record("a"), c.first);
    Latte::Run(Record("b"), c.second);
    engine.RunFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{c.runs})) << c.first << " then " << c.second;
    // The priority has to fall back with the slot. If 5 were left over from {3, 5}, both requests
    // of {0, 0} would be refused.
    EXPECT_EQ(Latte::priority, 0u);
    EXPECT_FALSE(Latte::next);
  }
}

TEST_F(LatteTest, RunsAtMostFrequencyTimesPerSecond) {
  latte.frequency = 2;
  constexpr float frame = 0.125f;  // exact in binary, so 0.5 s is exactly four frames
  Latte::Run(Record("a"), 0);
  engine.StepFrame(frame);
  EXPECT_EQ(ran, (std::vector<std::string>{"a"}));

  Latte::Run(Record("b"), 0);
  // Two runs per second mean a wait of 0.5 s. Four frames of 0.125 s use it up, and "b" runs in
  // the fifth.
  for (int i = 0; i < 4; ++i) engine.StepFrame(frame);
  EXPECT_EQ(ran.size(), 1u) << "0.5 s is being counted down";
  engine.StepFrame(frame);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
}

TEST_F(LatteTest, ARequestMadeByTheRunningActionIsDropped) {
  Latte::Run(
      [this] {
        ran.push_back("a");
        // Priority 100 beats the running action's 1, so the request is not lost for being too low.
        // The three seconds that follow would give it time to run.
        Latte::Run(Record("again"), 100);
      },
      1);
  engine.RunSeconds(3);
  EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
  EXPECT_EQ(Latte::priority, 0u);
}

TEST_F(LatteTest, FrequencyFromContentIsKeptInItsRange) {
  // The type must be registered before the scene text that names it is parsed.
  RegisterFoundationComponents(Platform::ComponentRegistry::Global());
  const char* scene = R"({ "nodes": [
    { "name": "zero", "components": [{ "type": "Latte", "frequency": 0 }] },
    { "name": "inside", "components": [{ "type": "Latte", "frequency": 7.5 }] },
    { "name": "above", "components": [{ "type": "Latte", "frequency": 80 }] } ] })";
  engine.SetContent(Platform::Content::FromTexts(R"({ "scenes": ["Main"] })", {{"scenes/Main.json", scene}}));
  engine.Start();
  // The range is 1 to 50: 0 is raised to 1, 80 is lowered to 50, and 7.5 passes unchanged.
  for (auto [node, kept] : {std::pair{"zero", 1.0f}, {"inside", 7.5f}, {"above", 50.0f}})
    EXPECT_EQ(engine.Find(node)->Get<Latte>()->frequency, kept) << node;
}

}  // namespace
