#pragma once
// Order statistics of measured values.
#include <algorithm>
#include <cmath>
#include <vector>

// The value below which the share p (0..1) of the values lies (0 for none).
inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  const auto at = std::min(values.size() - 1, static_cast<size_t>(std::floor(p * static_cast<double>(values.size()))));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
  return values[at];
}

inline double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }
