#pragma once
#include <limits>
#include <string_view>
#include <vector>

// Reads a list of whole numbers and ranges such as "1-30,100,1000" (ranges include both ends, the order is
// kept). Throws std::invalid_argument with a one-line reason for an empty list, a piece that is not a number,
// a backwards range or a number outside lowest..highest.
std::vector<int> ParseNumberList(std::string_view text, int lowest = 1, int highest = std::numeric_limits<int>::max());
