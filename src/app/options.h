#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Seeds for the bot to play each level with, both ends included.
struct SeedRange {
  std::uint32_t first = 1, last = 1;
  std::uint64_t Count() const { return std::uint64_t{last} - first + 1; }
  bool operator==(const SeedRange&) const = default;
};

// What the command line asked for.
struct Options {
  bool headless = false;
  bool help = false;
  bool autoplay = false;
  std::optional<int> frames;
  std::optional<float> seconds;
  std::optional<unsigned> seed;
  std::optional<int> level;
  std::optional<int> levels;  // with --autoplay: stop after this many level ends
  std::string store;          // empty: the default file under the user's data folder
  std::string content;        // empty: the content the build found
  std::string scene;          // empty: the build's scene list
  std::string screenshot;     // empty: none; else a PNG of the last frame drawn
  std::string audioOut;       // a WAV file the run's mixed sound goes to; empty: none
  bool showTouches = false;   // draw the joystick and the finger also while the autoplayer plays
  bool guides = false;        // draw the side behaviours' editor guides
  std::optional<bool> watch;  // --watch / --no-watch: follow the content folder's changes (default: see --help)

  // Recording, replay and the difficulty table.
  std::string record;                // --record FILE: write what the session depends on, to replay it
  std::string replay;                // --replay FILE: play a recording instead of live input
  bool replayCutShort = false;       // --replay-cut-short FILE: also play a recording whose session died
  std::vector<int> difficulty;       // --difficulty: print these levels' difficulty table instead of playing
  bool csv = false;                  // --format csv
  bool shard = false;                // --format shard: rows that --merge adds up
  std::optional<int> autoplayStats;  // --autoplay-stats N: add the bot's record over N seeds per level
  std::optional<SeedRange> seeds;    // --seeds A-B: add the bot's record over seeds A..B instead
  std::vector<std::string> merge;    // --merge FILES...: print the table these shards add up to
  std::optional<int> jobs;           // --jobs N: processes for the bot's trials (default: one per core)
};

// The seeds the bot plays each level of the difficulty table with; none without --autoplay-stats or --seeds.
std::optional<SeedRange> AutoplaySeeds(const Options& options);

// Parses the arguments after the program name; throws std::invalid_argument with a one-line reason.
Options ParseOptions(const std::vector<std::string>& args);
// The --help text, with the defaults.
std::string UsageText();
// The default store file: $XDG_DATA_HOME/eightslices/progress.db, or ~/.local/share/eightslices/progress.db;
// empty when neither an absolute XDG_DATA_HOME nor an absolute HOME is set.
std::string DefaultStorePath();
