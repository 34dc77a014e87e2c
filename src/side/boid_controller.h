#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"
#include "input/input_manager.h"

// Steers one member of a flock in the horizontal plane: separation, cohesion and alignment over the members
// within `range`, plus wall avoidance by 36 rays. It moves nothing itself; a locomotion reads its dx and dy
// like a joystick's. Members are found through their colliders on the layer "Boid", walls on "Wall".
// Predators are fled five times as hard and neither gathered around nor followed; leaders are not avoided.
class BoidController : public InputManager {
 public:
  PLATFORM_COMPONENT_NAME("BoidController")

  enum class Type { Boid = 0, Predator = 1, Leader = 2 };

  // Number of wall rays, one every 10 degrees.
  static constexpr int kWallRays = 36;
  // The wall ray directions: k-th is (sin 10k deg, 0, cos 10k deg).
  static const std::array<Platform::Vector3, kWallRays>& WallDirections();

  // This member's kind, as the others see it.
  Type type = Type::Boid;
  // Radius of the neighbourhood and length of the wall rays (editor range 0..10).
  float range = 5;
  // Scale of the output (editor range 0..10); randomised once at start and limited to 0..4.
  float speed = 1;
  // Weights of the four rules, each used clamped into 0..1.
  float seperationForce = 1;
  float coherenceForce = 1;
  float alignmentForce = 1;
  float wallAvoidance = 1;
  // This member's rigid body, whose velocity the others align with; the body on the same object unless set.
  Platform::Ref<Platform::RigidBody> body;

  float dx() const override { return _dx; }
  float dy() const override { return _dy; }
  bool action() const override { return false; }
  // The four rules' weighted sum of the last frame, before it was normalised; zero without neighbours.
  Platform::Vector3 steering() const { return steer_; }

 protected:
  void OnCreated() override;
  void BeforeFirstFrame() override;
  void OnFrame() override;

 private:
  // Fills neighbours_ with the members around this one (this one left out).
  void GetNeighbors(float radius);
  // The three neighbour rules over neighbours_, which must not be empty, each already divided by N.
  struct NeighbourRules {
    Platform::Vector3 seperation{0, 0, 0};
    Platform::Vector3 coherence{0, 0, 0};
    Platform::Vector3 alignment{0, 0, 0};
  };
  NeighbourRules NeighbourRulesAt(Platform::Vector3 p) const;
  Platform::Vector3 WallAvoidance(Platform::Vector3 p);

  float _dx = 0;
  float _dy = 0;
  Platform::Vector3 steer_{0, 0, 0};
  std::uint32_t boidMask_ = 0;
  std::uint32_t wallMask_ = 0;
  // Query storage shared by every member (they run one after another on the game thread), kept so that a
  // steady frame allocates nothing.
  static std::vector<Platform::Collider*> colliders_;
  static std::vector<const BoidController*> neighbours_;
  static std::array<std::optional<Platform::RayHit>, kWallRays> wallHits_;
};
