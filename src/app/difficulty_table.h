#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "autoplay/seed_tally.h"

namespace Platform {
class Content;
}

// What the game derives for one level number, read from the level as the game builds it.
struct DifficultyRow {
  int level = 0;
  int stations = 0;
  int counterLength = 0;   // counter segments
  float ovenInterval = 0;  // seconds between bakes
  float matchProb = 0;
  int target = 0;  // deliveries to win
  int rackCapacity = 0;
  int customers = 0;  // spawned at the start
  // With autoplay statistics: how the bot did over the seeds tried.
  std::optional<SeedTally> played;
};

// Builds the level's scene from the content, as the game would at that stored level number, and reads what its
// parts set up. Nothing is played and no store file is touched.
DifficultyRow MeasureLevel(const std::shared_ptr<const Platform::Content>& content, int level);
std::vector<DifficultyRow> MeasureDifficulty(const std::shared_ptr<const Platform::Content>& content,
                                             const std::vector<int>& levels);

// Measures each level of the list in its order and, given seeds, adds the autoplayer's record over them
// (played in `jobs` processes); hands each row to `emit` as soon as that level is done. What it holds does not
// grow with the number of seeds.
void StreamDifficulty(const std::shared_ptr<const Platform::Content>& content, const std::vector<int>& levels,
                      std::optional<SeedRange> seeds, int jobs, const std::function<void(const DifficultyRow&)>& emit);

// --difficulty: prints the table the options ask for, row by row; returns the exit status (1 for a content
// error).
int RunDifficultyTable(const Options& options);

// The rows as an aligned table for people, or as CSV with a header line.
std::string FormatDifficultyHeader(bool played, bool csv);
std::string FormatDifficultyRow(const DifficultyRow& row, bool csv);
std::string FormatDifficulty(const std::vector<DifficultyRow>& rows, bool csv);
