#pragma once
// A level played from scratch by the autoplayer in a fresh engine (progress in memory, log captured), as the
// benchmarks drive it: frame by frame, counting physics steps and nodes made, and timing the steps. Headless,
// or in a window as a player's game runs (the window's input with the bot's finger, drawn straight into it and
// presented each frame, in fixed frames of 1/60 s).
#include <chrono>
#include <memory>
#include <vector>

#include "app/window_loop.h"
#include "autoplay/autoplayer.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "stats.h"

class LevelRun : private Platform::EngineObserver {
 public:
  // Exits with a line on stderr when windowed and no window can be opened.
  LevelRun(int level, unsigned seed, bool windowed = false);
  ~LevelRun() override;
  LevelRun(const LevelRun&) = delete;
  LevelRun& operator=(const LevelRun&) = delete;

  // The autoplayer's touch for the coming frame, then one frame of 1/60 s (with a window: begun, stepped,
  // drawn and presented as the game's windowed loop does).
  void Frame();
  // Runs frames until this many physics steps have passed since the level started, or it ended.
  void RunToStep(long long step);
  // True once the level ended (won or lost).
  bool Ended() const { return !autoplayer_.Results().empty(); }

  long long Frames() const { return frames_; }
  long long Steps() const { return steps_; }
  long long NodesCreated() const { return nodesCreated_; }
  // Wall time of each physics step (components' calls and the world's step) since the last call.
  std::vector<double> TakeStepSeconds();

  Platform::Engine& engine() { return engine_; }
  Autoplayer& autoplayer() { return autoplayer_; }
  // The window, when windowed.
  WindowLoop* window() { return window_.get(); }

 private:
  void PhysicsStepBegins() override { stepStart_ = std::chrono::steady_clock::now(); }
  void PhysicsStepEnded() override;
  void NodeCreated(const Platform::SceneNode&) override { ++nodesCreated_; }

  Platform::ScopedLogCapture quiet_;
  std::unique_ptr<Platform::Store> store_;
  Platform::Engine engine_;
  Platform::ScriptedInput input_;
  Autoplayer autoplayer_;
  std::unique_ptr<WindowLoop> window_;
  long long frames_ = 0;
  long long steps_ = 0;
  long long nodesCreated_ = 0;
  std::chrono::steady_clock::time_point stepStart_;
  std::vector<double> stepSeconds_;
};
