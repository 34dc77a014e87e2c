/*
 * Formats numbers and prepares text for one-line messages. Grouped numbers use a fixed locale, so
 * the machine's settings do not affect them. Message text takes two passes: control bytes are
 * escaped first, then the result is split at spaces and overlong runs are shortened, so run
 * lengths count the escaped bytes.
 */
#include "engine/core/format.h"

#include <cmath>

namespace Platform {
namespace {

class CommaGrouping : public std::numpunct<char> {
 protected:
  char do_thousands_sep() const override { return ','; }
  // The byte value 3 is the group size, not the digit '3'; the last size given repeats for the
  // higher digits.
  std::string do_grouping() const override { return "\3"; }
};

}  // namespace

// fmt's default form is already the shortest round-trip one.
std::string FormatNumber(float value) { return fmt::format("{}", value); }
std::string FormatNumber(double value) { return fmt::format("{}", value); }

const std::locale& GroupingLocale() {
  static const std::locale locale(std::locale::classic(), new CommaGrouping);
  return locale;
}

std::string FormatGrouped(double value) {
  // Rounding first keeps fmt's own ties-to-even out of it; adding 0 turns -0 into 0.
  const double whole = std::round(value) + 0.0;
  return fmt::format(GroupingLocale(), "{:.0Lf}", whole);
}

}  // namespace Platform

namespace Platform {
namespace {

// Head plus tail stays under the limit, so a cut always drops something: 201 ASCII bytes keep 120
// and 60 and report 21.
constexpr size_t kMostRun = 200, kRunHead = 120, kRunTail = 60;

bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A long run keeps its head and tail, cut at whole UTF-8 sequences.
void AppendRun(std::string& out, std::string_view run) {
  if (run.size() <= kMostRun) {
    out += run;
    return;
  }
  // Head steps back and tail steps forward off continuation bytes, so a character straddling a cut
  // falls whole into the gap and is counted there.
  size_t head = kRunHead, tail = run.size() - kRunTail;
  while (head > 0 && Continuation(run[head])) --head;
  while (tail < run.size() && Continuation(run[tail])) ++tail;
  out += run.substr(0, head);
  out += fmt::format("\u2026({} bytes)\u2026", tail - head);
  out += run.substr(tail);
}

}  // namespace

std::string EscapedForMessage(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
    // byte below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      escaped += fmt::format("\\x{:02x}", byte);
    } else {
      escaped += c;
    }
  }
  std::string out;
  size_t start = 0;
  // Repeated spaces give empty runs that add nothing, so the spacing is kept.
  while (start < escaped.size()) {
    const size_t space = escaped.find(' ', start);
    const size_t end = space == std::string::npos ? escaped.size() : space;
    AppendRun(out, std::string_view(escaped).substr(start, end - start));
    if (end < escaped.size()) out += ' ';
    start = end + 1;
  }
  return out;
}

}  // namespace Platform
