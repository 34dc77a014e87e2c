/*
 * Turns a text such as "3,7-9" into 3, 7, 8, 9. ParseNumberList cuts it at the commas and a range
 * at its dash, ParsePiece reads the numbers, and the order, the bounds and the length are checked
 * before a range is added. The first bad piece throws, so a caller gets the whole list or nothing.
 */
#include "app/number_list.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace {

// Longest list one option may ask for; a longer one is a typo rather than a request.
constexpr size_t kMostNumbers = 1'000'000;

int ParsePiece(std::string_view list, std::string_view piece) {
  int value = 0;
  const char* end = piece.data() + piece.size();
  auto [ptr, ec] = std::from_chars(piece.data(), end, value);
  // from_chars stops at the first character it cannot use, so ptr short of end turns down text
  // such as "12x".
  if (piece.empty() || ec != std::errc() || ptr != end)
    throw std::invalid_argument("\"" + std::string(list) + "\": \"" + std::string(piece) + "\" is not a whole number");
  return value;
}

}  // namespace

std::vector<int> ParseNumberList(std::string_view text, int lowest, int highest) {
  if (text.empty()) throw std::invalid_argument("an empty list of numbers");
  std::vector<int> numbers;
  size_t start = 0;
  // With <= a trailing comma gives one last empty piece, which ParsePiece refuses; after the final
  // piece start is size + 1, which ends the loop.
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view piece = text.substr(start, comma - start);
    // Looking from index 1 leaves a leading minus to the number: "-5" is one number, "2-5" a
    // range.
    const size_t dash = piece.find('-', 1);
    const int first = ParsePiece(text, piece.substr(0, dash));
    const int last = dash == std::string_view::npos ? first : ParsePiece(text, piece.substr(dash + 1));
    if (last < first)
      throw std::invalid_argument("\"" + std::string(text) + "\": the range \"" + std::string(piece) +
                                  "\" runs backwards");
    if (first < lowest)
      throw std::invalid_argument("\"" + std::string(text) + "\": " + std::to_string(first) + " is below " +
                                  std::to_string(lowest));
    if (last > highest)
      throw std::invalid_argument("\"" + std::string(text) + "\": " + std::to_string(last) + " is above " +
                                  std::to_string(highest));
    // last - first is one less than the count, so >= still lets exactly a million through.
    if (static_cast<size_t>(last - first) + numbers.size() >= kMostNumbers)
      throw std::invalid_argument("\"" + std::string(text) + "\" asks for more than a million numbers");
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    start = comma + 1;
  }
  return numbers;
}
