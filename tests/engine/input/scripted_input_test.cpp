// The scripted input backend that tests and the autoplayer queue frames on.
#include <gtest/gtest.h>

#include "engine/input/input.h"

using Platform::InputFrame;
using Platform::ScriptedInput;
using Platform::TouchPhase;

TEST(ScriptedInputTest, FramesQueuedWhileOthersArePlayedComeOutInOrderWithOnlyTheirOwnTouch) {
  ScriptedInput input;
  InputFrame frame;
  input.Tap({10, 20});  // began, ended
  input.Poll(frame);
  ASSERT_EQ(frame.touches.size(), 1u);
  EXPECT_EQ(frame.touches[0].phase, TouchPhase::Began);
  // Queued behind the tap's end, then one frame at a time as the autoplayer does.
  input.TouchFrame(TouchPhase::Began, {30, 40});
  EXPECT_EQ(input.Pending(), 2);
  for (const auto& [phase, x] : {std::pair{TouchPhase::Ended, 10.0f}, std::pair{TouchPhase::Began, 30.0f}}) {
    input.Poll(frame);
    ASSERT_EQ(frame.touches.size(), 1u);
    EXPECT_EQ(frame.touches[0].phase, phase);
    EXPECT_EQ(frame.touches[0].position.x, x);
  }
  EXPECT_EQ(input.Pending(), 0);
  for (float x : {50.0f, 60.0f}) {
    input.TouchFrame(TouchPhase::Moved, {x, 40});
    input.Poll(frame);
    ASSERT_EQ(frame.touches.size(), 1u) << "a reused touch list starts empty";
    EXPECT_EQ(frame.touches[0].position.x, x);
  }
  // Nothing queued: the finger holds still where it was.
  input.Poll(frame);
  ASSERT_EQ(frame.touches.size(), 1u);
  EXPECT_EQ(frame.touches[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(frame.touches[0].position.x, 60.0f);
}
