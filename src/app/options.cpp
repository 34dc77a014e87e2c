#include "app/options.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

template <class T>
T ParseNumber(const std::string& option, const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) throw std::invalid_argument(option + " expects a number, got \"" + text + "\"");
  return value;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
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
      options.frames = ParseNumber<int>(arg, value());
      if (*options.frames < 0) throw std::invalid_argument("--frames must not be negative");
    } else if (arg == "--seconds") {
      options.seconds = ParseNumber<float>(arg, value());
      if (!(*options.seconds >= 0)) throw std::invalid_argument("--seconds must not be negative");
    } else if (arg == "--seed") {
      options.seed = ParseNumber<unsigned>(arg, value());
    } else if (arg == "--level") {
      options.level = ParseNumber<int>(arg, value());
      if (*options.level < 1) throw std::invalid_argument("--level must be 1 or more");
    } else if (arg == "--levels") {
      options.levels = ParseNumber<int>(arg, value());
      if (*options.levels < 1) throw std::invalid_argument("--levels must be 1 or more");
    } else if (arg == "--store") {
      options.store = value();
      if (options.store.empty()) throw std::invalid_argument("--store needs a file path");
    } else if (arg == "--content") {
      options.content = value();
      if (options.content.empty()) throw std::invalid_argument("--content needs a folder");
    } else if (arg == "--scene") {
      options.scene = value();
    } else if (arg == "--screenshot") {
      options.screenshot = value();
      if (options.screenshot.empty()) throw std::invalid_argument("--screenshot needs a file path");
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

const char* UsageText() {
  return R"(Usage: eightslices [options]

  --headless        run without a window, logging to stdout
  --screenshot PATH write a PNG of the last frame drawn when the run ends
  --frames N        run N frames of 1/60 s, then quit
  --seconds S       run S seconds of game time, then quit
  --seed N          seed the random source (default: from the clock)
  --store PATH      the progress file (default: $XDG_DATA_HOME/eightslices/progress.db)
  --level N         store N as the level to play before starting
  --content DIR     the content folder (default: the one the build found)
  --scene NAME      run the content scene NAME instead of the build's scene list
  --autoplay        let the autoplayer play through the touch screen, level after level
  --levels N        with --autoplay: stop once N levels have ended (exit status 3 if one failed or time ran out)
  --help            show this text
)";
}

std::string DefaultStorePath() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = ".";
  }
  return (base / "eightslices" / "progress.db").string();
}
