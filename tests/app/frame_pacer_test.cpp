// Frame durations and waits against a clock the test moves by hand.
#include "app/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FramePacerTest : public ::testing::Test {
 protected:
  // Both callbacks capture the fixture, so the pacer must not outlive it.
  FramePacer Pacer(bool fixedFrames) {
    return FramePacer(
        fixedFrames, [this] { return now; },
        [this](double seconds) {
          waits.push_back(seconds);
          // Waiting has to move the clock, or the next BeginFrame would measure a frame without
          // its wait.
          now += seconds;
        });
  }

  // One frame whose work takes `work` seconds, paced to the rate; returns its duration.
  float Frame(FramePacer& pacer, double work, int rate = 60) {
    // Taken before this frame's work, so the duration covers the previous call's work and wait.
    // That is why the 0.5 s stall below shows up one call later, cut to 0.1.
    const float duration = pacer.BeginFrame();
    now += work;
    pacer.EndFrame(rate);
    return duration;
  }

  double now = 100;
  std::vector<double> waits;
};

TEST_F(FramePacerTest, RealDurationsAreClampedSoAStallNeverMovesTheGameFar) {
  FramePacer pacer = Pacer(false);
  EXPECT_FLOAT_EQ(Frame(pacer, 0.030, 0), 1.0f / 60) << "the first frame has no previous one";
  EXPECT_NEAR(Frame(pacer, 0.5, 0), 0.030, 1e-6);
  EXPECT_FLOAT_EQ(Frame(pacer, 0.010, 0), 0.1f) << "after a half-second stall";
  EXPECT_NEAR(Frame(pacer, 0.010, 0), 0.010, 1e-6);
  EXPECT_TRUE(waits.empty()) << "no target frame rate, no wait";
}

TEST_F(FramePacerTest, FixedFramesLastOneSixtiethWhateverTheClockSays) {
  FramePacer pacer = Pacer(true);
  // Even the 0.5 s frame leaves the next duration at 1/60.
  for (double work : {0.001, 0.5, 0.02}) EXPECT_FLOAT_EQ(Frame(pacer, work, 0), 1.0f / 60);
}

TEST_F(FramePacerTest, AnEarlyFrameWaitsForWhatIsLeftOfOneFrameAtTheAskedRate) {
  struct Case {
    int rate;
    double work, wait;
  };
  const Case cases[] = {{60, 0.004, 1.0 / 60 - 0.004}, {30, 0.004, 1.0 / 30 - 0.004}, {120, 0.001, 1.0 / 120 - 0.001}};
  for (const Case& c : cases) {
    waits.clear();
    FramePacer pacer = Pacer(false);
    Frame(pacer, c.work, c.rate);
    Frame(pacer, c.work, c.rate);
    ASSERT_EQ(waits.size(), 2u) << c.rate << " frames a second";
    for (double wait : waits) EXPECT_NEAR(wait, c.wait, 1e-9) << c.rate << " frames a second";
  }
}

TEST_F(FramePacerTest, EarlyFramesWaitForTheTargetRateLateOnesCatchUpAndAStallStartsAfresh) {
  FramePacer pacer = Pacer(false);
  Frame(pacer, 0.004);
  ASSERT_EQ(waits.size(), 1u);
  // 16.67 ms less 4 ms of work leaves a wait of 12.67 ms.
  EXPECT_NEAR(waits[0], 1.0 / 60 - 0.004, 1e-9);
  EXPECT_NEAR(Frame(pacer, 0.020), 1.0 / 60, 1e-6) << "measured with the wait";
  EXPECT_EQ(waits.size(), 1u) << "a late frame does not wait";
  Frame(pacer, 0.004);
  ASSERT_EQ(waits.size(), 2u);
  // Three frames are due at 50 ms. The clock has moved 16.67 + 20 + 4 = 40.67 ms, which leaves
  // 9.33.
  EXPECT_NEAR(waits[1], 2.0 / 60 - 0.024, 1e-9) << "the next one waits less, keeping the average";

  Frame(pacer, 1.0);  // a stall
  Frame(pacer, 0.004);
  ASSERT_EQ(waits.size(), 3u);
  // The stall drops the old schedule, so this is a full 12.67 ms wait again.
  EXPECT_NEAR(waits[2], 1.0 / 60 - 0.004, 1e-9) << "no run of unpaced frames to catch up after a stall";
}

}  // namespace
