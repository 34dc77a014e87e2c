#pragma once
#include <memory>

#include "characters/follower_config.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

// Trails one target and turns toward another, with per-axis smoothing, offsets, an optional distance catch-up
// and a ramp that fades the motion in when following starts and out when it stops.
class Follower : public Platform::Component, public FollowerConfig::User {
 public:
  PLATFORM_COMPONENT_NAME("Follower")
  enum class State { Waiting = 0, Following = 1 };
  enum class UpdatePhase { Normal = 0, Late = 1, Fixed = 2 };

  State state = State::Waiting;
  UpdatePhase phase = UpdatePhase::Normal;
  std::shared_ptr<FollowerConfig> config;
  Platform::Ref<Platform::SceneNode> followTarget;
  Platform::Ref<Platform::SceneNode> lookAtTarget;
  Platform::Vector3 positionOffset{0, 0, 0};
  Platform::Vector3 rotationOffset{0, 0, 0};
  float speedCoeff = 0;

  // Trails t from now on.
  void Follow(Platform::Ref<Platform::SceneNode> t);
  // Looks at t from now on.
  void LookAt(Platform::Ref<Platform::SceneNode> t);
  // Glides to a halt; the targets stay set.
  void Stop() { state = State::Waiting; }
  // Snaps to the goal at once, without smoothing or ramp.
  void ApplyTransform() override;
  const FollowerConfig* Tuning() const override { return config.get(); }
  // One update over dt seconds (run by the phase's engine step).
  void Step(float dt);

  Platform::Vector3 smoothedPositionOffset() const { return _positionOffset; }

 protected:
  void BeforeFirstFrame() override;
  void OnFrame() override;
  void AfterFrame() override;
  void OnPhysicsStep() override;

 private:
  void WorldMove(float rate);
  void LocalMove(float rate);
  void Turn(float rate);
  Platform::Vector3 Gains(Platform::Vector3 gap, float rate) const;

  Platform::Vector3 _positionOffset{0, 0, 0};
  Platform::Vector3 _rotationOffset{0, 0, 0};
};
