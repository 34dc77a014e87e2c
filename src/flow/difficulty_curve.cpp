#include "flow/difficulty_curve.h"

#include <limits>

#include "foundation/math.h"

namespace DifficultyCurve {

Values For(float L) {
  // Named, not brought in with a using-directive: <cmath>'s float overloads of log and floor would be as good
  // a match on some standard libraries (libc++), and these are the curve's base-10 log and integer floor.
  namespace M = Utility::Math::MathExtensions;
  const int b = M::floor(0.75f * M::log(L) + M::log(0.33f * L));
  Values v{};
  v.ovenCapacity = b + 2;
  v.slotCount = b + 2;
  v.ovenTimer = M::log(L) * -0.5f + 3.2f;
  v.matchProb = M::clamp(1.0f / (M::log(L + 1.0f) * -1.5f) + 1.0f, 0.0f, 1.0f);
  v.targetPizza = M::floor(M::clamp(5.0f * static_cast<float>(M::floor(2.5f * M::log(L))), 1.0f, 100.0f));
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
