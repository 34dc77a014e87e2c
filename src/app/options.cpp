/*
 * Turns the command line into an Options value, or throws std::invalid_argument with a one-line
 * reason. ParseOptions works in two stages: a loop reads the options and checks each value by
 * itself, then a run of checks judges the combinations. AutoplaySeeds reduces the two ways of
 * asking for bot seeds to one range, which those checks use as well. UsageText shows the path that
 * DefaultStorePath finds, so its text depends on the environment.
 */
#include "app/options.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>
#include <stdexcept>

#include "app/number_list.h"
#include "app/option_values.h"
#include "flow/difficulty_curve.h"

namespace {

constexpr std::int64_t kMaxInt = std::numeric_limits<int>::max();
// Too large for an int, so both limits are 64-bit and values are compared at that width:
// 4294967296 is then out of range instead of wrapping to seed 0.
constexpr std::int64_t kMaxSeed = std::numeric_limits<unsigned>::max();

// The cast keeps the value as long as max fits an int, which a new caller has to see to.
int ParseInt(const std::string& option, const std::string& text, std::int64_t min, std::int64_t max) {
  return static_cast<int>(ParseWholeNumber(option, text, min, max));
}

// "A-B" (or a single seed "A") within the seeds the random source takes.
SeedRange ParseSeedRange(const std::string& option, const std::string& text) {
  // The search starts at index 1, so in "-3" the minus stays with the number and ParseWholeNumber
  // turns it down as below 0. "5-9" splits into 5 and 9; "7" has no dash and becomes 7..7.
  const size_t dash = text.find('-', 1);
  const auto first = ParseWholeNumber(option, text.substr(0, dash), 0, kMaxSeed);
  const auto last = dash == std::string::npos ? first : ParseWholeNumber(option, text.substr(dash + 1), 0, kMaxSeed);
  if (last < first) throw std::invalid_argument(option + ": the range \"" + text + "\" runs backwards");
  return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)};
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::set<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Both spellings count as one option, so "-h --help" is refused as a repeat.
    const std::string name = arg == "-h" ? "--help" : arg;
    // insert reports false for a name already in the set. Values do not come through here, because
    // value() has stepped over them.
    if (name.starts_with("--") && !given.insert(name).second) throw std::invalid_argument(arg + " is given twice");
    // Moves i on to the value, so a branch may call it only once: a second call would take the
    // argument after. The argument is taken as it stands, even if it begins with --.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--autoplay") {
      options.autoplay = true;
    } else if (arg == "--help" || arg == "-h") {
      // Reading goes on, so a bad option beside --help still throws and main does not get to the
      // usage text.
      options.help = true;
    } else if (arg == "--frames") {
      options.frames = ParseInt(arg, value(), 0, kMaxInt);
    } else if (arg == "--seconds") {
      options.seconds = static_cast<float>(ParseSeconds(arg, value()));
    } else if (arg == "--seed") {
      options.seed = static_cast<unsigned>(ParseWholeNumber(arg, value(), 0, kMaxSeed));
    } else if (arg == "--level") {
      options.level = ParseInt(arg, value(), 1, DifficultyCurve::MaxPlayableLevel());
    } else if (arg == "--levels") {
      options.levels = ParseInt(arg, value(), 1, kMaxInt);
    } else if (arg == "--store") {
      options.store = value();
      if (options.store.empty()) throw std::invalid_argument("--store needs a file path");
    } else if (arg == "--content") {
      options.content = value();
      if (options.content.empty()) throw std::invalid_argument("--content needs a folder");
    } else if (arg == "--scene") {
      options.scene = value();
      if (options.scene.empty()) throw std::invalid_argument("--scene needs a scene name");
    } else if (arg == "--screenshot") {
      options.screenshot = value();
      if (options.screenshot.empty()) throw std::invalid_argument("--screenshot needs a file path");
    } else if (arg == "--audio-out") {
      options.audioOut = value();
      if (options.audioOut.empty()) throw std::invalid_argument("--audio-out needs a file path");
    } else if (arg == "--show-touches") {
      options.showTouches = true;
    } else if (arg == "--guides") {
      options.guides = true;
    } else if (arg == "--watch" || arg == "--no-watch") {
      // The repeat check above sees two different names here, so the pair needs a test of its own.
      if (options.watch) throw std::invalid_argument("give --watch or --no-watch, not both");
      options.watch = arg == "--watch";
    } else if (arg == "--record") {
      options.record = value();
      if (options.record.empty()) throw std::invalid_argument("--record needs a file path");
    } else if (arg == "--replay" || arg == "--replay-cut-short") {
      // Both options fill the same path and replayCutShort tells them apart, so the checks at the
      // end need to look only at replay.
      options.replay = value();
      options.replayCutShort = arg == "--replay-cut-short";
      if (options.replay.empty()) throw std::invalid_argument(arg + " needs a file path");
    } else if (arg == "--difficulty") {
      try {
        // ParseNumberList knows no option names, so the handler below puts this one in front of
        // its reason.
        options.difficulty = ParseNumberList(value(), 1, DifficultyCurve::MaxPlayableLevel());
      } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("--difficulty: ") + e.what());
      }
    } else if (arg == "--format") {
      // Kept in a reference because the text is used several times and value() would move on
      // again.
      const std::string& format = value();
      if (format != "csv" && format != "table" && format != "shard")
        throw std::invalid_argument("--format expects csv, table or shard, got \"" + format + "\"");
      options.csv = format == "csv";
      options.shard = format == "shard";
    } else if (arg == "--autoplay-stats") {
      options.autoplayStats = ParseInt(arg, value(), 1, kMaxInt);
    } else if (arg == "--seeds") {
      options.seeds = ParseSeedRange(arg, value());
    } else if (arg == "--merge") {
      // Every argument up to the next option is a shard file (write ./--name for a file named like an option).
      while (i + 1 < args.size() && !args[i + 1].starts_with("--")) options.merge.push_back(args[++i]);
      if (options.merge.empty()) throw std::invalid_argument("--merge needs one or more shard files");
      // An empty argument does not start with --, so the loop above collects it and it has to be
      // refused here.
      for (const std::string& file : options.merge)
        if (file.empty()) throw std::invalid_argument("--merge needs file paths, got an empty one");
    } else if (arg == "--jobs") {
      options.jobs = ParseInt(arg, value(), 1, kMaxInt);
    } else {
      throw std::invalid_argument("unknown option \"" + arg + "\" (see --help)");
    }
  }
  // From here on the options are judged together, after the whole line was read, so their order
  // does not matter: "--levels 3 --autoplay" passes just like "--autoplay --levels 3".
  if (options.frames && options.seconds) throw std::invalid_argument("give --frames or --seconds, not both");
  if (options.levels && !options.autoplay) throw std::invalid_argument("--levels needs --autoplay");
  if (!options.screenshot.empty() && options.headless)
    throw std::invalid_argument(
        "--screenshot needs a window (drop --headless; SDL_VIDEODRIVER=offscreen draws off-screen)");
  // Has to come before the next check and return early: --merge with --format csv is allowed but
  // has no --difficulty, so it would be turned down there. --format shard is refused, since
  // merging prints a finished table.
  if (!options.merge.empty()) {
    if (options.headless || options.autoplay || options.frames || options.seconds || options.seed || options.level ||
        !options.store.empty() || !options.content.empty() || !options.scene.empty() || !options.record.empty() ||
        !options.replay.empty() || !options.difficulty.empty() || options.autoplayStats || options.seeds ||
        options.jobs || options.shard)
      throw std::invalid_argument("--merge takes only --format csv or table besides the shard files");
    return options;
  }
  if (options.difficulty.empty() && (options.autoplayStats || options.seeds || options.csv || options.shard))
    throw std::invalid_argument("--format, --autoplay-stats and --seeds need --difficulty");
  // AutoplaySeeds would quietly prefer --seeds, so the pair is refused before it is called.
  if (options.autoplayStats && options.seeds)
    throw std::invalid_argument("give --autoplay-stats N (seeds 1..N) or --seeds A-B, not both");
  // Past the check for --difficulty a seed range implies a difficulty table, so --jobs needs that
  // option too, without naming it.
  if (options.jobs && !AutoplaySeeds(options)) throw std::invalid_argument("--jobs needs --autoplay-stats or --seeds");
  if (options.shard && !AutoplaySeeds(options))
    throw std::invalid_argument("--format shard needs --autoplay-stats or --seeds");
  if (options.watch == true && !options.record.empty())
    throw std::invalid_argument("--watch cannot go with --record: a recording holds to the content it started with");
  // The seed, job, csv and shard options need no mention in the list below: the checks above tie
  // them to --difficulty, which is in it. --no-watch passes, as only a true watch counts.
  if (!options.replay.empty()) {
    // A replay plays what was recorded: the options that would change the session do not go with it.
    if (!options.record.empty() || options.autoplay || options.seed || options.level || options.frames ||
        options.seconds || !options.store.empty() || !options.scene.empty() || !options.difficulty.empty() ||
        options.levels || options.showTouches || options.guides || options.watch == true)
      throw std::invalid_argument(
          "--replay takes only --content, --headless, --audio-out and --screenshot besides the file");
  }
  return options;
}

