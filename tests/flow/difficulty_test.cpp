/*
 * Pins the values the difficulty curve gives for a level: sample rows, the levels where
 * whole-number values step, general bounds, and the last level whose oven interval is still
 * positive. The curve takes the level as a float, so integer levels are cast before the call. No
 * engine is involved; each test calls the curve directly.
 */
#include "flow/difficulty_curve.h"

#include <gtest/gtest.h>

namespace {

TEST(DifficultyTest, CurveMatchesTheDesignTable) {
  struct Row {
    int level, capacity, target;
    float timer, matchProb;
  };
  const Row rows[] = {
      {1, 1, 1, 3.2f, 0},
      {2, 2, 1, 3.0495f, 0},
      {3, 2, 5, 2.9614f, 0},
      {4, 2, 5, 2.8990f, 0.0462f},
      {7, 2, 10, 2.7775f, 0.2618f},
      {8, 3, 10, 2.7485f, 0.3014f},
      {10, 3, 10, 2.7f, 0.3598f},
      {16, 3, 15, 2.5979f, 0.4582f},
      {27, 4, 15, 2.4843f, 0.5393f},
      {40, 4, 20, 2.3990f, 0.5866f},
      {100, 5, 25, 2.2f, 0.6674f},
      {1000, 6, 35, 1.7f, 0.7778f},
  };
  for (const Row& r : rows) {
    const auto v = DifficultyCurve::For(static_cast<float>(r.level));
    EXPECT_EQ(v.ovenCapacity, r.capacity) << "level " << r.level;
    EXPECT_EQ(v.slotCount, r.capacity) << "level " << r.level;
    EXPECT_EQ(v.targetPizza, r.target) << "level " << r.level;
    // Expected timers are rounded to four decimals, hence a tolerance of half a unit in the last
    // place. They follow 3.2 - 0.5 * log10(level): level 1000 gives 3.2 - 1.5 = 1.7.
    EXPECT_NEAR(v.ovenTimer, r.timer, 5e-5) << "level " << r.level;
    EXPECT_NEAR(v.matchProb, r.matchProb, 5e-5) << "level " << r.level;
  }
  // log(100) is exactly 2, so level 100 is exact.
  EXPECT_EQ(DifficultyCurve::For(100).ovenTimer, 2.2f);
}

TEST(DifficultyTest, StepsHappenAtTheDesignedLevels) {
  struct Step {
    int level, capacity, target;
  };
  // The first level of each new value, and the one before it.
  const Step steps[] = {{97, 4, 20},  {98, 5, 20},  {99, 5, 20},  {363, 5, 30}, {364, 6, 30},
                        {251, 5, 25}, {252, 5, 30}, {630, 6, 30}, {631, 6, 35}};
  for (const Step& s : steps) {
    const auto v = DifficultyCurve::For(static_cast<float>(s.level));
    EXPECT_EQ(v.ovenCapacity, s.capacity) << "level " << s.level;
    EXPECT_EQ(v.targetPizza, s.target) << "level " << s.level;
  }
}

TEST(DifficultyTest, BoundsHoldOverAWideRangeOfLevels) {
  // Below 100 the step is one, because integer level * 11 / 10 would stick at small values (9 * 11
  // / 10 = 9) and never end. From 100 it grows by about a tenth: 110, 121, 133.
  for (int level = 1; level <= 100000; level = level < 100 ? level + 1 : level * 11 / 10) {
    const auto v = DifficultyCurve::For(static_cast<float>(level));
    ASSERT_GE(v.matchProb, 0) << level;
    ASSERT_LE(v.matchProb, 1) << level;
    ASSERT_GE(v.targetPizza, 1) << level;
    ASSERT_LE(v.targetPizza, 100) << level;
  }
}

TEST(DifficultyTest, TheHighestPlayableLevelIsTheLastWithAPositiveOvenInterval) {
  const int highest = DifficultyCurve::MaxPlayableLevel();
  EXPECT_EQ(highest, 2511885);
  EXPECT_GT(DifficultyCurve::For(static_cast<float>(highest)).ovenTimer, 0);
  // 2511886 is below 2^24, so a float holds it exactly and the + 1 really reaches the next level.
  EXPECT_LE(DifficultyCurve::For(static_cast<float>(highest) + 1).ovenTimer, 0);
}

}  // namespace
