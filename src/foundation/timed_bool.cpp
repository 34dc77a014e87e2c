#include "foundation/timed_bool.h"

#include <algorithm>

#include "engine/core/time.h"

namespace Utility::Scheduling {

TimedBool::TimedBool(float timer, bool value) : timer(timer), _value(value) {
  if (value) _timer = timer;
}

void TimedBool::Set(bool v) {
  if (v) _timer = timer;
  _value = v;
}

void TimedBool::OnUpdate() {
  _timer = std::max(_timer - Platform::Time::FrameDuration(), 0.0f);
  if (!(_timer > 0)) _value = false;
}

}  // namespace Utility::Scheduling
