/*
 * Evaluates keyed channels: one shared search finds the keys around a time, and each value type
 * supplies its own blend.
 */
#include "engine/animation/animation_clip.h"

#include "engine/animation/tween.h"

namespace Platform {

namespace {

template <class V, class Blend>
V Sample(const std::vector<ClipKey<V>>& keys, float t, Blend blend) {
  if (t <= keys.front().time) return keys.front().value;
  // The first key later than t closes the span. For keys at 0, 1 and 3, time 1.5 lies between the
  // last two with raw progress 0.25. Strictly rising times keep the divisor positive.
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t < keys[i].time) {
      const ClipKey<V>& from = keys[i - 1];
      const float progress = EaseAt(from.ease, (t - from.time) / (keys[i].time - from.time));
      // Skipping the blend returns the key's value exactly, without rounding.
      return progress == 0 ? from.value : blend(from.value, keys[i].value, progress);
    }
  }
  return keys.back().value;
}

}  // namespace

Vector3 SampleKeys(const std::vector<ClipKey<Vector3>>& keys, float t) {
  return Sample(keys, t, [](Vector3 a, Vector3 b, float p) { return a + (b - a) * p; });
}

Quaternion SampleKeys(const std::vector<ClipKey<Quaternion>>& keys, float t) {
  // glm's blend takes the short way and, unlike Slerp, follows eases that overshoot.
  return Sample(keys, t, [](Quaternion a, Quaternion b, float p) { return glm::normalize(glm::slerp(a, b, p)); });
}

}  // namespace Platform