// --autoplay-stats 20 gives 1..20 and leaves out seed 0, which --seeds 0-19 includes. The cast
// keeps the value because ParseOptions takes N from 1 to the largest int. With neither option the
// result is empty, which is how the checks for --jobs and --format shard tell that no bot runs
// were asked for.
std::optional<SeedRange> AutoplaySeeds(const Options& options) {
  if (options.seeds) return options.seeds;
  if (options.autoplayStats) return SeedRange{1, static_cast<std::uint32_t>(*options.autoplayStats)};
  return std::nullopt;
}

std::string UsageText() {
  const std::string store = DefaultStorePath();
  // fmt fills in this raw string: each name in braces needs its fmt::arg at the end, and a literal
  // brace would have to be doubled. Apart from those values the text is independent of
  // ParseOptions, so a new option or a changed limit has to be written here too.
  return fmt::format(R"(Usage: eightslices [options]

  --headless        run without a window, logging to stdout (without it: a window, played until closed)
  --screenshot PATH write a PNG of the last frame drawn when the run ends
  --frames N        run N frames of 1/60 s, then quit (0..2147483647; default 600 with --headless, or with
                    --autoplay --levels 20 minutes of game time a level)
  --seconds S       run S seconds of game time, then quit (0..{max_seconds})
  --seed N          seed the random source (0..4294967295; default: from the clock)
  --store PATH      the progress file (default: {store})
  --level N         store N as the level to play before starting (1..{max_level})
  --content DIR     the content folder (default: the one the build found)
  --scene NAME      run the content scene NAME instead of the build's scene list
  --autoplay        let the autoplayer play through the touch screen, level after level
  --levels N        with --autoplay: stop once N levels have ended
  --audio-out FILE  write the run's mixed sound, in game time, to a WAV file (headless too)
  --show-touches    draw the finger's joystick and the finger itself, also while the autoplayer plays
  --guides          draw the guides of the side behaviours (flock rules, telekinesis reach, hands and gaze)
  --watch, --no-watch  follow the content folder: a save rebuilds the level from the new content, a broken
                    file shows its error in a banner (default: on in a window when the content folder is a
                    source checkout's content/, off with --headless, --record or other content)
  --record FILE     write a recording of the session (input, frame times, seed, stored state) to FILE
  --replay FILE     play the recording FILE (in the window unless --headless), ignoring live input, and
                    check the state it ends in (with --audio-out and --screenshot as in a session)
  --replay-cut-short FILE  play the frames of a recording whose session died (a crash report)
  --difficulty LIST print the difficulty table of levels such as 1-30,100,1000 (1..{max_level}), a row as
                    each level is done, and quit
  --format csv      with --difficulty or --merge: comma-separated values instead of a table
  --format shard    with --difficulty and the bot's stats: rows that --merge adds up, one per level
  --autoplay-stats N  with --difficulty: add the bot's win rate, median seconds to win and lowest money
                    over seeds 1..N per level (1..2147483647)
  --seeds A-B       with --difficulty: the same over seeds A..B (0..4294967295)
  --jobs N          with --autoplay-stats or --seeds: processes to play in (default: one per core)
  --merge FILES...  print the table that shards (--format shard) of the same content add up to
  -h, --help        show this text

Exit status: 0 when the run ended as asked or the window was closed; 1 for bad content, no display, a
progress file in use by another game or a recording that cannot be replayed; 2 for a bad option or value;
3 with --autoplay when a level failed or, with --levels, time ran out first; 4 with --replay when the replay
ends in another state than the recorded session.
)",
                     fmt::arg("max_seconds", MaxSeconds()), fmt::arg("max_level", DifficultyCurve::MaxPlayableLevel()),
                     fmt::arg("store", store.empty() ? "none: without HOME, progress is kept in memory" : store));
}

// XDG_DATA_HOME=/data gives /data/eightslices/progress.db; with only HOME=/h it is
// /h/.local/share/eightslices/progress.db. Nothing is created or opened here, and an empty result
// means there is no path to use.
std::string DefaultStorePath() {
  // A relative XDG_DATA_HOME is invalid and ignored; without a usable HOME there is no place for progress.
  auto absolute = [](const char* variable) -> const char* {
    const char* value = std::getenv(variable);
    // An unset variable gives a null pointer, which must be tested before a path is made from it;
    // an empty one counts as relative. The pointer belongs to the environment, so the code below
    // copies it into base at once.
    return value && std::filesystem::path(value).is_absolute() ? value : nullptr;
  };
  std::filesystem::path base;
  if (const char* xdg = absolute("XDG_DATA_HOME")) {
    base = xdg;
  } else if (const char* home = absolute("HOME")) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return "";
  }
  return (base / "eightslices" / "progress.db").string();
}
