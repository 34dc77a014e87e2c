#include "flow/timer.h"

#include "flow/difficulty.h"
#include "platform/time.h"

void Timer::BeforeFirstFrame() {
  amount = Difficulty::manager->ovenTimer();
  _time = 0;
}

void Timer::OnFrame() {
  if (!(amount > 0)) {
    _time = 0;
    fill->SetFillAmount(0);
    return;
  }
  _time += Platform::Time::FrameDuration();
  if (_time >= amount) {
    OnTimer.Invoke();
    _time = 0;
  }
  fill->SetFillAmount(static_cast<float>(_time / amount));
}
