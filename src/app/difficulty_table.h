#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/difficulty_row.h"
#include "app/options.h"

namespace Platform {
class Content;
}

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
