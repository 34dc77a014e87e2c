#include "autoplay/run_lengths.h"

#include "pizza/pizza.h"

namespace {

// The first draw at which Pizza::RunLength reaches `length`, found by halving (it only grows with the draw).
float Threshold(int length) {
  if (Pizza::RunLength(1.0f) < length) return 1;
  double low = 0, high = 1;
  for (int i = 0; i < 40; ++i) {
    const double mid = (low + high) / 2;
    (Pizza::RunLength(static_cast<float>(mid)) >= length ? high : low) = mid;
  }
  return static_cast<float>(high);
}

}  // namespace

std::array<float, 3> RunLengthChances(bool multi) {
  if (!multi) return {1, 0, 0};
  const float two = Threshold(2), three = Threshold(3);
  return {two, three - two, 1 - three};
}
