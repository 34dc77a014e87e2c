#include "engine/core/routine.h"

#include <algorithm>

#include "engine/core/time.h"

namespace Platform {

bool Routine::Ready(long long frame, double gameTime) const {
  if (Done()) return false;
  const Wait& wait = handle_.promise().wait;
  if (frame <= wait.afterFrame) return false;
  return wait.kind != Wait::Kind::Seconds || gameTime >= wait.until;
}

void Routine::Resume() {
  if (!Done()) handle_.resume();
}

void WaitSeconds::await_suspend(Routine::Handle handle) const noexcept {
  const auto& clock = Time::MutableClock();
  // A tiny tolerance keeps a 0.3 s wait from slipping a frame on float rounding of the frame sum.
  handle.promise().wait = {Routine::Wait::Kind::Seconds, clock.gameTime + seconds - 1e-6, clock.frameCount};
}

void WaitFrames::await_suspend(Routine::Handle handle) const noexcept {
  const auto& clock = Time::MutableClock();
  handle.promise().wait = {Routine::Wait::Kind::Frames, 0, clock.frameCount + std::max(frames, 1) - 1};
}

}  // namespace Platform
