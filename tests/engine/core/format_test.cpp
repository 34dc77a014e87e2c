/*
 * Checks the text helpers with tables of inputs and exact outputs: shortest numbers, digits
 * grouped by commas, and names made fit for a message. The grouping is also tried under a changed
 * global locale, which has to be put back before the test ends because the whole process shares
 * it.
 */
#include "engine/core/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <locale>
#include <string>

namespace {

using Platform::FormatGrouped;
using Platform::FormatNumber;

// The type matters: 0.1f written as a double would be 0.10000000149011612, but as a float "0.1" is
// enough to read back the same value.
TEST(FormatNumberTest, WritesTheShortestFormThatReadsBack) {
  const struct {
    float value;
    const char* text;
  } floats[] = {{3.0f, "3"},
                {0.5f, "0.5"},
                {2.2f, "2.2"},
                {-1.25f, "-1.25"},
                {0.1f, "0.1"},
                {0.0f, "0"},
                {16777216.0f, "16777216"}};
  for (const auto& c : floats) EXPECT_EQ(FormatNumber(c.value), c.text) << c.text;

  const struct {
    double value;
    const char* text;
  } doubles[] = {{3.0, "3"}, {2.2, "2.2"}, {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"}};
  for (const auto& c : doubles) EXPECT_EQ(FormatNumber(c.value), c.text) << c.text;
}

// LLONG_MIN is the case where flipping the sign overflows, because its positive value does not fit
// a long long.
TEST(FormatGroupedTest, PutsACommaBetweenGroupsOfThreeDigits) {
  const struct {
    long long value;
    const char* text;
  } cases[] = {{0, "0"},          {999, "999"},           {1000, "1,000"},
               {-1200, "-1,200"}, {1234567, "1,234,567"}, {LLONG_MIN, "-9,223,372,036,854,775,808"}};
  for (const auto& c : cases) EXPECT_EQ(FormatGrouped(c.value), c.text) << c.text;
  EXPECT_EQ(FormatGrouped(20), "20");
  // Too large for an int, so an unsigned argument has to keep its full range.
  EXPECT_EQ(FormatGrouped(4000000000u), "4,000,000,000");
}

// -0.4 rounds to zero and must not come out as "-0". 1e20 is beyond a long long, so reals cannot
// simply be converted to one.
TEST(FormatGroupedTest, RoundsRealsToWholeNumbersHalvesAwayFromZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{1234.5, "1,235"}, {2.5, "3"},    {-2.5, "-3"},
               {-0.4, "0"},       {19.99, "20"}, {1e20, "100,000,000,000,000,000,000"}};
  for (const auto& c : cases) EXPECT_EQ(FormatGrouped(c.value), c.text) << c.text;
  // Rounding comes before grouping: 999.6 has three whole digits, but 1000 needs a comma.
  EXPECT_EQ(FormatGrouped(999.6f), "1,000");
}

// A machine whose locale groups with '.' in fours must not change the game's texts.
class OddGrouping : public std::numpunct<char> {
 protected:
  char do_thousands_sep() const override { return '.'; }
  // The character's numeric value is the group size, so this is the byte 4 and not the digit '4'.
  std::string do_grouping() const override { return "\4"; }
};

TEST(FormatGroupedTest, IgnoresTheMachineLocale) {
  // The new locale owns the facet and deletes it, so there is no delete here.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new OddGrouping));
  const std::string integer = FormatGrouped(1234567);
  const std::string real = FormatGrouped(1234567.0);
  // Put back before the checks, so a failing one cannot leave the odd locale to later tests.
  std::locale::global(previous);
  EXPECT_EQ(integer, "1,234,567");
  EXPECT_EQ(real, "1,234,567");
}

TEST(EscapedForMessageTest, ControlBytesAreEscapedAndLongRunsCut) {
  using Platform::EscapedForMessage;
  // The run of 4096 keeps its first 120 and last 60 bytes, which leaves 3916 cut. The words around
  // it stay whole.
  const std::string longName(4096, 'k');
  // A name of 2-byte letters, so that a cut in the middle of one would show.
  std::string accented;
  // 300 letters of two bytes make 600. Without 120 at the front and 60 at the back, 420 are cut
  // and the tail starts at byte 540.
  for (int i = 0; i < 300; ++i) accented += "\u00e9";
  // The text with a zero byte is built with its length, as a plain literal would end at the zero.
  // The run of 200 shows that a moderately long one is left alone.
  const struct {
    std::string text, expected;
  } cases[] = {
      {"saves/progress.db", "saves/progress.db"},
      {"caf\u00e9 \u2014 ok", "caf\u00e9 \u2014 ok"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"line\nbreak\ttab\rret\x1b[31m\x7f", "line\\nbreak\\ttab\\rret\\x1b[31m\\x7f"},
      {"--fly " + longName + " (see --help)",
       "--fly " + std::string(120, 'k') + "\u2026(3916 bytes)\u2026" + std::string(60, 'k') + " (see --help)"},
      {accented, accented.substr(0, 120) + "\u2026(420 bytes)\u2026" + accented.substr(540)},
      {std::string(200, 'x'), std::string(200, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapedForMessage(c.text), c.expected) << c.text.substr(0, 40);
}

}  // namespace
