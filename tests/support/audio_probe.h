#pragma once
// Sound in tests: the game's shipped recipes, and measuring rendered samples (the level of one frequency in a
// stretch of samples, the peak).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/synth.h"

namespace AudioProbe {

// Every recipe under the content's sounds/ folder, by name.
inline std::map<std::string, Platform::SoundRecipe> ShippedRecipes() {
  std::map<std::string, Platform::SoundRecipe> recipes;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(EIGHTSLICES_CONTENT_DIR) / "sounds")) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    recipes[entry.path().stem().string()] = Platform::ParseSoundRecipe(
        nlohmann::json::parse(text.str(), nullptr, true, true), "sounds/" + entry.path().filename().string());
  }
  return recipes;
}

// Amplitude of the frequency f (Hz) in samples[from, from + count), Hann-windowed; a full-scale sine at f gives
// about 0.25.
inline double Level(const std::vector<float>& samples, size_t from, size_t count, double f, int rate) {
  count = std::min(count, samples.size() > from ? samples.size() - from : 0);
  if (count < 2) return 0;
  const double w = 2 * 3.141592653589793 * f / rate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < count; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * 3.141592653589793 * static_cast<double>(i) / (count - 1));
    const double s = samples[from + i] * hann + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / static_cast<double>(count);
}

// The strongest level between low and high Hz (in steps of a quarter percent).
inline double PeakLevel(const std::vector<float>& samples, size_t from, size_t count, double low, double high,
                        int rate) {
  double best = 0;
  for (double f = low; f <= high; f *= 1.0025) best = std::max(best, Level(samples, from, count, f, rate));
  return best;
}

inline float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

}  // namespace AudioProbe
