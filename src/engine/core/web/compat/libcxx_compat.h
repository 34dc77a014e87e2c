#pragma once
// What the game uses of C++20 that emscripten's libc++ (13) does not have yet, given to every C++ file of the
// web build (cmake/web.cmake): std::bit_cast, floating-point std::from_chars and std::ranges::distance.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <ranges>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

namespace compat_detail {
// std::from_chars for floating point in its general format, on strtod (the page's locale is "C"): no leading
// blanks or '+', no hexadecimal form (a "0x" reads as the 0).
template <class T>
from_chars_result FromCharsFloat(const char* first, const char* last, T& value) {
  const char* digits = first != last && *first == '-' ? first + 1 : first;
  if (digits == last || *digits == '+' || *digits == '-' || *digits == ' ' || (*digits >= '\t' && *digits <= '\r'))
    return {first, errc::invalid_argument};
  string text(first, last);
  if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    text.resize(static_cast<size_t>(digits - first) + 1);
  char* end = nullptr;
  errno = 0;
  const long double parsed = strtold(text.c_str(), &end);
  const auto used = end - text.c_str();
  if (used == 0) return {first, errc::invalid_argument};
  const T narrowed = static_cast<T>(parsed);
  if (errno == ERANGE || (parsed != 0 && narrowed == 0) || (__builtin_isfinite(parsed) && !__builtin_isfinite(narrowed)))
    return {first + used, errc::result_out_of_range};
  value = narrowed;
  return {first + used, errc{}};
}
}  // namespace compat_detail

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return compat_detail::FromCharsFloat(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return compat_detail::FromCharsFloat(first, last, value);
}

namespace ranges {
template <input_or_output_iterator I, sentinel_for<I> S>
constexpr iter_difference_t<I> distance(I first, S last) {
  if constexpr (sized_sentinel_for<S, I>) {
    return last - first;
  } else {
    iter_difference_t<I> count = 0;
    for (; first != last; ++first) ++count;
    return count;
  }
}
template <range R>
constexpr range_difference_t<R> distance(R&& r) {
  if constexpr (sized_range<R>) return static_cast<range_difference_t<R>>(ranges::size(r));
  else return ranges::distance(ranges::begin(r), ranges::end(r));
}
}  // namespace ranges

}  // namespace std
