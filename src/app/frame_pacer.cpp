/*
 * Times each frame from one BeginFrame to the next and lets EndFrame sleep until a deadline that
 * moves on by one period per frame. Call BeginFrame first: without a running deadline, EndFrame
 * counts from the start time stored there.
 */
#include "app/frame_pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
void SleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
}  // namespace

FramePacer::FramePacer(bool fixedFrames, Clock now, Sleep sleep)
    : fixedFrames_(fixedFrames),
      now_(now ? std::move(now) : Clock(SteadySeconds)),
      sleep_(sleep ? std::move(sleep) : Sleep(SleepSeconds)) {}

float FramePacer::BeginFrame() {
  const double now = now_();
  const double real = started_ ? now - frameStart_ : kFixedFrame;
  started_ = true;
  frameStart_ = now;
  if (fixedFrames_) return kFixedFrame;
  return static_cast<float>(std::clamp(real, 0.0, static_cast<double>(kLongestFrame)));
}

void FramePacer::EndFrame(int framesPerSecond) {
  if (framesPerSecond <= 0) {
    hasDeadline_ = false;
    return;
  }
  const double period = 1.0 / framesPerSecond;
  // At 50 frames a second the deadlines are 0.02, 0.04, 0.06: work ending at 0.045 skips its wait,
  // and the next frame still aims for 0.06.
  deadline_ = hasDeadline_ ? deadline_ + period : frameStart_ + period;
  hasDeadline_ = true;
  const double now = now_();
  if (deadline_ < now - period) deadline_ = now;  // far behind: no rush to catch up
  if (now < deadline_) sleep_(deadline_ - now);
}
