/*
 * Checks when a routine started on a component runs, waits and stops. Steps records the frame
 * number at each stage, so a test steps the engine and reads from the list how far the routine has
 * come. Stopping is tried from outside, by destroying or deactivating nodes, and from inside the
 * routine itself.
 */
#include "engine/core/routine.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/time.h"
#include "support/engine_test.h"

using Platform::Component;
using Platform::Ref;
using Platform::Routine;
using Platform::WaitFrames;
using Platform::WaitSeconds;

namespace {

struct Runner : Component {};

// Records the frame at which each step of the routine ran.
Routine Steps(std::vector<long long>& frames, float seconds) {
  // frames is a reference used again after each wait, so the vector must live as long as the
  // routine can still resume.
  frames.push_back(Platform::Time::FrameCount());
  co_await WaitSeconds{seconds};
  frames.push_back(Platform::Time::FrameCount());
  co_await WaitFrames{1};
  frames.push_back(Platform::Time::FrameCount());
}

class RoutineTest : public EngineTest {};

TEST_F(RoutineTest, RunsAtOnceUntilItsFirstWaitThenResumesWhenTheWaitEnds) {
  auto& runner = Spawn<Runner>();
  engine.RunFrames(1);
  std::vector<long long> frames;
  engine.StartRoutine(runner, Steps(frames, 0.3f));
  EXPECT_EQ(frames, (std::vector<long long>{1}));
  engine.RunFrames(17);  // 0.2833 s of waiting
  EXPECT_EQ(frames.size(), 1u);
  engine.RunFrames(1);  // frame 19: 0.3 s after the start at frame 1
  EXPECT_EQ(frames, (std::vector<long long>{1, 19}));
  engine.RunFrames(1);
  EXPECT_EQ(frames, (std::vector<long long>{1, 19, 20}));
  EXPECT_EQ(engine.RoutineCount(), 0);
}

TEST_F(RoutineTest, AZeroWaitStillWaitsForALaterFrame) {
  auto& runner = Spawn<Runner>();
  std::vector<long long> frames;
  engine.StartRoutine(runner, Steps(frames, 0));
  EXPECT_EQ(frames.size(), 1u);
  engine.RunFrames(1);
  // Two, not three: the zero wait ends in this frame, and the one-frame wait after it holds until
  // the next.
  EXPECT_EQ(frames.size(), 2u);
}

TEST_F(RoutineTest, StopsWhenTheRunnerIsDestroyedOrItsNodeDeactivated) {
  struct Case {
    const char* what;
    void (*stop)(Platform::Engine&, Runner&);
  };
  const Case cases[] = {
      {"destroyed", [](Platform::Engine& e, Runner& r) { e.Destroy(r.Node()); }},
      {"node deactivated", [](Platform::Engine&, Runner& r) { r.Node().SetActive(false); }},
      {"parent deactivated", [](Platform::Engine&, Runner& r) { r.Node().Parent()->SetActive(false); }},
  };
  for (const Case& c : cases) {
    auto& parent = engine.CreateNode("parent");
    auto* runner = engine.CreateNode("runner", &parent).AddComponent<Runner>();
    std::vector<long long> frames;
    engine.StartRoutine(*runner, Steps(frames, 0.5f));
    // 6 frames are 0.1 s, well inside the 0.5 s wait, so the routine is stopped while it is
    // waiting.
    engine.RunFrames(6);
    c.stop(engine, *runner);
    engine.RunSeconds(1);
    parent.SetActive(true);  // reactivating does not bring the routine back
    engine.RunSeconds(1);
    EXPECT_EQ(frames.size(), 1u) << c.what;
    // Destroying waits for a frame, so one is run to clear the nodes away before the next case.
    engine.Destroy(parent);
    engine.RunFrames(1);
  }
}

TEST_F(RoutineTest, DisablingOnlyTheRunnerDoesNotStopIt) {
  auto& runner = Spawn<Runner>();
  std::vector<long long> frames;
  engine.StartRoutine(runner, Steps(frames, 0.1f));
  runner.SetEnabled(false);
  engine.RunSeconds(0.5f);
  EXPECT_EQ(frames.size(), 3u);
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnRunnerEndsCleanly) {
  auto& runner = Spawn<Runner>();
  auto& other = Spawn<Runner>("other");
  int ran = 0;
  // Both lambdas capture nothing and take their state as parameters, because a coroutine does not
  // copy a lambda's captures into its frame.
  auto selfStopping = [](Runner& r, int& ran) -> Routine {
    co_await WaitFrames{1};
    // This stops the routine while it is running, so it must not be torn down on the spot: the
    // increment below still runs.
    r.Node().SetActive(false);
    ++ran;
    co_await WaitFrames{1};
    ++ran;
  };
  auto counting = [](int& ran) -> Routine {
    co_await WaitFrames{1};
    ++ran;
  };
  engine.StartRoutine(runner, selfStopping(runner, ran));
  engine.StartRoutine(other, counting(ran));
  engine.RunFrames(3);
  EXPECT_EQ(ran, 2) << "the stopped routine ends at its next wait; the other one still runs";
  EXPECT_EQ(engine.RoutineCount(), 0);
}

}  // namespace
