#pragma once
// Rigid-body physics: bodies whose velocity and pose game code reads and sets directly, box, sphere and capsule
// colliders (solid or trigger), trigger-enter notifications, ray casts, box sweeps and overlap queries, and the
// 32-layer collision matrix. Surfaces are frictionless and do not bounce: characters steer by setting velocities.
//
// A collider moves with the rigid body on its node or on the nearest ancestor (its attached body); a collider
// without one is static and follows its node wherever code or tweens move it. A body's node follows the body
// after every physics step; moving the node of a body by code places the body there.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math_types.h"

namespace Platform {

class ComponentRegistry;
class Collider;
class Content;
namespace Physics {
class World;
}

namespace PhysicsDetail {
struct BodyState;
struct ColliderState;
class WorldImpl;
}  // namespace PhysicsDetail

// How a query treats trigger colliders.
enum class QueryTriggers {
  UseGlobal,  // as the world's "queries hit triggers" setting says (true unless changed)
  Ignore,
  Collide,
};

// The nearest thing a ray or a sweep met.
struct RayHit {
  Collider* collider = nullptr;
  Vector3 point{0, 0, 0};   // world point of first contact
  Vector3 normal{0, 0, 0};  // surface normal there, facing the caster
  float distance = 0;       // travelled along the direction until contact
};

// A body simulated by the physics world, moved by gravity, collisions and the velocity code gives it.
class RigidBody final : public Component {
 public:
  PLATFORM_COMPONENT_NAME("RigidBody")
  ~RigidBody() override;

  float mass = 1;
  bool useGravity = true;
  // Moved only by code (its node or SetPosition); pushes dynamic bodies but nothing pushes it.
  bool isKinematic = false;
  // Collisions never turn the body; code still may.
  bool freezeRotation = false;
  // The simulation turns the body about the world y axis only (angular velocity about x and z is dropped),
  // so a character stays upright; code still may set any rotation.
  bool freezeTilt = false;
  // Linear damping: each step the velocity shrinks by the factor 1 / (1 + drag * step).
  float drag = 0;

  // World position of the body's node as the simulation has it.
  Vector3 Position() const;
  // Places the body (and its node) at once, keeping its velocity.
  void SetPosition(Vector3 position);
  // World rotation of the body's node as the simulation has it.
  Quaternion Rotation() const;
  // Turns the body (and its node) at once.
  void SetRotation(Quaternion rotation);
  // Linear velocity, world units per second.
  Vector3 Velocity() const;
  // Replaces the linear velocity; the next step moves the body with it.
  void SetVelocity(Vector3 velocity);
  // Angular velocity, radians per second about each world axis.
  Vector3 AngularVelocity() const;
  // Replaces the angular velocity.
  void SetAngularVelocity(Vector3 velocity);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsDetail::WorldImpl;
  friend class Physics::World;
  PhysicsDetail::BodyState* state_ = nullptr;  // set while the body is in a world
  Vector3 velocity_{0, 0, 0};                  // kept while it is not
  Vector3 angularVelocity_{0, 0, 0};
};

// A shape on a node that bodies collide with, or, as a trigger, that reports what enters it. Sizes are in the
// node's local units: the node's scale applies.
class Collider : public Component {
 public:
  ~Collider() override;

  // A trigger reports contacts (OnTriggerContact on both nodes) and blocks nothing.
  bool isTrigger = false;
  // Centre of the shape in the node's local space.
  Vector3 center{0, 0, 0};

  // The rigid body this collider moves with (on its node or the nearest ancestor), or nullptr when static.
  RigidBody* AttachedBody() const;

 protected:
  // Only the shapes below are colliders.
  Collider() = default;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsDetail::WorldImpl;
  PhysicsDetail::ColliderState* state_ = nullptr;  // set while the collider is in a world
};

// An oriented box aligned with its node's axes.
class BoxCollider final : public Collider {
 public:
  PLATFORM_COMPONENT_NAME("BoxCollider")
  // Edge lengths.
  Vector3 size{1, 1, 1};
};

class SphereCollider final : public Collider {
 public:
  PLATFORM_COMPONENT_NAME("SphereCollider")
  float radius = 0.5f;
};

// A capsule along its node's y axis.
class CapsuleCollider final : public Collider {
 public:
  PLATFORM_COMPONENT_NAME("CapsuleCollider")
  float radius = 0.5f;
  // Overall length, both caps included; never shorter than the two caps.
  float height = 2;
};

// Declares the physics components and their content fields: RigidBody (mass, useGravity, isKinematic,
// freezeRotation, freezeTilt, drag), BoxCollider (center, size, isTrigger), SphereCollider (center, radius,
// isTrigger), CapsuleCollider (center, radius, height, isTrigger).
void RegisterPhysicsComponents(ComponentRegistry& registry);

namespace Physics {

// Every layer but the third ("IgnoreRaycast"): what queries look at unless told otherwise.
inline constexpr std::uint32_t kDefaultLayers = ~(1u << 2);
// No limit on a ray's or a sweep's length.
inline constexpr float kUnlimited = std::numeric_limits<float>::infinity();

// The physics of one engine. Each physics step it takes the poses of moved nodes, advances the simulation by
// exactly one fixed step, writes the bodies' poses back to their nodes and then delivers trigger-enter
// notifications: once when two colliders, one of them a trigger, start touching or pass through each other
// within the step, and again only after they separated. Passing through counts however the collider moved: by
// the simulation, or by code or a tween since the previous step (swept in a straight line from where that step
// left it; a collider new to the world starts where its first step finds it). Queries see every change made
// before them.
class World final : public EngineSystem {
 public:
  // Reads the layer matrix from the content asset "physics/layers" when the engine has content: {"ignore":
  // [["LayerA", "LayerB"], ...], "queriesHitTriggers": bool}, both optional; bad names throw ContentError.
  explicit World(Engine& engine);
  ~World() override;

