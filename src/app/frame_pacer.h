#pragma once
// The durations of windowed frames, and the wait that holds them to the game's target frame rate.
#include <functional>

class FramePacer {
 public:
  // Seconds on a steady clock, and a wait of so many seconds; real ones unless a test gives its own.
  using Clock = std::function<double()>;
  using Sleep = std::function<void(double)>;
  static constexpr float kFixedFrame = 1.0f / 60.0f;
  // The longest frame: a stall never moves the game by more than this at once.
  static constexpr float kLongestFrame = 0.1f;

  // Fixed frames last 1/60 s of game time whatever the clock says (runs bounded by frames or seconds).
  explicit FramePacer(bool fixedFrames, Clock now = {}, Sleep sleep = {});

  // Starts a frame and returns its duration: the real time since the previous frame began, at most 0.1 s
  // (1/60 s for the first frame and for fixed frames).
  float BeginFrame();
  // Ends a frame: waits for what is left of 1 / framesPerSecond since the frame began, keeping the average
  // rate after a late frame and starting afresh after a stall. No wait when framesPerSecond is 0 or less.
  void EndFrame(int framesPerSecond);

 private:
  bool fixedFrames_;
  Clock now_;
  Sleep sleep_;
  bool started_ = false;
  double frameStart_ = 0;
  bool hasDeadline_ = false;
  double deadline_ = 0;
};
