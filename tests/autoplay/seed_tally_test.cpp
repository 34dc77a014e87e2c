// The bot's per-level record: tallies of disjoint seed sets add up to the tally of their union, and trials
// stream through the workers without being held all at once.
#include "autoplay/seed_tally.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/registration.h"
#include "autoplay/level_trial.h"
#include "engine/core/content.h"

namespace {

LevelResult Result(bool won, double seconds, float lowestMoney = 0) {
  LevelResult r;
  r.finished = won;
  r.seconds = seconds;
  r.lowestMoney = lowestMoney;
  return r;
}

TEST(SeedTallyTest, SplitTalliesMergeToTheWholeOneAndItsMedianIsTheSortedOnes) {
  // Win times with repeats, losses in between, an odd and an even number of wins.
  const std::vector<std::vector<LevelResult>> sets = {
      {Result(true, 30.5), Result(false, 99, -8), Result(true, 12.25), Result(true, 30.5), Result(true, 40)},
      {Result(true, 7), Result(true, 7), Result(false, 5, -21), Result(true, 100.75)},
      {Result(false, 1), Result(false, 2, -3)},
      {Result(true, 1.0 / 3)},
  };
  for (size_t cut = 0; cut <= 2; ++cut) {
    std::vector<LevelResult> all;
    for (const auto& set : sets) all.insert(all.end(), set.begin(), set.end());
    all.resize(all.size() - cut);  // drop a few to go through odd and even win counts
    SeedTally whole;
    for (const LevelResult& r : all) whole.Add(r);
    // The same results in two parts, added up the other way round.
    SeedTally first, second;
    for (size_t i = 0; i < all.size(); ++i) (i % 3 == 0 ? first : second).Add(all[i]);
    second.Merge(first);
    SCOPED_TRACE(cut);
    EXPECT_EQ(second, whole);
    const LevelRecord sorted = Summarize(all);
    EXPECT_EQ(whole.seeds, all.size());
    EXPECT_EQ(whole.wins, static_cast<std::uint64_t>(sorted.wins));
    EXPECT_EQ(whole.MedianWinSeconds(), sorted.medianWinSeconds);
    EXPECT_EQ(whole.lowestMoney, sorted.lowestMoney);
  }
  EXPECT_EQ(SeedTally{}.MedianWinSeconds(), 0);
}

TEST(SeedTallyTest, TrialsStreamInOrderWithoutBeingHeldAllAtOnce) {
  RegisterGame();
  const auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  // Far more trials than memory could hold results for: the run is stopped by the caller after a few.
  const std::uint64_t count = std::uint64_t{1} << 40;
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    std::vector<std::uint64_t> order;
    try {
      StreamLevelTrials(
          content, count,
          [](std::uint64_t i) {
            return LevelTrial{1, static_cast<unsigned>(i + 1)};
          },
          jobs,
          [&](std::uint64_t i, const LevelResult& result) {
            EXPECT_TRUE(result.finished);
            EXPECT_EQ(result.level, 1);
            order.push_back(i);
            if (order.size() == 5) throw std::runtime_error("enough");
          });
      ADD_FAILURE() << "the stream ended by itself";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "enough");
    }
    EXPECT_EQ(order, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  }
}

}  // namespace
