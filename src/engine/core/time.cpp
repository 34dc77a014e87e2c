/*
 * Holds the one game clock of the program and answers every read from it, so whatever is written
 * through MutableClock shows in the next read.
 */
#include "engine/core/time.h"

namespace Platform::Time {
namespace {
Clock clock;
}

float FrameDuration() { return clock.frameDuration; }
float PhysicsStepDuration() { return clock.physicsStepDuration; }
float GameTime() { return static_cast<float>(clock.gameTime); }
long long FrameCount() { return clock.frameCount; }
int TargetFrameRate() { return clock.targetFrameRate; }
void SetTargetFrameRate(int framesPerSecond) { clock.targetFrameRate = framesPerSecond; }
Clock& MutableClock() { return clock; }

}  // namespace Platform::Time
