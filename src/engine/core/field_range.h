#pragma once
// The values a number field of content accepts, declared beside the field: Field("speed", &T::speed,
// Above(0)), Field("weight", &T::weight, Between(0, 1)), Field("angle", &T::angle, Above(0).Below(180)).
#include <optional>
#include <string>

#include "engine/core/math_types.h"

namespace Platform {

class Range {
 public:
  // Adds an upper bound: at most hi, or below hi.
  Range AtMost(double hi) const;
  Range Below(double hi) const;

  // Why the value is outside the range ("must be above 0, got -1"), or "" when it is inside; a vector is inside
  // when each of its components is.
  std::string Check(double value) const;
  std::string Check(float value) const;
  std::string Check(int value) const { return Check(static_cast<double>(value)); }
  std::string Check(Vector2 value) const;
  std::string Check(Vector3 value) const;

  // The accepted values in words: "0 or more", "above 0", "0..1", "above 0 and at most 1".
  std::string Describe() const;

 private:
  friend Range AtLeast(double lo);
  friend Range Above(double lo);
  friend Range Between(double lo, double hi);
  struct Bound {
    double value;
    bool open;  // the bound itself is outside
  };
  template <class N>
  bool Contains(N value) const;
  std::optional<Bound> low_;
  std::optional<Bound> high_;
};

// lo or more.
Range AtLeast(double lo);
// Above lo.
Range Above(double lo);
// lo..hi, both ends included.
Range Between(double lo, double hi);

}  // namespace Platform
