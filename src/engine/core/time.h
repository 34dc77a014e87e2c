#pragma once

namespace Platform::Time {

// Duration of the current frame, in seconds of game time.
float FrameDuration();
// Duration of one physics step (fixed, 0.02 s by default).
float PhysicsStepDuration();
// Seconds of game time since the engine started.
float GameTime();
// Frames begun since the engine started; the first frame is 1.
long long FrameCount();
// The frame rate the game asks for; 0 means "as fast as the backend allows".
int TargetFrameRate();
// Asks for a target frame rate.
void SetTargetFrameRate(int framesPerSecond);

// Written by the frame loop only; tests may drive it directly for code that reads the clock.
struct Clock {
  float frameDuration = 0;
  float physicsStepDuration = 0.02f;
  double gameTime = 0;
  long long frameCount = 0;
  int targetFrameRate = 0;
};
Clock& MutableClock();

}  // namespace Platform::Time
