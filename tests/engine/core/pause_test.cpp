/*
 * Checks how input starts and ends a pause, first on PauseTracker alone and then on a whole
 * engine. The tracker is fed one InputFrame at a time and asked whether that frame is held and
 * whether the game is paused after it. The engine tests queue input through the fixture, step
 * frames, and compare the state of the game before and after the held ones. The frame that brings
 * the pause still runs, and the frame that lifts it is still held.
 */
#include "engine/core/pause.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/tween.h"
#include "engine/core/content.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "support/engine_test.h"

using Platform::InputFrame;
using Platform::PauseTracker;
using Platform::Touch;
using Platform::TouchPhase;

namespace {

InputFrame Touches(std::vector<Touch> touches) {
  InputFrame frame;
  frame.touches = std::move(touches);
  return frame;
}
InputFrame Key(const char* name) {
  InputFrame frame;
  frame.keysPressed = {name};
  frame.keysHeld = {name};
  return frame;
}
InputFrame FocusLost() {
  InputFrame frame;
  frame.focusLost = true;
  return frame;
}
InputFrame Minimised() {
  InputFrame frame;
  frame.minimised = true;
  return frame;
}
InputFrame FocusGained() {
  InputFrame frame;
  frame.focusGained = true;
  return frame;
}

TEST(PauseTrackerTest, PausesOnFocusLossMinimiseOrEscapeAndResumesOnATapMadeWhilePaused) {
  const Touch downA{0, TouchPhase::Began, {10, 10}}, heldA{0, TouchPhase::Stationary, {10, 10}},
      upA{0, TouchPhase::Ended, {10, 10}}, cancelA{0, TouchPhase::Cancelled, {10, 10}};
  const Touch downB{1, TouchPhase::Began, {50, 50}}, upB{1, TouchPhase::Ended, {50, 50}};
  // The three lists have one entry per frame. Whether a frame is held depends on the state it
  // starts in, so each held value equals the paused value of the frame before it.
  struct Case {
    const char* what;
    std::vector<InputFrame> frames;
    std::vector<bool> held;    // HoldsFrame per frame
    std::vector<bool> paused;  // Paused() after each frame
  };
  // In the first case, frame 0 loses focus and still runs. The finger goes down in frame 2 and
  // lifts in frame 3, which ends the pause but is itself held, and frame 4 runs again.
  const std::vector<Case> cases = {
      {"focus lost, then a tap",
       {FocusLost(), {}, Touches({downA}), Touches({upA}), {}},
       {false, true, true, true, false},
       {true, true, true, false, false}},
      {"minimised, then a tap",
       {Minimised(), Touches({downA}), Touches({upA}), {}},
       {false, true, true, false},
       {true, true, false, false}},
      {"Escape, then Escape again",
       {Key("escape"), {}, Key("escape"), {}},
       {false, true, true, false},
       {true, true, false, false}},
      {"regained focus alone does not resume",
       {FocusLost(), FocusGained(), {}},
       {false, true, true},
       {true, true, true}},
      {"a touch from before the pause lifting is no tap",
       {Touches({downA}), FocusLost(), Touches({heldA}), Touches({upA}), {}},
       {false, false, true, true, true},
       {false, true, true, true, true}},
      {"a cancelled touch is no tap",
       {FocusLost(), Touches({downA}), Touches({cancelA}), {}},
       {false, true, true, true},
       {true, true, true, true}},
      {"a second finger's tap resumes",
       {FocusLost(), Touches({downA}), Touches({heldA, downB}), Touches({heldA, upB})},
       {false, true, true, true},
       {true, true, true, false}},
      {"nothing pauses without a window event",
       {Touches({downA}), Touches({upA}), Key("space")},
       {false, false, false},
       {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PauseTracker pause;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      // HoldsFrame moves the tracker on, so it is called once for each frame and before Paused is
      // read.
      EXPECT_EQ(pause.HoldsFrame(c.frames[i]), c.held[i]);
      EXPECT_EQ(pause.Paused(), c.paused[i]);
    }
  }
}

struct Counter : Platform::Component {
  int resumed = 0;
};

// Never ends on its own. It adds one for each frame that lets it go on, so held frames show as a
// count that stands still. The counter is kept by reference and must outlive the routine.
Platform::Routine CountFrames(Counter& counter) {
  for (;;) {
    co_await Platform::WaitFrames{1};
    ++counter.resumed;
  }
}

class EnginePauseTest : public EngineTest {};

TEST_F(EnginePauseTest, HeldFramesStopGameTimePhysicsTweensAndRoutinesAndLoseNothing) {
  Platform::Layers::SetNames({"Default"});
  Platform::SceneNode& ball = engine.CreateNode("ball");
  ball.SetPosition({0, 10, 0});
  ball.AddComponent<Platform::SphereCollider>()->radius = 0.5f;
  ball.AddComponent<Platform::RigidBody>();
  Platform::SceneNode& slider = engine.CreateNode("slider");
  Platform::Tweens::LocalMoveAxisTo(slider, Platform::TweenAxis::X, 10, 5);
  Counter& counter = *slider.AddComponent<Counter>();
  engine.StartRoutine(counter, CountFrames(counter));
  engine.RunFrames(10);

  struct Snapshot {
    float gameTime;
    long long frame;
    float ballY;
    float sliderX;
    int resumed;
    // Floats are compared exactly: held frames must change nothing at all, not even by a rounding
    // error.
    bool operator==(const Snapshot&) const = default;
  };
  auto snapshot = [&] {
    return Snapshot{Platform::Time::GameTime(), Platform::Time::FrameCount(), ball.Position().y,
                    slider.LocalPosition().x, counter.resumed};
  };

  input.Push(FocusLost());
  EXPECT_TRUE(engine.StepFrame(1.0f / 60)) << "the frame that pauses runs";
  ASSERT_TRUE(engine.Paused());
  const Snapshot atPause = snapshot();
  input.Idle(30);
  input.Tap({100, 100});
  // 30 idle frames and the two of the tap, finger down and finger up; the one that lifts the pause
  // is held too.
  for (int i = 0; i < 32; ++i) EXPECT_FALSE(engine.StepFrame(1.0f / 60)) << "held frame " << i;
  EXPECT_FALSE(engine.Paused()) << "the tap resumed";
  EXPECT_EQ(snapshot(), atPause);

  EXPECT_TRUE(engine.StepFrame(1.0f / 60));
  const Snapshot after = snapshot();
  EXPECT_FLOAT_EQ(after.gameTime, atPause.gameTime + 1.0f / 60);
  EXPECT_EQ(after.frame, atPause.frame + 1);
  EXPECT_LT(after.ballY, atPause.ballY);
  EXPECT_GT(after.sliderX, atPause.sliderX);
  EXPECT_EQ(after.resumed, atPause.resumed + 1);
}

// Input that pauses the game and never resumes it: RunSeconds still returns, having polled the frames the
// seconds would have run, and a tap queued behind them was not reached.
TEST_F(EnginePauseTest, RunSecondsReturnsWhenThePauseIsNeverLifted) {
  engine.RunFrames(3);
  const float before = Platform::Time::GameTime();
  input.Push(FocusLost());
  input.Idle(60);
  input.Tap({100, 100});
  // One second stands for 60 polled frames, held or not. 63 are queued (1 that pauses, 60 idle, 2
  // for the tap), so the last idle frame and the tap are left over.
  engine.RunSeconds(1);
  EXPECT_TRUE(engine.Paused());
  EXPECT_FLOAT_EQ(Platform::Time::GameTime(), before + 1.0f / 60) << "only the frame that paused ran";
  EXPECT_EQ(input.Pending(), 3) << "the frame that paused and 59 held ones were polled";

  engine.RunSeconds(0.5f);  // one more held frame, the tap (held, and it resumes), then 27 frames that run
  EXPECT_FALSE(engine.Paused());
  // The frame that paused and the 27 after the tap make 28; the sum of that many float steps needs
  // a tolerance.
  EXPECT_NEAR(Platform::Time::GameTime(), before + 28.0f / 60, 1e-5);
}

}  // namespace
