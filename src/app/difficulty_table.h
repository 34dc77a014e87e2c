#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  struct Played {
    int seeds = 0;
    int wins = 0;
    double medianWinSeconds = 0;  // game seconds; 0 without a win
    float lowestMoney = 0;        // lowest money of any run
  };
  std::optional<Played> played;
};

// Builds each level's scene from the content, as the game would at that stored level number, and reads what
// its parts set up. Nothing is played and no store file is touched.
std::vector<DifficultyRow> MeasureDifficulty(const std::shared_ptr<const Platform::Content>& content,
                                             const std::vector<int>& levels);
// Adds the autoplayer's record on each level over seeds 1..seeds, played in `jobs` processes.
void AddAutoplayStats(const std::shared_ptr<const Platform::Content>& content, std::vector<DifficultyRow>& rows,
                      int seeds, int jobs);
struct Options;
// --difficulty: prints the table the options ask for; returns the exit status (1 for a content error).
int RunDifficultyTable(const Options& options);

// The rows as an aligned table for people, or as CSV with a header line.
std::string FormatDifficulty(const std::vector<DifficultyRow>& rows, bool csv);
