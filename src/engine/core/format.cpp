#include "engine/core/format.h"

#include <cmath>

namespace Platform {
namespace {

class CommaGrouping : public std::numpunct<char> {
 protected:
  char do_thousands_sep() const override { return ','; }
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
