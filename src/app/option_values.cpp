/*
 * Reads option values with from_chars, which ignores the locale, and words two failures
 * differently: text that isn't a number from end to end, and a number outside the accepted range.
 */
#include "app/option_values.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// A run counts its frames of 1/60 s in an int.
constexpr double kFramesPerSecond = 60;

std::string Range(std::int64_t min, std::int64_t max) { return fmt::format("{}..{}", min, max); }

}  // namespace

std::int64_t ParseWholeNumber(const std::string& option, const std::string& text, std::int64_t min, std::int64_t max) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // On overflow from_chars still moves past the digits, so reaching the end means a proper number
  // that is too large. With other text behind the digits, the next check reports it.
  if (ec == std::errc::result_out_of_range && ptr == end)
    throw std::invalid_argument(fmt::format("{} must be {}, got {}", option, Range(min, max), text));
  if (ec != std::errc() || ptr != end || text.empty())
    throw std::invalid_argument(fmt::format("{} expects a whole number {}, got \"{}\"", option, Range(min, max), text));
  if (value < min || value > max)
    throw std::invalid_argument(fmt::format("{} must be {}, got {}", option, Range(min, max), text));
  return value;
}

// 2147483647 / 60 is about 35791394.1; rounding down to 35791394 keeps the frame count within an
// int.
double MaxSeconds() { return std::floor(std::numeric_limits<int>::max() / kFramesPerSecond); }

double ParseSeconds(const std::string& option, const std::string& text) {
  const std::string range = fmt::format("0..{}", MaxSeconds());
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if ((ec != std::errc() && ec != std::errc::result_out_of_range) || ptr != end || text.empty())
    throw std::invalid_argument(fmt::format("{} expects a number of seconds {}, got \"{}\"", option, range, text));
  // from_chars accepts "nan" and "inf", and NaN would slip through both comparisons, hence the
  // isfinite test.
  if (ec == std::errc::result_out_of_range || !std::isfinite(value) || value < 0 || value > MaxSeconds())
    throw std::invalid_argument(fmt::format("{} must be a finite number {}, got {}", option, range, text));
  return value;
}
