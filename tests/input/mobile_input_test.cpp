/*
 * Feeds touches and pointer events frame by frame to the component that turns them into one static
 * finger state: position, anchor, trailing point, touch time and the tap and swipe pulses. A touch
 * frame or a pointer frame goes into the input queue, one engine frame lets the tracker consume
 * it, and the static getters are then read. Since that state is shared by the whole process, it is
 * reset around each test and between table cases. The swipe table skips the engine and writes the
 * state directly.
 */
#include "input/mobile_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "support/engine_test.h"

namespace glm {
static void PrintTo(const vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
}  // namespace glm

namespace {

using Platform::InputFrame;
using Platform::TouchPhase;
using Platform::Vector2;
using Direction = MobileInput::Direction;

// Length of one engine frame in these tests; the touch times are checked as multiples of it.
constexpr float kFrame = 1.0f / 60.0f;
const Vector2 kScreen{1000, 2000};
const Vector2 kCentre{500, 1000};

// Leaves the touch list empty, which is what makes the tracker fall back to the pointer. A press
// needs both held and pressed set, and a release needs held cleared.
InputFrame PointerFrame(Vector2 at, bool held, bool pressed = false, bool released = false) {
  InputFrame frame;
  frame.pointerPosition = at;
  frame.pointerHeld[0] = held;
  frame.pointerPressed[0] = pressed;
  frame.pointerReleased[0] = released;
  return frame;
}

class MobileInputTest : public EngineTest {
 protected:
  MobileInputTest() {
    MobileInput::ResetState();
    input.SetScreenSize(kScreen);
  }
  ~MobileInputTest() override { MobileInput::ResetState(); }

