#pragma once
// Reading the values of command-line options: whole numbers and seconds within the ranges the game accepts.
#include <cstdint>
#include <string>

// text as a whole number in min..max; throws std::invalid_argument naming the option and the accepted range.
std::int64_t ParseWholeNumber(const std::string& option, const std::string& text, std::int64_t min, std::int64_t max);
// text as seconds of game time whose frame count fits the frame counter; throws std::invalid_argument for text
// that is not a number, NaN, an infinity or a value out of range.
double ParseSeconds(const std::string& option, const std::string& text);
// The most seconds of game time a run can be asked for.
double MaxSeconds();
