#pragma once
// Number forms of the game's texts. Texts use numbered placeholders with fmt directly ("{0}"); a "{0:N0}" slot
// takes FormatGrouped(value) in a "{0}" slot.
#include <fmt/format.h>

#include <concepts>
#include <locale>
#include <string>

namespace Platform {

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
