// The odds the autoplayer plays by, on kitchens small enough to work out by hand.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <utility>

#include "autoplay/float_memo.h"
#include "autoplay/oven_odds.h"
#include "autoplay/rack_odds.h"
#include "autoplay/run_lengths.h"
#include "pizza/pizza.h"

namespace {

// The share of draws below the first at which the oven's run grows to `length` slices.
double ShareBelow(int length) {
  double low = 0, high = 1;
  for (int i = 0; i < 60; ++i) {
    const double mid = (low + high) / 2;
    (Pizza::RunLength(static_cast<float>(mid)) >= length ? high : low) = mid;
  }
  return high;
}

// A station missing only place 0, where the oven (avoiding every place the station holds) starts every pizza: a
// single slice completes it, a run of two or three collides at place 1 and is lost.
constexpr unsigned kAllButFirst = 0xFE;

// The bot's budget arithmetic, against values worked out by hand: the bin charges 2 a slice and the level is
// lost at -20 or below.
TEST(BudgetTest, SlicesThatMayBeLostBeforeTheMoneyFallsToTheFailingLine) {
  const std::pair<float, int> cases[] = {
      {0, 9},      // 9 slices leave -18; the 10th reaches -20
      {1, 10},     // -19
      {0.5f, 10},  // -19.5
      {20, 19},    // -18
      {-17, 1},    // -19
      {-18, 0},    // one more slice reaches -20 exactly
      {-19, 0},    // -21
      {-20, -1},   // already failing
      {100, 59},   // -18
  };
  for (const auto& [money, slices] : cases) EXPECT_EQ(SlicesToLose(money), slices) << "money " << money;
}

TEST(BudgetTest, RunsStopAtPlaceSevenAndTheirLengthsHaveTheOvensChances) {
  struct Case {
    unsigned start, length, mask;
  };
  const Case runs[] = {{0, 1, 0x01}, {0, 3, 0x07}, {2, 2, 0x0C}, {5, 3, 0xE0}, {6, 3, 0xC0}, {7, 2, 0x80}};
  for (const Case& c : runs) EXPECT_EQ(RunMask(c.start, c.length), c.mask) << c.start << " + " << c.length;
  // 8 starts times 3 lengths, less the runs cut to the same places at 6 (one) and at 7 (two).
  EXPECT_EQ(BakedMasks().size(), 21u);

  // A run has 2 slices from the draw where 10 (v - 0.3)^4 reaches 0.5, 3 from where it reaches 1.5:
  // v = 0.3 + 0.05^(1/4) = 0.772871 and v = 0.3 + 0.15^(1/4) = 0.922330.
  const auto multi = RunLengthChances(true);
  EXPECT_NEAR(multi[0], 0.772871, 1e-5);
  EXPECT_NEAR(multi[1], 0.922330 - 0.772871, 1e-5);
  EXPECT_NEAR(multi[2], 1 - 0.922330, 1e-5);
  EXPECT_EQ(RunLengthChances(false), (std::array<float, 3>{1, 0, 0}));

  // Start places weighted 1 at place 0 and at place 7 only: half the bakes start at each, and every run from
  // place 7 is the single slice there.
  std::map<unsigned, double> chances;
  ForEachBake(std::array<float, 8>{1, 0, 0, 0, 0, 0, 0, 1}, {0.5f, 0.3f, 0.2f},
              [&](unsigned mask, double chance) { chances[mask] += chance; });
  const std::map<unsigned, double> expected{{0x01, 0.25}, {0x03, 0.15}, {0x07, 0.10}, {0x80, 0.5}};
  ASSERT_EQ(chances.size(), expected.size());
  for (const auto& [mask, chance] : expected) EXPECT_NEAR(chances[mask], chance, 1e-7) << "mask " << mask;
  // Weights that add up to nothing leave all 8 places alike.
  chances.clear();
  ForEachBake(std::array<float, 8>{}, {1, 0, 0}, [&](unsigned mask, double chance) { chances[mask] += chance; });
  ASSERT_EQ(chances.size(), 8u);
  for (const auto& [mask, chance] : chances) EXPECT_NEAR(chance, 0.125, 1e-9) << "mask " << mask;
}

TEST(OvenOddsTest, ASingleHoleCostsTheLongerRunsLostBeforeASingleSliceComes) {
  OvenOdds odds(/*matchProb=*/0, /*multi=*/true);
  const double single = ShareBelow(2), pair = ShareBelow(3) - single, three = 1 - ShareBelow(3);
  // Bakes repeat until a single comes: each bake before it loses two or three slices.
  EXPECT_NEAR(odds.Lost({{kAllButFirst, true}}, {}), (2 * pair + 3 * three) / single, 1e-4);
  // With no slice to spare, the first longer run fails the level.
  EXPECT_NEAR(odds.Cost({{kAllButFirst, true}}, {}, 0),
              pair * (OvenOdds::kSlicesPerFailure + 2) + three * (OvenOdds::kSlicesPerFailure + 3), 1e-2);
  // A full station that delivers costs nothing; one nobody waits at never ends the game.
  EXPECT_EQ(odds.Lost({{0xFF, true}}, {}), 0);
  EXPECT_EQ(odds.Cost({{0xFF, true}}, {}, 0), 0);
  // On the first level every pizza has one slice, so a hole is filled by the first bake.
  OvenOdds first(0, /*multi=*/false);
  EXPECT_EQ(first.Lost({{kAllButFirst, true}}, {}), 0);
}

TEST(OvenOddsTest, ASecondStationTakesWhatTheFirstCannotAndAHeldOneOnlySteersTheOven) {
  // Where stations do not steer the oven at all, parking on a second station is free, so less is lost.
  OvenOdds even(/*matchProb=*/1, true);
  EXPECT_LT(even.Lost({{kAllButFirst, true}, {0, false}}, {}), even.Lost({{kAllButFirst, true}}, {}) - 1);
  // Where they steer it away completely, a station held elsewhere that also fills place 0 leaves no place
  // weighted (so every place is equally likely), which is worse than the oven aiming at the hole.
  OvenOdds steered(0, true);
  EXPECT_GT(steered.Lost({{kAllButFirst, true}}, {0x01}), steered.Lost({{kAllButFirst, true}}, {}));
}

TEST(RackOddsTest, MoreMoneyNeverCostsMoreAndAWaitingPlaceNeverHurts) {
  const bool bothDeliver[] = {true, true};
  RackOdds odds(/*matchProb=*/0.26f, /*multi=*/true, bothDeliver);
  EXPECT_EQ(odds.After(0xFF, 0x0F, 0, 0), 0) << "a full station that delivers";
  EXPECT_EQ(odds.After(0x0F, 0xF0, 0, -1), RackOdds::kSlicesPerFailure) << "the money has run out";
  const unsigned first = 0x7E, second = 0x0F;  // holes {0, 7} and {4, 5, 6, 7}
  double previous = RackOdds::kSlicesPerFailure;
  for (int budget = 0; budget <= RackOdds::kMostBudget; ++budget) {
    const double cost = odds.After(first, second, 0, budget);
    EXPECT_LE(cost, previous + 1e-6) << "budget " << budget;
    previous = cost;
    // A pizza waiting on the rack can still be put or left, so it never makes things worse than binning it.
    const unsigned waiting = 0x80;  // place 7: fits both stations
    EXPECT_LE(odds.After(first, second, waiting, budget), 1 + odds.After(first, second, 0, budget - 1) + 1e-6);
  }
}

TEST(RackOddsTest, AThirdStationIsPlayedOutInAnyOrderAndAnEmptyOneOnlyAddsAPlaceToPut) {
  const bool allDeliver[] = {true, true, true};
  RackOdds three(/*matchProb=*/0.4f, /*multi=*/true, allDeliver);
  const unsigned masks[] = {0x7F, 0xFE, 0xEF}, reordered[] = {0xEF, 0x7F, 0xFE};  // holes {7}, {0}, {4}
  // The values are kept in single precision, so the order worked out second reads the first one's rounded value.
  for (int budget : {0, 2, RackOdds::kMostBudget})
    EXPECT_FLOAT_EQ(three.After(reordered, 0x06, budget), three.After(masks, 0x06, budget)) << "budget " << budget;
  const unsigned oneFull[] = {0x01, 0xFF, 0x10};
  EXPECT_EQ(three.After(oneFull, 0, 0), 0) << "a full station that delivers";

  // An empty station holds no place, so the oven bakes as it would for two; it only takes what they cannot.
  // (Single-slice pizzas keep the empty station's playout small.)
  RackOdds singlesThree(/*matchProb=*/0.4f, /*multi=*/false, allDeliver);
  const bool bothDeliver[] = {true, true};
  RackOdds singlesTwo(/*matchProb=*/0.4f, /*multi=*/false, bothDeliver);
  const unsigned withEmpty[] = {0x3F, 0xFC, 0};  // holes {6, 7}, {0, 1} and all
  for (int budget : {0, 1, 3})
    EXPECT_LE(singlesThree.After(withEmpty, 0x01, budget), singlesTwo.After(0x3F, 0xFC, 0x01, budget) + 1e-6)
        << "budget " << budget;

  // A station whose customer has gone is not a delivery, however full.
  const bool lastGone[] = {true, true, false};
  RackOdds gone(/*matchProb=*/0.4f, /*multi=*/true, lastGone);
  const unsigned fullButGone[] = {0x7F, 0xFE, 0xFF};
  EXPECT_GT(gone.After(fullButGone, 0, 5), 0);
}

TEST(FloatMemoTest, ValuesKeptThroughGrowingAreFoundByTheirKeysAndNoOthers) {
  FloatMemo memo(4);
  for (std::uint64_t key = 1; key <= 5000; ++key) memo.Insert(key * 7919, static_cast<float>(key));
  memo.Insert(7919, -1);  // a key kept again takes the new value
  EXPECT_EQ(memo.Size(), 5000u);
  ASSERT_NE(memo.Find(7919), nullptr);
  EXPECT_EQ(*memo.Find(7919), -1);
  for (std::uint64_t key = 2; key <= 5000; ++key) {
    const float* found = memo.Find(key * 7919);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, static_cast<float>(key));
  }
  EXPECT_EQ(memo.Find(7919 * 5001), nullptr);
  EXPECT_EQ(memo.Find(3), nullptr);
  EXPECT_EQ(memo.Find(7919ull << 32), nullptr) << "keys past 32 bits are told apart";
}

}  // namespace
