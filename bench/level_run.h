#pragma once
// A level played from scratch by the autoplayer in a fresh headless engine (progress in memory, log captured),
// as the benchmarks drive it: frame by frame, counting physics steps and nodes made, and timing the steps.
#include <chrono>
#include <memory>
#include <vector>

#include "autoplay/autoplayer.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "stats.h"

class LevelRun : private Platform::EngineObserver {
 public:
  LevelRun(int level, unsigned seed);
  ~LevelRun() override;
  LevelRun(const LevelRun&) = delete;
  LevelRun& operator=(const LevelRun&) = delete;

  // The autoplayer's touch for the coming frame, then one frame of 1/60 s.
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

 private:
  void PhysicsStepBegins() override { stepStart_ = std::chrono::steady_clock::now(); }
  void PhysicsStepEnded() override;
  void NodeCreated(const Platform::SceneNode&) override { ++nodesCreated_; }

  Platform::ScopedLogCapture quiet_;
  std::unique_ptr<Platform::Store> store_;
  Platform::Engine engine_;
  Platform::ScriptedInput input_;
  Autoplayer autoplayer_;
  long long frames_ = 0;
  long long steps_ = 0;
  long long nodesCreated_ = 0;
  std::chrono::steady_clock::time_point stepStart_;
  std::vector<double> stepSeconds_;
};
