#pragma once
#include "engine/animation/animation.h"
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"
#include "input/input_manager.h"
#include "input/steered.h"

// Moves a character over the floor with the physics engine: steering from an input source becomes a
// horizontal velocity with acceleration, damping and a speed cap; the character turns toward where it goes
// and tilts to the ground; it knows whether it stands on something and feeds the animator.
class Player : public Steered {
 public:
  PLATFORM_COMPONENT_NAME("Player")

  // Fraction of the remaining turn done per physics step.
  static constexpr float T = 0.2f;
  // Copied from the body by UpdatePosition().
  static Platform::Vector3 position;

  Platform::Ref<InputManager> input;

  void SteerWith(InputManager& source) override { input = &source; }
  Platform::Ref<Platform::Animator> animator;
  float maximumSpeed = 5;
  float acceleration = 25;
  // Fraction of horizontal velocity lost per 1/100 s on the ground.
  float damping = 0.5f;
  bool inAir = false;
  Platform::Vector3 groundNormal{0, 1, 0};
  float _damping = 0.5f;
  Platform::Ref<Platform::RigidBody> body;

  // Copies the body's position into the class-wide position.
  void UpdatePosition();

 protected:
  void OnCreated() override;
  void OnPhysicsStep() override;
  void OnFrame() override;

 private:
  void CheckGround();
  void Move(float dt);
};