  MobileInput& Tracker(float movementDecay = 0.8f) {
    auto& tracker = Spawn<MobileInput>("tracker");
    tracker.movementDecay = movementDecay;
    return tracker;
  }
  // A new tracker on a reset state, replacing the previous one (each table case starts clean).
  MobileInput& FreshTracker(float movementDecay = 0.8f) {
    // The order matters: the old tracker is destroyed, a frame is run, and the static state is
    // reset after that, so nothing written during the extra frame reaches the new tracker. Two
    // live trackers would both write the same state.
    if (MobileInput::main) {
      engine.Destroy(*MobileInput::main);
      engine.RunFrames(1);
    }
    MobileInput::ResetState();
    return Tracker(movementDecay);
  }
  void Touch(TouchPhase phase, Vector2 at) {
    input.TouchFrame(phase, at);
    engine.RunFrames(1);
  }
  void Run(InputFrame frame) {
    input.Push(std::move(frame));
    engine.RunFrames(1);
  }
};

// With touch, anchor and trailing point all at the centre, both differences, displacement and
// movement, come out as zero, so a reader sees no steering before the first touch.
TEST_F(MobileInputTest, WithoutAnyTouchEverythingRestsAtTheScreenCentre) {
  auto& tracker = Tracker();
  engine.RunFrames(3);
  EXPECT_TRUE(MobileInput::main == &tracker);
  EXPECT_EQ(MobileInput::screenSize(), kScreen);
  EXPECT_EQ(MobileInput::touchPoint(), kCentre);
  EXPECT_EQ(MobileInput::anchorPoint(), kCentre);
  EXPECT_EQ(MobileInput::relativePoint(), kCentre);
  EXPECT_EQ(MobileInput::displacement(), Vector2(0, 0));
  EXPECT_EQ(MobileInput::movement(), Vector2(0, 0));
  EXPECT_EQ(MobileInput::touchTime(), 0);
  EXPECT_FALSE(MobileInput::touching() || MobileInput::moving() || MobileInput::touchDown() || MobileInput::touchUp() ||
               MobileInput::tap() || MobileInput::Swipe(Direction::All));
}

// For a touch, moving follows the reported phase and not the distance from the anchor: the last
// two frames rest 10 px away from it and still do not count as moving. The anchor stays where the
// touch began.
TEST_F(MobileInputTest, OnlyAMovedFrameReportsMoving) {
  Tracker();
  struct Step {
    TouchPhase phase;
    Vector2 at;
    bool touchDown, moving;
  };
  const std::vector<Step> steps = {{TouchPhase::Began, {100, 100}, true, false},
                                   {TouchPhase::Stationary, {100, 100}, false, false},
                                   {TouchPhase::Moved, {110, 100}, false, true},
                                   {TouchPhase::Stationary, {110, 100}, false, false},
                                   {TouchPhase::Stationary, {110, 100}, false, false}};
  for (size_t i = 0; i < steps.size(); ++i) {
    Touch(steps[i].phase, steps[i].at);
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_TRUE(MobileInput::touching());
    EXPECT_EQ(MobileInput::touchDown(), steps[i].touchDown);
    EXPECT_EQ(MobileInput::moving(), steps[i].moving);
    EXPECT_FALSE(MobileInput::touchUp());
    EXPECT_EQ(MobileInput::touchPoint(), steps[i].at);
    EXPECT_EQ(MobileInput::anchorPoint(), Vector2(100, 100));
  }
}

TEST_F(MobileInputTest, DragHoldsItsDisplacementUntilTheLiftFrameCollapsesIt) {
  Tracker();
  // Sixteen frames in all: the press, four moves, ten holds and the lift. The touch time checked
  // at the end counts all of them.
  input.Drag({100, 100}, {140, 100}, 4, 10);
  engine.RunFrames(5);  // down and four moves
  for (int i = 0; i < 10; ++i) {
    engine.RunFrames(1);
    ASSERT_EQ(MobileInput::displacement(), Vector2(40, 0)) << "hold frame " << i;
    ASSERT_FALSE(MobileInput::touchUp());
  }

  engine.RunFrames(1);
  EXPECT_TRUE(MobileInput::touchUp());
  EXPECT_FALSE(MobileInput::touching());
  EXPECT_EQ(MobileInput::displacement(), Vector2(0, 0));
  // The anchor moves to the finger on the lift, and that is what brings the displacement to zero;
  // the touch point itself stays put.
  EXPECT_EQ(MobileInput::anchorPoint(), Vector2(140, 100));

  engine.RunFrames(2);
  EXPECT_FALSE(MobileInput::touchUp()) << "a one-frame pulse";
  EXPECT_EQ(MobileInput::displacement(), Vector2(0, 0));
  EXPECT_EQ(MobileInput::touchPoint(), Vector2(140, 100)) << "frames without a touch keep the last position";
  EXPECT_NEAR(MobileInput::touchTime(), 16 * kFrame, 1e-5f) << "frames without a touch do not add time";
}

TEST_F(MobileInputTest, TapNeedsATouchTimeBelowTwoTenthsOfASecond) {
  // Touch time counts every frame from the down frame to the up frame, both included.
  struct Case {
    int frames;
    bool tap;
  };
  // At 60 frames a second, 9 frames last 0.15 s and 11 last 0.183 s, both below the limit, while
  // 12 reach 0.2 s and no longer count.
  for (const Case c : {Case{9, true}, Case{11, true}, Case{12, false}}) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames");
    FreshTracker();
    // The second argument is one less than the case's count because the lift takes the final
    // frame.
    input.Tap({300, 300}, c.frames - 1);
    for (int i = 1; i < c.frames; ++i) {
      engine.RunFrames(1);
      ASSERT_FALSE(MobileInput::tap()) << "frame " << i;
    }
    engine.RunFrames(1);
    EXPECT_NEAR(MobileInput::touchTime(), c.frames * kFrame, 1e-5f);
    EXPECT_EQ(MobileInput::tap(), c.tap);
    engine.RunFrames(1);
    EXPECT_FALSE(MobileInput::tap()) << "only on the release frame";
  }
}

TEST_F(MobileInputTest, AQuickTouchIsATapOnlyWhileItTravelsUnderFivePixels) {
  struct Case {
    float travel;
    bool tap;
  };
  // Five frames take about 0.083 s, so time does not decide here, only distance, and exactly 5 px
  // is already too far. The displacement has collapsed by the release frame, so the travel has to
  // be remembered apart from it; otherwise the 40 px drag would pass for a tap.
  for (const Case c : {Case{4, true}, Case{5, false}, Case{40, false}}) {
    SCOPED_TRACE("travel " + std::to_string(c.travel));
    FreshTracker();
    input.Drag({100, 100}, {100 + c.travel, 100}, 3);
    engine.RunFrames(5);
    ASSERT_TRUE(MobileInput::touchUp());
    EXPECT_EQ(MobileInput::tap(), c.tap);
    EXPECT_EQ(MobileInput::displacement(), Vector2(0, 0));
  }
}

TEST_F(MobileInputTest, AQuickLongDragIsReportedAsASwipeOnItsReleaseFrame) {
  Tracker();
  // 150 px in seven frames, about 0.117 s, is long and quick enough for a swipe. It is also quick
  // enough for a tap, which the distance rules out.
  input.Drag({100, 500}, {250, 500}, 5);
  engine.RunFrames(6);
  EXPECT_FALSE(MobileInput::Swipe(Direction::Right)) << "not before the finger lifts";
  engine.RunFrames(1);
  EXPECT_EQ(MobileInput::displacement(), Vector2(0, 0));
  EXPECT_TRUE(MobileInput::Swipe(Direction::Right));
  EXPECT_TRUE(MobileInput::Swipe(Direction::All));
  EXPECT_FALSE(MobileInput::Swipe(Direction::Up));
  EXPECT_FALSE(MobileInput::tap());
  engine.RunFrames(1);
  EXPECT_FALSE(MobileInput::Swipe(Direction::Right));
}

TEST_F(MobileInputTest, ACancelledTouchCollapsesTheAnchorWithoutATouchUp) {
  Tracker();
  Touch(TouchPhase::Began, {100, 100});
  Touch(TouchPhase::Moved, {102, 100});
  // Three frames and 3 px would make a tap if the finger had lifted, so the cancelled phase alone
  // is what prevents it here.
  Touch(TouchPhase::Cancelled, {103, 100});
  EXPECT_FALSE(MobileInput::touching());
  EXPECT_FALSE(MobileInput::touchUp());
  EXPECT_FALSE(MobileInput::tap());
  EXPECT_EQ(MobileInput::anchorPoint(), Vector2(103, 100));
  EXPECT_EQ(MobileInput::displacement(), Vector2(0, 0));
}

TEST_F(MobileInputTest, ASecondFingerChangesNothingWhileTheFirstStaysDown) {
  Tracker();
  Touch(TouchPhase::Began, {100, 100});
  for (TouchPhase second : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}) {
    InputFrame frame;
    // The first finger keeps id 0 and stays listed first, while the second runs through its whole
    // life. If its end were taken for the tracked finger's, the drag would stop and touchUp()
    // would fire.
    frame.touches = {{0, TouchPhase::Stationary, {100, 100}}, {1, second, {800, 900}}};
    Run(frame);
    EXPECT_TRUE(MobileInput::touching());
    EXPECT_FALSE(MobileInput::touchDown() || MobileInput::touchUp() || MobileInput::moving());
    EXPECT_EQ(MobileInput::touchPoint(), Vector2(100, 100));
    EXPECT_EQ(MobileInput::displacement(), Vector2(0, 0));
  }
}

