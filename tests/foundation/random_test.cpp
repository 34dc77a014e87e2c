/*
 * Checks random choices by replaying the engine's global source. A typical test seeds it, reads
 * the raw draw, seeds it again with the same number and runs the call, so the expected result
 * follows from a known draw. The tests cover coin flips, enum values, uniform picks and weighted
 * picks. They also pin down which calls must leave the source untouched and what a failing
 * weighted pick throws and logs.
 */
#include "foundation/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <list>
#include <numeric>
#include <ranges>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "foundation/collections.h"

namespace {

enum class Topping { Cheese = 3, Basil = -1, Olive = 10 };

}  // namespace

// A specialization has to sit outside the unnamed namespace and ahead of the first use of
// Enum<Topping>, hence the split namespace blocks. The values are unordered and have gaps, so a
// pick that cast an index 0 to 2 to Topping would give none of them.
template <>
struct Utility::Random::EnumValues<Topping> {
  static constexpr std::array values{Topping::Cheese, Topping::Basil, Topping::Olive};
};

namespace {

using Utility::Collections::ListExtensions::Filter;
using Utility::Random::Randomly;
using Utility::Random::RandomExtensions::RandomPick;

// The first draw of a freshly seeded source.
float FirstValueAfterSeed(std::uint32_t seed) {
  Platform::Random::Seed(seed);
  return Platform::Random::Value();
}

// Seeds the source, runs call, and reports whether the source is where a fresh seed leaves it (nothing was drawn).
template <class Call>
bool DrawsNothing(Call call) {
  // This seed must match the one compared against below. A call that draws once leaves the source
  // at its second value, which then differs from the first.
  Platform::Random::Seed(42);
  call();
  return Platform::Random::Value() == FirstValueAfterSeed(42);
}

TEST(RandomlyTest, CoinAndSignFollowTheDrawAgainstOneHalf) {
  std::set<int> signs;
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    const float draw = FirstValueAfterSeed(seed);
    // Every call consumes a draw, so the source is put back before each one to let both see the
    // value held in draw.
    Platform::Random::Seed(seed);
    EXPECT_EQ(Randomly::boolean(), draw < 0.5f);
    Platform::Random::Seed(seed);
    const int sign = Randomly::sign();
    EXPECT_EQ(sign, draw < 0.5f ? -1 : 1);
    signs.insert(sign);
  }
  // Shows that the seeds reached both sides of one half, so the loop did not test only one
  // outcome.
  EXPECT_EQ(signs, (std::set<int>{-1, 1}));
}

TEST(RandomlyTest, MaybeClampsTheProbabilityAndNeedsADrawStrictlyBelowIt) {
  Platform::Random::Seed(7);
  for (int i = 0; i < 500; ++i) {
    EXPECT_FALSE(Randomly::Maybe(0));
    EXPECT_FALSE(Randomly::Maybe(-3));
    EXPECT_TRUE(Randomly::Maybe(2));
  }
  for (std::uint32_t seed = 0; seed < 50; ++seed) {
    const float draw = FirstValueAfterSeed(seed);
    Platform::Random::Seed(seed);
    EXPECT_FALSE(Randomly::Maybe(draw));
    Platform::Random::Seed(seed);
    // nextafter gives the smallest float above the draw. Failing at the draw itself and passing
    // one float higher pins the comparison to a strict "less than".
    EXPECT_TRUE(Randomly::Maybe(std::nextafter(draw, 2.0f)));
  }
}

TEST(RandomlyTest, EnumGivesEveryDeclaredValueAndNothingElse) {
  Platform::Random::Seed(3);
  std::set<Topping> seen;
  for (int i = 0; i < 300; ++i) seen.insert(Randomly::Enum<Topping>());
  EXPECT_EQ(seen, (std::set<Topping>{Topping::Cheese, Topping::Basil, Topping::Olive}));
}

TEST(RandomPickTest, EmptyChoicesGiveTheDefaultWithoutADraw) {
  EXPECT_TRUE(DrawsNothing([] { EXPECT_EQ(RandomPick(std::vector<int>{}), 0); }));
  EXPECT_TRUE(DrawsNothing([] { EXPECT_EQ(RandomPick(std::vector<const char*>{}), nullptr); }));
  EXPECT_TRUE(DrawsNothing([] { EXPECT_EQ(RandomPick(std::list<std::string>{}), ""); }));
  EXPECT_TRUE(DrawsNothing([] {
    // The filter drops both flags, so the range is empty although the vector behind it is not.
    const std::vector<bool> flags{true, true};
    EXPECT_FALSE(RandomPick(Filter(flags, [](bool flag) { return !flag; })));
  }));
}

