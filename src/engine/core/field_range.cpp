/*
 * Builds lower and upper bounds, each open or closed, and tests numbers against them. AtLeast and
 * Above set the low end, while AtMost and Below return a copy with the high end set, so calls
 * chain. Check returns an empty string for an accepted value, otherwise a message joining
 * Describe's wording with the value.
 */
#include "engine/core/field_range.h"

#include <fmt/format.h>

namespace Platform {

Range AtLeast(double lo) {
  Range r;
  r.low_ = Range::Bound{lo, false};
  return r;
}

Range Above(double lo) {
  Range r;
  r.low_ = Range::Bound{lo, true};
  return r;
}

Range Between(double lo, double hi) { return AtLeast(lo).AtMost(hi); }

Range Range::AtMost(double hi) const {
  Range r = *this;
  // Replaces an upper bound set earlier; the two do not combine.
  r.high_ = Bound{hi, false};
  return r;
}

Range Range::Below(double hi) const {
  Range r = *this;
  r.high_ = Bound{hi, true};
  return r;
}

// Compared in the value's own type, so that a float field holding 0.1 meets a bound of 0.1. NaN is outside.
template <class N>
bool Range::Contains(N value) const {
  if (low_) {
    const N lo = static_cast<N>(low_->value);
    if (low_->open ? !(value > lo) : !(value >= lo)) return false;
  }
  if (high_) {
    // Widened to double, 0.1f is about 0.1000000015 and would miss an upper bound of 0.1;
    // narrowing the bound makes them equal.
    const N hi = static_cast<N>(high_->value);
    if (high_->open ? !(value < hi) : !(value <= hi)) return false;
  }
  // Matters for a range with no bounds, as the negated comparisons above already refuse NaN.
  return !(value != value);
}

std::string Range::Check(double value) const {
  return Contains(value) ? "" : fmt::format("must be {}, got {}", Describe(), value);
}

std::string Range::Check(float value) const {
  // Formatting the float itself shows 0.1f as 0.1; widened to double it would read
  // 0.10000000149011612.
  return Contains(value) ? "" : fmt::format("must be {}, got {}", Describe(), value);
}

std::string Range::Check(Vector2 value) const {
  for (float v : {value.x, value.y})
    if (std::string reason = Check(v); !reason.empty()) return reason;
  return "";
}

std::string Range::Check(Vector3 value) const {
  for (float v : {value.x, value.y, value.z})
    if (std::string reason = Check(v); !reason.empty()) return reason;
  return "";
}

std::string Range::Describe() const {
  if (low_ && high_) {
    if (!low_->open && !high_->open) return fmt::format("{}..{}", low_->value, high_->value);
    return fmt::format("{} {} and {} {}", low_->open ? "above" : "at least", low_->value,
                       high_->open ? "below" : "at most", high_->value);
  }
  if (low_) return low_->open ? fmt::format("above {}", low_->value) : fmt::format("{} or more", low_->value);
  if (high_) return high_->open ? fmt::format("below {}", high_->value) : fmt::format("{} or less", high_->value);
  return "any number";
}

}  // namespace Platform
