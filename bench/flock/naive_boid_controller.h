#pragma once
// The flock rules written the plain way, as a reference for BoidController: every rule makes its own
// neighbour query, each query returns a freshly allocated list, and the wall rule casts its 36 rays one by one.
// It must steer exactly like BoidController.
#include <vector>

#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"
#include "input/input_manager.h"
#include "side/boid_controller.h"

class NaiveBoidController : public InputManager {
 public:
  BoidController::Type type = BoidController::Type::Boid;
  float range = 5;
  float speed = 1;
  float seperationForce = 1;
  float coherenceForce = 1;
  float alignmentForce = 1;
  float wallAvoidance = 1;
  Platform::Ref<Platform::RigidBody> body;

  float dx() const override { return _dx; }
  float dy() const override { return _dy; }
  bool action() const override { return false; }

 protected:
  void OnCreated() override;
  void BeforeFirstFrame() override;
  void OnFrame() override;

 private:
  std::vector<NaiveBoidController*> GetNeighbors(float radius);
  Platform::Vector3 Seperation();
  Platform::Vector3 Coherence();
  Platform::Vector3 Alignment();
  Platform::Vector3 WallAvoidance();

  float _dx = 0;
  float _dy = 0;
};