TEST_F(MobileInputTest, MovementDecayIsTheShareOfTheGapClosedEachFrameClampedIntoZeroToOne) {
  // Down at x 100, one move to x 200, then two still frames.
  struct Case {
    float decay;
    float relAfterMove, relAfterHold;
  };
  // With 0.8 the trail covers 80 percent of the remaining gap in each frame: from 100 towards 200
  // it reaches 180, then 196, then 199.2. A share of 1 catches up at once and 0 never leaves the
  // start; 1.5 and -0.5 behave like those two.
  const Case cases[] = {{0.8f, 180, 199.2f}, {1, 200, 200}, {0, 100, 100}, {1.5f, 200, 200}, {-0.5f, 100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE("decay " + std::to_string(c.decay));
    FreshTracker(c.decay);
    Touch(TouchPhase::Began, {100, 100});
    EXPECT_EQ(MobileInput::relativePoint(), Vector2(100, 100)) << "the trail starts where the touch began";
    Touch(TouchPhase::Moved, {200, 100});
    EXPECT_NEAR(MobileInput::relativePoint().x, c.relAfterMove, 1e-3f);
    // The trail keeps closing in while the finger rests, so movement() fades out over still
    // frames, down to 0.8 px in the first case, whereas displacement() would hold.
    Touch(TouchPhase::Stationary, {200, 100});
    Touch(TouchPhase::Stationary, {200, 100});
    EXPECT_NEAR(MobileInput::relativePoint().x, c.relAfterHold, 1e-3f);
    EXPECT_NEAR(MobileInput::movement().x, 200 - c.relAfterHold, 1e-3f);
    Touch(TouchPhase::Ended, {200, 100});
  }
}

TEST_F(MobileInputTest, SwipeNeedsAQuickReleaseOfAtLeastAHundredPixelsWithinThirtyDegrees) {
  const float r = 200;
  // The two angles lie just inside and just outside the 30 degree limit. At a radius of 200 the
  // length is far above the 100 px minimum, so the angle alone decides.
  const float below29 = -29.0f * 3.14159265f / 180;
  const float below31 = -31.0f * 3.14159265f / 180;
  struct Case {
    const char* name;
    bool touchUp;
    float timer;
    Vector2 travel;
    bool right, up, left, down, all;
  };
  // Both bounds are inclusive: exactly 0.5 s and exactly 100 px still count. A 45 degree swipe
  // fits none of the four directions but does satisfy All, which ignores the angle.
  const Case cases[] = {
      {"right at the time bound", true, 0.5f, {100, 0}, true, false, false, false, true},
      {"too slow", true, 0.51f, {100, 0}, false, false, false, false, false},
      {"too short", true, 0.5f, {99, 0}, false, false, false, false, false},
      {"not released", false, 0.1f, {100, 0}, false, false, false, false, false},
      {"45 degrees", true, 0.1f, {100, 100}, false, false, false, false, true},
      {"29 degrees below +x",
       true,
       0.1f,
       {r * std::cos(below29), r * std::sin(below29)},
       true,
       false,
       false,
       false,
       true},
      {"31 degrees below +x",
       true,
       0.1f,
       {r * std::cos(below31), r * std::sin(below31)},
       false,
       false,
       false,
       false,
       true},
      {"up", true, 0.1f, {0, 150}, false, true, false, false, true},
      {"left", true, 0.1f, {-120, 10}, false, false, true, false, true},
      {"down", true, 0.1f, {-10, -120}, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MobileInput::State state;
    state.touchUp = c.touchUp;
    state.timer = c.timer;
    state.releaseDisplacement = c.travel;
    // Setting the state directly gives exact times and distances, which sums of whole frames could
    // not hit. Swipe() depends on the release flag, the timer and the travel stored at release, so
    // no tracker is needed.
    MobileInput::SetStateForTesting(state);
    EXPECT_EQ(MobileInput::Swipe(Direction::Right), c.right);
    EXPECT_EQ(MobileInput::Swipe(Direction::Up), c.up);
    EXPECT_EQ(MobileInput::Swipe(Direction::Left), c.left);
    EXPECT_EQ(MobileInput::Swipe(Direction::Down), c.down);
    EXPECT_EQ(MobileInput::Swipe(Direction::All), c.all);
  }
}

TEST_F(MobileInputTest, AResizeMidDragScalesThePointsSoTheDragKeepsItsShareOfTheScreen) {
  Tracker();
  // Gives the tracker a frame at the first screen size before the drag begins.
  engine.RunFrames(1);
  Touch(TouchPhase::Began, {400, 1000});
  Touch(TouchPhase::Moved, {600, 1200});
  ASSERT_EQ(MobileInput::displacement(), Vector2(200, 200));
  input.SetScreenSize({500, 1000});  // the window halved; the finger has not moved
  // The same spot on the halved screen is now (300, 600). The anchor has to shrink from (400,
  // 1000) to (200, 500) as well; left alone, it would turn the drag into (-100, -400). The stored
  // touch point scales too, so the resize does not look like a move.
  Touch(TouchPhase::Stationary, {300, 600});
  EXPECT_EQ(MobileInput::screenSize(), Vector2(500, 1000));
  EXPECT_EQ(MobileInput::anchorPoint(), Vector2(200, 500));
  EXPECT_EQ(MobileInput::displacement(), Vector2(100, 100));
  EXPECT_FALSE(MobileInput::moving());
}

TEST_F(MobileInputTest, PointerDrivesTheStateWhenNoTouchArrives) {
  Tracker();
  Run(PointerFrame({100, 100}, true, true));
  EXPECT_TRUE(MobileInput::touchDown());
  EXPECT_TRUE(MobileInput::touching());
  EXPECT_FALSE(MobileInput::moving());
  EXPECT_EQ(MobileInput::anchorPoint(), Vector2(100, 100));
  EXPECT_EQ(MobileInput::relativePoint(), Vector2(100, 100));
  EXPECT_FLOAT_EQ(MobileInput::touchTime(), kFrame);

  Run(PointerFrame({100.2f, 100}, true));
  EXPECT_FALSE(MobileInput::touchDown());
  EXPECT_FALSE(MobileInput::moving()) << "within about a third of a pixel of the press point";

  Run(PointerFrame({130, 100}, true));
  EXPECT_TRUE(MobileInput::moving());
  EXPECT_EQ(MobileInput::displacement(), Vector2(30, 0));

  // Unlike a touch, a held pointer has no phase, so moving is judged by the distance from the
  // press point and remains true while the pointer rests 30 px away.
  Run(PointerFrame({130, 100}, true));
  EXPECT_TRUE(MobileInput::moving()) << "moving means away from the press point";
  EXPECT_FLOAT_EQ(MobileInput::touchTime(), 4 * kFrame);

  // The release adds no time for a pointer, whereas for a touch the lift frame is counted. At four
  // frames the click is short enough for a tap, so the 30 px travel is what rules it out.
  Run(PointerFrame({130, 100}, false, false, true));
  EXPECT_TRUE(MobileInput::touchUp());
  EXPECT_FALSE(MobileInput::touching() || MobileInput::moving());
  EXPECT_EQ(MobileInput::displacement(), Vector2(0, 0));
  EXPECT_EQ(MobileInput::anchorPoint(), Vector2(130, 100));
  EXPECT_FLOAT_EQ(MobileInput::touchTime(), 4 * kFrame) << "the release frame adds no time";
  EXPECT_FALSE(MobileInput::tap()) << "a 30 px drag";

  Run(PointerFrame({130, 100}, false));
  EXPECT_FALSE(MobileInput::touchUp());
}

TEST_F(MobileInputTest, AQuickPointerClickIsATap) {
  Tracker();
  Run(PointerFrame({100, 100}, true, true));
  // A drift of 1 px stays below the 5 px tap limit.
  Run(PointerFrame({101, 100}, true));
  Run(PointerFrame({101, 100}, false, false, true));
  EXPECT_TRUE(MobileInput::tap());
}

TEST_F(MobileInputTest, AContactWhoseEndNeverArrivesDoesNotStayDragged) {
  struct Case {
    const char* name;
    InputFrame down, dragged;
  };
  InputFrame touchDown, touchDragged;
  touchDown.touches = {{0, TouchPhase::Began, {100, 100}}};
  touchDragged.touches = {{0, TouchPhase::Moved, {140, 100}}};
  // The last case changes device halfway: the pointer frame is held but not pressed, so the drag
  // still measures 40 px from the anchor set by the touch.
  const Case cases[] = {
      {"touch", touchDown, touchDragged},
      {"pointer", PointerFrame({100, 100}, true, true), PointerFrame({140, 100}, true)},
      {"touch then pointer", touchDown, PointerFrame({140, 100}, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshTracker();
    Run(c.down);
    Run(c.dragged);
    ASSERT_EQ(MobileInput::displacement(), Vector2(40, 0));
    // Neither a touch nor a held pointer is reported, and no end event either. The tracker has to
    // let go by itself, without a touchUp(), or a reader would keep steering by the old 40 px.
    Run(InputFrame{});
    EXPECT_FALSE(MobileInput::touching());
    EXPECT_FALSE(MobileInput::touchUp());
    EXPECT_EQ(MobileInput::displacement(), Vector2(0, 0));
  }
}

}  // namespace
