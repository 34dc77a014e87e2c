/*
 * Checks a flag that switches itself off after a set time. The flag has no clock of its own: each
 * OnUpdate takes off the current frame duration, which the fixture sets by hand.
 */
#include "foundation/timed_bool.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "engine/core/time.h"

namespace Utility::Scheduling {
namespace {

static_assert(!std::is_convertible_v<TimedBool, bool>, "reads as a condition, not as a number");

// The clock is shared by the whole process, so the fixture saves the frame duration and puts it
// back for later tests.
class TimedBoolTest : public testing::Test {
 protected:
  TimedBoolTest() : saved_(Platform::Time::MutableClock().frameDuration) { SetFrame(1); }
  ~TimedBoolTest() override { Platform::Time::MutableClock().frameDuration = saved_; }
  static void SetFrame(float seconds) { Platform::Time::MutableClock().frameDuration = seconds; }

 private:
  float saved_;
};

TEST_F(TimedBoolTest, SwitchesOffOnceItsTimeHasPassed) {
  TimedBool flag(2, true);
  EXPECT_TRUE(flag.value());
  // With frames of 1 s the 2 s run down to 1 and then 0, and reaching 0 already switches the flag
  // off.
  flag.OnUpdate();
  EXPECT_TRUE(flag.value());
  flag.OnUpdate();
  EXPECT_FALSE(flag.value());
  flag.OnUpdate();
  EXPECT_FALSE(flag.value());
}

TEST_F(TimedBoolTest, StaysOffUntilSwitchedOn) {
  TimedBool flag(2, false);
  for (int i = 0; i < 3; ++i) {
    flag.OnUpdate();
    EXPECT_FALSE(flag.value());
  }
  flag.Set(true);
  EXPECT_TRUE(flag.value());
  flag.OnUpdate();
  EXPECT_TRUE(flag.value());
  flag.OnUpdate();
  EXPECT_FALSE(flag.value());
}

TEST_F(TimedBoolTest, SwitchingOnAgainRestartsTheFullTime) {
  SetFrame(0.5f);
  TimedBool flag(2, true);
  flag.OnUpdate();
  flag.OnUpdate();
  flag.OnUpdate();  // 0.5 s left
  // Assignment acts like Set(true) and restores the full 2 s, or four updates. Without the restart
  // the next update would switch the flag off.
  flag = true;
  for (int i = 0; i < 3; ++i) {
    flag.OnUpdate();
    EXPECT_TRUE(flag.value()) << i;
  }
  flag.OnUpdate();
  EXPECT_FALSE(flag.value());
}

TEST_F(TimedBoolTest, SwitchingOffIsImmediate) {
  TimedBool flag(5, true);
  flag.Set(false);
  EXPECT_FALSE(flag.value());
  flag.OnUpdate();
  EXPECT_FALSE(flag.value());
}

TEST_F(TimedBoolTest, ZeroTimerHoldsUntilTheNextUpdate) {
  SetFrame(0.016f);
  TimedBool flag(0, false);
  flag.Set(true);
  // A zero time still gives one visible "on" period, which ends with the first update.
  EXPECT_TRUE(flag.value());
  flag.OnUpdate();
  EXPECT_FALSE(flag.value());
}

TEST_F(TimedBoolTest, StandsInForACondition) {
  TimedBool flag(1, false);
  EXPECT_FALSE(flag);
  flag = true;
  EXPECT_TRUE(flag);
  if (!flag) ADD_FAILURE() << "reads false while on";
}

}  // namespace
}  // namespace Utility::Scheduling
