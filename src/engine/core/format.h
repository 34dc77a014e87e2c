#pragma once
// Number forms of the game's texts. Texts use numbered placeholders with fmt directly ("{0}"); a "{0:N0}" slot
// takes FormatGrouped(value) in a "{0}" slot.
#include <fmt/format.h>

#include <concepts>
#include <locale>
#include <string>
#include <string_view>

namespace Platform {

// Text as it may stand in a one-line message: control bytes are escaped ("\n", "\t", "\r", "\x00"...), and a
// run of more than 200 bytes without a space (a name a fuzzer or a slip made) keeps its start and end around
// "…(N bytes)…". UTF-8 sequences are never split; everything else stays as it is.
std::string EscapedForMessage(std::string_view text);

// Shortest decimal text that reads back as the same float: 3 -> "3", 0.5 -> "0.5", 2.2f -> "2.2".
std::string FormatNumber(float value);
// Shortest decimal text that reads back as the same double.
std::string FormatNumber(double value);

// The fixed locale behind the grouped forms: the classic locale with ',' between groups of three digits.
const std::locale& GroupingLocale();

// Whole number with group separators, the same on every machine: 1234567 -> "1,234,567", -1200 -> "-1,200".
template <std::integral T>
std::string FormatGrouped(T value) {
  return fmt::format(GroupingLocale(), "{:L}", value);
}
// Rounded to a whole number (halves away from zero), then grouped: 1234.5 -> "1,235", -0.4 -> "0".
std::string FormatGrouped(double value);

}  // namespace Platform