TEST(RandomPickTest, SequencesPickTheSameElementAsArraysAndReachEveryOne) {
  const std::vector<int> slices{0, 1, 2, 3, 4, 5, 6, 7};
  const std::list<int> listed(slices.begin(), slices.end());
  // Dropping the three -1 entries leaves 0 to 7, the same eight elements as slices. Each value
  // equals its index there, so comparing values compares the chosen positions.
  const std::vector<int> mixed{0, -1, 1, 2, -1, 3, 4, 5, 6, -1, 7};
  std::set<int> seen;
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    Platform::Random::Seed(seed);
    const int fromArray = RandomPick(slices);
    Platform::Random::Seed(seed);
    EXPECT_EQ(RandomPick(listed), fromArray);
    Platform::Random::Seed(seed);
    EXPECT_EQ(RandomPick(Filter(mixed, [](int n) { return n >= 0; })), fromArray);
    seen.insert(fromArray);
  }
  EXPECT_EQ(seen, std::set<int>(slices.begin(), slices.end()));
}

TEST(WeightedPickTest, AZeroWeightIsNeverPicked) {
  const std::array<char, 3> choices{'a', 'b', 'c'};
  Platform::Random::Seed(11);
  std::set<char> seen;
  // The running sums are 1, 1 and 2. The middle element adds nothing, so a draw up to 1 belongs to
  // 'a' and a higher one to 'c'.
  for (int i = 0; i < 2000; ++i) seen.insert(RandomPick(choices, std::vector<float>{1, 0, 1}));
  EXPECT_EQ(seen, (std::set<char>{'a', 'c'}));
}

TEST(WeightedPickTest, ADrawOnABoundaryGoesToTheEarlierElement) {
  // With weights (d, 1 - d) the total is 1, so the draw is the source's first value d: exactly the boundary.
  for (std::uint32_t seed = 0; seed < 100; ++seed) {
    const float draw = FirstValueAfterSeed(seed);
    if (draw < 0.5f) continue;  // from 0.5 up, 1 - d is exact and the total is exactly 1
    // For a first value of 0.75 the weights are 0.75 and 0.25. The running sum after the first
    // weight equals the draw, so 10 wins; a strict comparison would move on to 20.
    const std::vector<float> weights{draw, 1.0f - draw};
    Platform::Random::Seed(seed);
    EXPECT_EQ(RandomPick(std::vector<int>{10, 20}, weights), 10) << seed;
  }
}

TEST(WeightedPickTest, UnmatchedListsFailBeforeAnyDraw) {
  const std::vector<int> eight{0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<float> seven{1, 1, 1, 1, 1, 1, 1};
  // The second case has equal lengths but is refused as well: with weights, an empty list is an
  // error and not a default value.
  const struct {
    std::vector<int> choices;
    std::vector<float> frequencies;
  } cases[] = {{eight, seven}, {{}, {}}, {{1, 2}, {}}, {{}, {1, 2}}};
  for (const auto& c : cases) {
    EXPECT_TRUE(DrawsNothing([&] {
      try {
        RandomPick(c.choices, c.frequencies);
        ADD_FAILURE() << "expected std::invalid_argument";
      } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "unmatched item/frequency pairs.");
      }
    }));
  }
}

TEST(WeightedPickTest, AllZeroWeightsReportTheEmptyWalk) {
  Platform::ScopedLogCapture log;
  // The boundary rule does not rescue this case: a draw of 0 equals the running sum of 0, yet no
  // element is picked.
  EXPECT_THROW(RandomPick(std::vector<int>{1, 2, 3}, std::vector<float>{0, 0, 0}), std::out_of_range);
  ASSERT_EQ(log.sink().Lines().size(), 1u);
  EXPECT_EQ(log.sink().Lines().front().level, Platform::LogLevel::Error);
  EXPECT_EQ(log.sink().Lines().front().message, "RandomPick inconsistency: 0/0 -> 0");
}

TEST(WeightedPickTest, ARunningSumLeftBelowTheDrawStopsAtTheLastWeight) {
  // After the weight 1, each tiny weight is below half a float step and leaves the running sum at 1, while the
  // double-precision total is about 1.012; a draw above 1 is then covered by no element.
  std::vector<float> weights(200001, 5.9e-8f);
  weights.front() = 1.0f;
  const std::vector<int> choices(weights.size(), 5);
  // The 0.0 makes accumulate add in double. A float start value would stick at 1 like the running
  // sum, and no draw could exceed it.
  const auto total = static_cast<float>(std::accumulate(weights.begin(), weights.end(), 0.0));

  std::uint32_t seed = 0;
  float draw = 0;
  // Looks for a seed whose draw lands in the narrow part above 1, about 1.2 percent of the range.
  // Seeding with it again below makes RandomPick meet the same draw.
  for (; seed < 10000; ++seed) {
    Platform::Random::Seed(seed);
    draw = Platform::Random::Range(0.0f, total);
    if (draw > 1.0f) break;
  }
  ASSERT_GT(draw, 1.0f);

  Platform::ScopedLogCapture log;
  Platform::Random::Seed(seed);
  EXPECT_THROW(RandomPick(choices, weights), std::out_of_range);
  // The message holds the draw, the running sum that was reached, and a number one above the
  // 200001 weights.
  EXPECT_EQ(log.sink().Messages(),
            std::vector<std::string>{"RandomPick inconsistency: " + Platform::FormatNumber(draw) + "/1 -> 200002"});
}

}  // namespace
