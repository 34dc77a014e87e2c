#include "flow/timer.h"

#include "engine/core/time.h"
#include "flow/difficulty.h"

void Timer::BeforeFirstFrame() {
  amount = Difficulty::manager->ovenTimer();
  _time = 0;
}

void Timer::OnFrame() {
  _time += Platform::Time::FrameDuration();
  // A period of 0 or less (or NaN) is over as soon as a frame has passed.
  const bool positive = amount > 0;
  if (!positive || _time >= amount) {
    OnTimer.Invoke();
    _time = 0;
  }
  fill->SetFillAmount(positive ? static_cast<float>(_time / amount) : 0.0f);
}
