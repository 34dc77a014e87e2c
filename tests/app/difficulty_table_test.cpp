// The difficulty table reads each level as the game builds it.
#include "app/difficulty_table.h"

#include <gtest/gtest.h>

#include "app/registration.h"
#include "engine/core/content.h"

namespace {

// RegisterGame runs before the folder is loaded. Both tests call this helper, so a run of the
// whole binary registers the game more than once in one process.
std::shared_ptr<const Platform::Content> Kitchen() {
  RegisterGame();
  return Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
}

TEST(DifficultyTableTest, EachLevelShowsWhatItsKitchenIsBuiltWith) {
  struct Expected {
    int level, places;
    float ovenInterval, matchProb;
    int target;
  };
  // One `places` number stands for the stations, the counter length and the rack capacity, which
  // the checks below expect to be equal. The levels are picked so that it takes each value from 1
  // to 6. Decimals are rounded to four places, hence the 5e-5 tolerance: level 100 has 0.66738534
  // against 0.6674 here.
  const Expected table[] = {{1, 1, 3.2f, 0, 1},           {2, 2, 3.0495f, 0, 1},         {3, 2, 2.9614f, 0, 5},
                            {8, 3, 2.7485f, 0.3014f, 10}, {27, 4, 2.4843f, 0.5393f, 15}, {100, 5, 2.2f, 0.6674f, 25},
                            {1000, 6, 1.7f, 0.7778f, 35}};
  std::vector<int> levels;
  for (const Expected& e : table) levels.push_back(e.level);
  const auto rows = MeasureDifficulty(Kitchen(), levels);
  // Fatal, because the loop uses the index of a row to read `table` as well.
  ASSERT_EQ(rows.size(), levels.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(table[i].level);
    EXPECT_EQ(rows[i].level, table[i].level);
    EXPECT_EQ(rows[i].stations, table[i].places);
    EXPECT_EQ(rows[i].counterLength, table[i].places);
    EXPECT_EQ(rows[i].rackCapacity, table[i].places);
    EXPECT_NEAR(rows[i].ovenInterval, table[i].ovenInterval, 5e-5);
    EXPECT_NEAR(rows[i].matchProb, table[i].matchProb, 5e-5);
    EXPECT_EQ(rows[i].target, table[i].target);
    EXPECT_EQ(rows[i].customers, table[i].target) << "one customer per pizza to deliver";
  }
}

TEST(DifficultyTableTest, CsvHasAHeaderAndOneLinePerLevelWithTheBotsRecordWhenAskedFor) {
  const auto content = Kitchen();
  auto rows = MeasureDifficulty(content, {1, 100});
  EXPECT_EQ(FormatDifficulty(rows, true),
            "level,stations,counter_length,oven_interval_s,match_prob,target,rack_capacity,customers\n"
            "1,1,1,3.2,0,1,1,1\n"
            "100,5,5,2.2,0.66738534,25,5,25\n");
  std::vector<DifficultyRow> played;
  StreamDifficulty(content, {1}, SeedRange{1, 2}, 2, [&](const DifficultyRow& row) { played.push_back(row); });
  ASSERT_EQ(played.size(), 1u);
  ASSERT_TRUE(played[0].played);
  EXPECT_EQ(played[0].played->seeds, 2u);
  EXPECT_EQ(played[0].played->wins, 2u);
  EXPECT_GT(played[0].played->MedianWinSeconds(), 10);
  const std::string csv = FormatDifficulty(played, true);
  EXPECT_NE(csv.find(",seeds,win_rate,median_win_s,lowest_money\n1,1,1,3.2,0,1,1,1,2,1,"), std::string::npos) << csv;
}

TEST(DifficultyTableTest, RowsComeInTheListsOrderEachAsItsLevelIsDoneAndARepeatIsPlayedOnce) {
  const auto content = Kitchen();
  std::vector<int> emitted;
  std::vector<std::uint64_t> seeds;
  StreamDifficulty(content, {3, 1, 3, 2, 1}, SeedRange{5, 6}, 2, [&](const DifficultyRow& row) {
    emitted.push_back(row.level);
    seeds.push_back(row.played->seeds);
  });
  EXPECT_EQ(emitted, (std::vector<int>{3, 1, 3, 2, 1}));
  EXPECT_EQ(seeds, (std::vector<std::uint64_t>(5, 2)));
}

}  // namespace
