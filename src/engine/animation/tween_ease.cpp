/*
 * Turns a tween's linear progress into eased progress by running the matching tweeny curve from 0
 * to 1.
 */
#include <tweeny/easing.h>

#include "engine/animation/tween.h"

namespace Platform {

float EaseAt(Ease ease, float t) {
  // The end points are pinned so that every tween lands on its end value exactly.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return E::sinusoidalIn.run(t, 0.0f, 1.0f);
    case Ease::OutSine:
      return E::sinusoidalOut.run(t, 0.0f, 1.0f);
    case Ease::InOutSine:
      return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
    case Ease::InQuad:
      return E::quadraticIn.run(t, 0.0f, 1.0f);
    case Ease::OutQuad:
      return E::quadraticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuad:
      return E::quadraticInOut.run(t, 0.0f, 1.0f);
    case Ease::InCubic:
      return E::cubicIn.run(t, 0.0f, 1.0f);
    case Ease::OutCubic:
      return E::cubicOut.run(t, 0.0f, 1.0f);
    case Ease::InOutCubic:
      return E::cubicInOut.run(t, 0.0f, 1.0f);
    // The elastic and back curves leave the range 0 to 1 on the way, so a value mixed with the
    // result passes its end, or first backs away from its start, before it settles.
    case Ease::OutElastic:
      return E::elasticOut.run(t, 0.0f, 1.0f);
    case Ease::InBack:
      return E::backIn.run(t, 0.0f, 1.0f);
    case Ease::OutBack:
      return E::backOut.run(t, 0.0f, 1.0f);
  }
  // A value that matches no case above moves linearly.
  return t;
}

}  // namespace Platform
