#include "foundation/scheduling.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Utility::Scheduling {

void Task::After(float delay) const {
  Platform::Component* r = runner.get();
  if (!r || !r->IsRunning()) {
    Platform::Log::Warning("InactiveScript: aborting coroutine.");
    return;
  }
  r->engine().StartRoutine(*r, IRun(delay, action));
}

Platform::Routine Task::IRun(float delay, Trigger action) {
  co_await Platform::WaitSeconds{delay};
  action();
  co_await Platform::WaitFrames{1};
}

}  // namespace Utility::Scheduling

void Latte::Run(Utility::Scheduling::Trigger r, std::uint32_t p) {
  if (p < priority) return;
  next = std::move(r);
  priority = p;
}

void Latte::OnFrame() {
  if (!(cnt > 0) && next) {
    // Run a copy: the action may call Run, which reassigns `next` while it executes.
    const Utility::Scheduling::Trigger action = next;
    action();
    next = nullptr;
    priority = 0;
    cnt = 1 / frequency;
  } else {
    cnt -= Platform::Time::FrameDuration();
  }
}

// Content outside the editor's range would stall the throttle (0) or make it meaningless (negative).
void Latte::AfterLoad() { frequency = std::clamp(frequency, 1.0f, 50.0f); }
