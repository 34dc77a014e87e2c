// Tweens of values reached through a getter and a setter.
#include "engine/animation/tween.h"

namespace Platform::Tweens {
namespace {

// Shared by the float, vector and colour tweens. The lambda given to Custom reads the start and
// returns the writer, so the start is what get returns when that lambda runs, not when the tween
// is built. From 2 to 6, t = 0.25 writes 3.
template <class T>
Tween Between(std::function<T()> get, std::function<void(T)> set, T end, float duration, TweenTarget target) {
  return Custom(std::move(target), duration, [get = std::move(get), set = std::move(set), end] {
    const T start = get();
    // glm::mix is exact at both ends, so the tween lands on end itself.
    return TweenWriter([set, start, end](float t) { set(glm::mix(start, end, t)); });
  });
}

}  // namespace

Tween FloatTo(std::function<float()> get, std::function<void(float)> set, float end, float duration,
              TweenTarget target) {
  return Between(std::move(get), std::move(set), end, duration, std::move(target));
}

Tween VectorTo(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration,
               TweenTarget target) {
  return Between(std::move(get), std::move(set), end, duration, std::move(target));
}

Tween ColorTo(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration,
              TweenTarget target) {
  return Between(std::move(get), std::move(set), end, duration, std::move(target));
}

Tween AlphaTo(std::function<Color()> get, std::function<void(Color)> set, float alpha, float duration,
              TweenTarget target) {
  return Custom(std::move(target), duration, [get = std::move(get), set = std::move(set), alpha] {
    const float start = get().a;
    // get and set are copied into the writer, which leaves the outer lambda able to run again.
    return TweenWriter([get, set, start, alpha](float t) {
      // The colour is read afresh at each write, so changes made elsewhere to its other channels
      // during the tween are kept.
      Color c = get();
      c.a = glm::mix(start, alpha, t);
      set(c);
    });
  });
}

}  // namespace Platform::Tweens
