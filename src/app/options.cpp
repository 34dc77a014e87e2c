#include "app/options.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>
#include <stdexcept>

#include "app/option_values.h"
#include "flow/difficulty.h"

namespace {

constexpr std::int64_t kMaxInt = std::numeric_limits<int>::max();
constexpr std::int64_t kMaxSeed = std::numeric_limits<unsigned>::max();

int ParseInt(const std::string& option, const std::string& text, std::int64_t min, std::int64_t max) {
  return static_cast<int>(ParseWholeNumber(option, text, min, max));
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::set<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const std::string name = arg == "-h" ? "--help" : arg;
    if (name.starts_with("--") && !given.insert(name).second) throw std::invalid_argument(arg + " is given twice");
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--autoplay") {
      options.autoplay = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--frames") {
      options.frames = ParseInt(arg, value(), 0, kMaxInt);
    } else if (arg == "--seconds") {
      options.seconds = static_cast<float>(ParseSeconds(arg, value()));
    } else if (arg == "--seed") {
      options.seed = static_cast<unsigned>(ParseWholeNumber(arg, value(), 0, kMaxSeed));
    } else if (arg == "--level") {
      options.level = ParseInt(arg, value(), 1, Difficulty::MaxPlayableLevel());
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
    } else {
      throw std::invalid_argument("unknown option \"" + arg + "\" (see --help)");
    }
  }
  if (options.frames && options.seconds) throw std::invalid_argument("give --frames or --seconds, not both");
  if (options.levels && !options.autoplay) throw std::invalid_argument("--levels needs --autoplay");
  if (!options.screenshot.empty() && options.headless)
    throw std::invalid_argument(
        "--screenshot needs a window (drop --headless; SDL_VIDEODRIVER=offscreen draws off-screen)");
  return options;
}

std::string UsageText() {
  const std::string store = DefaultStorePath();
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
  -h, --help        show this text

Exit status: 0 when the run ended as asked or the window was closed; 1 for bad content, no display, or a
progress file in use by another game; 2 for a bad option or value; 3 with --autoplay when a level failed or,
with --levels, time ran out first.
)",
                     fmt::arg("max_seconds", MaxSeconds()), fmt::arg("max_level", Difficulty::MaxPlayableLevel()),
                     fmt::arg("store", store.empty() ? "none: without HOME, progress is kept in memory" : store));
}

std::string DefaultStorePath() {
  // A relative XDG_DATA_HOME is invalid and ignored; without a usable HOME there is no place for progress.
  auto absolute = [](const char* variable) -> const char* {
    const char* value = std::getenv(variable);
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
