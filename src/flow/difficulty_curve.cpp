#include "flow/difficulty_curve.h"

#include <limits>

#include "foundation/math.h"

namespace DifficultyCurve {

Values For(float L) {
  using namespace Utility::Math::MathExtensions;
  const int b = floor(0.75f * log(L) + log(0.33f * L));
  Values v{};
  v.ovenCapacity = b + 2;
  v.slotCount = b + 2;
  v.ovenTimer = log(L) * -0.5f + 3.2f;
  v.matchProb = clamp(1.0f / (log(L + 1.0f) * -1.5f) + 1.0f, 0.0f, 1.0f);
  v.targetPizza = floor(clamp(5.0f * static_cast<float>(floor(2.5f * log(L))), 1.0f, 100.0f));
  return v;
}

int MaxPlayableLevel() {
  // The oven interval falls as the level grows: find the last level where it is still positive.
  static const int highest = [] {
    int low = 1, high = std::numeric_limits<int>::max();
    while (low < high) {
      const int middle = low + (high - low) / 2 + 1;
      if (For(static_cast<float>(middle)).ovenTimer > 0)
        low = middle;
      else
        high = middle - 1;
    }
    return low;
  }();
  return highest;
}

}  // namespace DifficultyCurve
