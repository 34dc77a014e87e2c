#pragma once
// Random questions and random picks, all drawn from the platform's one global random source.
#include <array>
#include <concepts>
#include <cstddef>
#include <iterator>
#include <ranges>
#include <span>
#include <stdexcept>
#include <type_traits>

#include "engine/core/random.h"

namespace Utility::Random {

// The declared values of an enumeration, in declaration order, for Randomly::Enum. C++ cannot list an enum's
// values by itself, so the enum's owner specialises this next to the enum:
//   template <>
//   struct Utility::Random::EnumValues<Carrier::Hands> {
//     static constexpr std::array values{Carrier::Hands::Left, Carrier::Hands::Right};
//   };
template <class T>
struct EnumValues;

template <class T>
concept ListedEnum = std::is_enum_v<T> && requires {
  std::span<const T>(EnumValues<T>::values);
};

class Randomly {
 public:
  // One uniform draw in 0..1, both ends included.
  static float value();
  // True when one draw falls below 0.5.
  static bool boolean();
  // -1 when one draw falls below 0.5, otherwise +1; never 0.
  static int sign();
  // True when one draw falls strictly below prob clamped to 0..1: never for prob <= 0, always but for a draw of 1
  // when prob >= 1.
  static bool Maybe(float prob);
  // One of T's declared values (see EnumValues), each equally likely.
  template <ListedEnum T>
  static T Enum() {
    const std::span<const T> declared(EnumValues<T>::values);
    static_assert(std::size(EnumValues<T>::values) > 0, "an enumeration to pick from needs declared values");
    return declared[static_cast<std::size_t>(Platform::Random::Range(0, static_cast<int>(declared.size())))];
  }
};

namespace RandomExtensions {

namespace detail {
// Index of the weighted pick over frequencies (non-empty); logs and throws std::out_of_range when rounding leaves the
// draw outside every weight.
std::size_t WeightedIndex(std::span<const float> frequencies);
}  // namespace detail

// One element of choices, each equally likely; the element type's default value, without a draw, when there are
// none. A range without a known size is walked twice (to count, then to fetch), hence the multi-pass requirement.
template <std::ranges::forward_range R>
requires std::default_initializable<std::ranges::range_value_t<R>> std::ranges::range_value_t<R> RandomPick(
    R&& choices) {
  const auto count = std::ranges::distance(choices);
  if (count <= 0) return {};
  const int index = Platform::Random::Range(0, static_cast<int>(count));
  return *std::ranges::next(std::ranges::begin(choices), index);
}

// Element k with probability frequencies[k] / (sum of frequencies); a draw on the boundary of two elements goes to
// the earlier one, and an element of weight 0 is never picked for a positive draw. Throws std::invalid_argument
// before any draw when either list is empty or their lengths differ; throws std::out_of_range (after logging the
// walk) when no element covers the draw, as when every weight is 0.
template <std::ranges::random_access_range R>
requires std::ranges::sized_range<R> std::ranges::range_value_t<R> RandomPick(R&& choices,
                                                                              std::span<const float> frequencies) {
  const auto count = static_cast<std::size_t>(std::ranges::size(choices));
  if (count == 0 || frequencies.empty() || count != frequencies.size()) {
    throw std::invalid_argument("unmatched item/frequency pairs.");
  }
  return std::ranges::begin(
      choices)[static_cast<std::ranges::range_difference_t<R>>(detail::WeightedIndex(frequencies))];
}

}  // namespace RandomExtensions

}  // namespace Utility::Random