  // Whether colliders on layers a and b collide and report trigger contacts (true unless switched off).
  bool LayersCollide(int a, int b) const;
  // Lets colliders on layers a and b collide, or not; throws std::out_of_range for layers outside 0..31.
  void SetLayerCollision(int a, int b, bool collide);
  // The setting that QueryTriggers::UseGlobal follows (true unless changed).
  bool QueriesHitTriggers() const;
  // Changes it for every later query of this world.
  void SetQueriesHitTriggers(bool hit);

  // The nearest collider along the ray, ignoring colliders that contain the origin.
  std::optional<RayHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                                QueryTriggers triggers);
  // The nearest collider that the box meets when swept along direction, ignoring colliders it overlaps at
  // the start and the solids of the body `ignoring` (a character probing from inside its own shape). Half
  // extents may be 0 (a flat box).
  std::optional<RayHit> SweepBox(Vector3 center, Vector3 halfExtents, Vector3 direction, Quaternion orientation,
                                 float maxDistance, std::uint32_t layerMask, QueryTriggers triggers,
                                 const RigidBody* ignoring = nullptr);
  // Colliders touching the oriented box, in creation order.
  std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                    std::uint32_t layerMask, QueryTriggers triggers);
  // Colliders touching the sphere, in creation order.
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask, QueryTriggers triggers);
  // The colliders OverlapBox / OverlapSphere find, written into out (emptied first), so a caller that keeps out
  // allocates nothing once it has grown to fit.
  void OverlapBoxInto(Vector3 center, Vector3 halfExtents, Quaternion orientation, std::uint32_t layerMask,
                      QueryTriggers triggers, std::vector<Collider*>& out);
  void OverlapSphereInto(Vector3 center, float radius, std::uint32_t layerMask, QueryTriggers triggers,
                         std::vector<Collider*>& out);
  // Casts one ray from origin along each direction: hits[i] is what Raycast reports for directions[i]. One pass
  // over the scene finds what the rays may meet, so a fan of rays costs little more than the things it hits.
  // hits must be as long as directions.
  void RaycastFan(Vector3 origin, std::span<const Vector3> directions, float maxDistance, std::uint32_t layerMask,
                  QueryTriggers triggers, std::span<std::optional<RayHit>> hits);

  // The frame loop's physics step.
  void PhysicsStep(float stepDuration) override;

 private:
  friend class Platform::RigidBody;
  friend class Platform::Collider;
  friend class QueryBatch;
  std::unique_ptr<PhysicsDetail::WorldImpl> impl_;
};

// The engine's physics world, made and added to the engine on first use.
World& WorldOf(Engine& engine);

// Checks the content's "physics/layers" asset as a world would read it; throws ContentError for a bad one. The
// content loader calls it, so that a bad file is refused at load rather than when the first collider appears.
void CheckLayerSettings(const Content& content);

// While a batch is open, the queries into kept storage (OverlapBoxInto, OverlapSphereInto, RaycastFan) see the
// world as the first of them brought it up to date with the scene, so one update serves them all. Open one
// around queries between which nothing moves.
class QueryBatch {
 public:
  explicit QueryBatch(World& world);
  // On the current engine's world.
  QueryBatch();
  ~QueryBatch();
  QueryBatch(const QueryBatch&) = delete;
  QueryBatch& operator=(const QueryBatch&) = delete;

 private:
  World& world_;
};

// The calls below act on the current engine's world.

// Whether colliders on layers a and b collide and report trigger contacts.
bool LayersCollide(int a, int b);
// Lets colliders on layers a and b collide, or not.
void SetLayerCollision(int a, int b, bool collide);
// The "queries hit triggers" setting that QueryTriggers::UseGlobal follows (true by default).
bool QueriesHitTriggers();
// Changes it for every later query.
void SetQueriesHitTriggers(bool hit);
// The nearest collider along the ray from origin (direction need not be unit length).
std::optional<RayHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance = kUnlimited,
                              std::uint32_t layerMask = kDefaultLayers,
                              QueryTriggers triggers = QueryTriggers::UseGlobal);
// The nearest collider met by the box swept from center along direction, skipping the solids of `ignoring`.
std::optional<RayHit> SweepBox(Vector3 center, Vector3 halfExtents, Vector3 direction,
                               Quaternion orientation = Quaternion(1, 0, 0, 0), float maxDistance = kUnlimited,
                               std::uint32_t layerMask = kDefaultLayers,
                               QueryTriggers triggers = QueryTriggers::UseGlobal, const RigidBody* ignoring = nullptr);
// Colliders touching the oriented box, in creation order.
std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = Quaternion(1, 0, 0, 0),
                                  std::uint32_t layerMask = kDefaultLayers,
                                  QueryTriggers triggers = QueryTriggers::UseGlobal);
// Colliders touching the sphere, in creation order.
std::vector<Collider*> OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask = kDefaultLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal);
// The colliders OverlapBox / OverlapSphere find, written into out (emptied first) without allocating once out fits.
void OverlapBoxInto(Vector3 center, Vector3 halfExtents, Quaternion orientation, std::uint32_t layerMask,
                    QueryTriggers triggers, std::vector<Collider*>& out);
void OverlapSphereInto(Vector3 center, float radius, std::uint32_t layerMask, QueryTriggers triggers,
                       std::vector<Collider*>& out);
// One ray from origin along each direction, hits[i] as Raycast reports it (hits as long as directions).
void RaycastFan(Vector3 origin, std::span<const Vector3> directions, float maxDistance, std::uint32_t layerMask,
                QueryTriggers triggers, std::span<std::optional<RayHit>> hits);

}  // namespace Physics
}  // namespace Platform
