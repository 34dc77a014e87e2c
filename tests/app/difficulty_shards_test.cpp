// Shards of the difficulty table, played apart and merged, give the table one run prints.
#include "app/difficulty_shards.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/difficulty_table.h"
#include "app/registration.h"
#include "engine/core/content.h"

namespace {

namespace fs = std::filesystem;

class DifficultyShardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGame();
    // The process id keeps test processes running at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("shards-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path file = folder_ / name;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a merge reads it.
    std::ofstream(file) << text;
    return file;
  }

  // The shard a --difficulty run with --format shard prints.
  std::string Shard(const std::shared_ptr<const Platform::Content>& content, const std::vector<int>& levels,
                    SeedRange seeds, std::uint64_t hash = 0x1234) {
    // Builds the text as a shard file has it: the header, then one line per row, each stamped with
    // the same seeds and hash. The fixed default hash lets shards from separate calls count as the
    // same content.
    std::string text = ShardHeader();
    StreamDifficulty(content, levels, seeds, 2, [&](const DifficultyRow& row) { text += ShardLine(row, seeds, hash); });
    return text;
  }

  fs::path folder_;
};

TEST_F(DifficultyShardsTest, ShardsOfSeedsAndLevelsMergeToTheUnshardedTableBitForBit) {
  const auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  std::vector<DifficultyRow> whole;
  StreamDifficulty(content, {1, 3}, SeedRange{1, 5}, 3, [&](const DifficultyRow& row) { whole.push_back(row); });
  // Level 3 in three uneven seed ranges, level 1 whole, the files in no particular order.
  const std::vector<fs::path> files = {
      Write("c", Shard(content, {3}, {5, 5})), Write("a", Shard(content, {1, 3}, {1, 1})),
      Write("b", Shard(content, {3}, {2, 4})), Write("d", Shard(content, {1}, {2, 5}))};
  // Level 1 joins seeds 1 and 2-5, level 3 joins 1, 2-4 and 5, so both cover the 1-5 of the whole
  // run without gap or overlap.
  const std::vector<DifficultyRow> merged = MergeShards(files);
  for (bool csv : {false, true}) EXPECT_EQ(FormatDifficulty(merged, csv), FormatDifficulty(whole, csv));
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[1].played, whole[1].played) << "every win time is kept, not only the median";
}

TEST_F(DifficultyShardsTest, AShardSetThatCannotBeMergedIsRefusedNamingTheFileAndLine) {
  const std::string header = ShardHeader();
  // Of the 15 fields, the ninth to twelfth say seeds 1-2, 2 seeds, 2 wins; 27.45:2 is one win time
  // counted twice, and the content hash comes last.
  const std::string one = "1,1,1,3.2,0,1,1,1,1,2,2,2,0,27.45:2,0000000000001234\n";
  const std::string good = Write("good", header + one).string();
  struct Case {
    std::vector<std::string> texts;  // the files after the good one
    std::string reason;              // what the message says after the last file's name
  };
  const Case cases[] = {
      {{header + one}, "line 2: level 1's seeds 1-2 overlap seeds 1-2 of " + good + " line 2"},
      {{header + "1,1,1,3.2,0,1,1,1,2,3,2,2,0,27.45:2,00000000000abcde\n"},
       "line 2: made from other content than " + good + " (content hash 00000000000abcde, not 0000000000001234)"},
      {{header + "1,2,2,3.2,0,1,1,1,3,3,1,1,0,27.45:1,0000000000001234\n"},
       "line 2: level 1's kitchen differs from " + good + " line 2"},
      {{header + "\n5,1,1,3.2,0,1,1,1,3,4,2,1,0,27.45:2,0000000000001234\n"},
       "line 3: 1 wins of 2 seeds with 2 win times"},
      {{header + "5,1,1,3.2,0,1,1,1,4,3,0,0,0,,0000000000001234\n"}, "line 2: seeds 4-3 do not make 0 seeds"},
      {{header + "5,1,1,3.2,0,1,1,1,3,3,1,1,0,27.45,0000000000001234\n"},
       "line 2: win time \"27.45\" is not SECONDS:COUNT, once per time"},
      {{header + "5,1,1,nan,0,1,1,1,3,3,1,0,0,,0000000000001234\n"},
       "line 2: oven_interval_s \"nan\" is not a finite number"},
      {{header + "5,1,1\n"}, "line 2: 3 fields instead of 15"},
      {{"level,stations\n"}, "line 1: not a difficulty shard (it does not start with the shard header)"},
      {{""}, "cannot be read, or is empty"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::vector<fs::path> files = {good};
    fs::path last;
    // The counter runs on across the cases, so no file is overwritten, and last ends as the file
    // the message must name.
    for (const std::string& text : c.texts) files.push_back(last = Write("bad" + std::to_string(n++), text));
    try {
      MergeShards(files);
      // Reached only when the merge threw nothing; it records a failure and the loop goes on to
      // the next case.
      ADD_FAILURE() << "merged " << c.reason;
    } catch (const ShardError& e) {
      EXPECT_EQ(e.what(), last.string() + ": " + c.reason);
    }
  }
  // A folder and an absent path must get the same refusal.
  for (const fs::path& odd : {folder_, folder_ / "missing"}) {
    try {
      MergeShards({odd});
      ADD_FAILURE() << odd;
    } catch (const ShardError& e) {
      EXPECT_EQ(e.what(), odd.string() + ": not a shard file (missing, or not a regular file)");
    }
  }
}

}  // namespace
