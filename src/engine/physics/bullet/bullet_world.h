#pragma once
// The physics world on Bullet. Every collider and body that is enabled on an active node has a state here.
// Solid colliders of a body make up the body's shape; every other collider (static, or a trigger, attached or
// not) is a collision object of its own. Triggers never take part in Bullet's contact
// solving: their contacts are found after each step by explicit tests (see bullet_triggers.cpp).
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/scene_node.h"
#include "engine/physics/bullet/bullet_dispatcher.h"
#include "engine/physics/physics.h"

namespace Platform::PhysicsDetail {

inline btVector3 ToBullet(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBullet(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform ToBullet(Vector3 position, Quaternion rotation) {
  return btTransform(ToBullet(rotation), ToBullet(position));
}
inline Vector3 FromBullet(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline Quaternion FromBullet(const btQuaternion& q) {
  return glm::normalize(Quaternion(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                                   static_cast<float>(q.z())));
}

// Notices cheaply that a node's pose relative to an ancestor changed: it keeps the local pose of every node on
// the chain from the node up to (not including) the ancestor, and compares them. Chains none of whose nodes took
// a new value since the capture (by their transform versions) are not compared at all.
class ChainWatch {
 public:
  // With room for a chain a few nodes deeper than most (a pizza in the hands), taken as its collider or body
  // joins the world rather than in a later frame.
  ChainWatch() { links_.reserve(4); }
  // True when the chain from node up to stop (nullptr: the root) differs from the last capture.
  bool Changed(const SceneNode& node, const SceneNode* stop) const {
    if (!captured_) return true;
    return SceneNode::TransformClock() != capturedAt_ && ChangedSinceCapture(node, stop);
  }
  // Remembers the chain as it is now.
  void Capture(const SceneNode& node, const SceneNode* stop);

 private:
  struct Link {
    const SceneNode* node;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  bool ChangedSinceCapture(const SceneNode& node, const SceneNode* stop) const;
  std::vector<Link> links_;
  bool captured_ = false;
  std::uint64_t capturedAt_ = 0;  // the transform clock at the capture
};

// A collider's own fields, to notice edits made by code.
struct ColliderFields {
  bool isTrigger = false;
  Vector3 center{0, 0, 0};
  Vector3 size{0, 0, 0};
  float radius = 0;
  float height = 0;
  bool operator==(const ColliderFields&) const = default;
};

// The shape a collider stands for, in world units (its node's scale applied).
struct WorldShape {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vector3 halfExtents{0, 0, 0};  // box
  float radius = 0;              // sphere, capsule
  float length = 0;              // capsule: distance between the caps' centres
  bool operator==(const WorldShape&) const = default;
  // Volume, to weigh the children of a body for its centre of mass.
  float Volume() const;
};

// Which shape a collider is, or nothing for a type the world does not know.
std::optional<WorldShape::Kind> KindOf(const Collider& collider);
ColliderFields FieldsOf(const Collider& collider, WorldShape::Kind kind);
// Whether the collider's fields are still these (queries check every collider, so this stays inline and cheap).
inline bool FieldsAre(const Collider& c, WorldShape::Kind kind, const ColliderFields& f) {
  if (c.isTrigger != f.isTrigger || c.center != f.center) return false;
  switch (kind) {
    case WorldShape::Kind::Box:
      return static_cast<const BoxCollider&>(c).size == f.size;
    case WorldShape::Kind::Sphere:
      return static_cast<const SphereCollider&>(c).radius == f.radius;
    case WorldShape::Kind::Capsule:
      return static_cast<const CapsuleCollider&>(c).radius == f.radius &&
             static_cast<const CapsuleCollider&>(c).height == f.height;
  }
  return false;
}
WorldShape WorldShapeOf(const Collider& collider, WorldShape::Kind kind, Vector3 lossyScale);
std::unique_ptr<btConvexShape> MakeShape(const WorldShape& dims);

// Collision-object user indices: which kind of state the user pointer holds.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };
// Broadphase groups: static-static pairs and every pair with a trigger stay out of Bullet's own contact solving.
enum Group : int { kDynamicGroup = 1, kStaticGroup = 2, kTriggerGroup = 4 };

class WorldImpl;
struct BodyState;

struct ColliderState {
  WorldImpl* world = nullptr;
  Collider* collider = nullptr;
  WorldShape::Kind kind = WorldShape::Kind::Box;
  std::uint64_t serial = 0;
  ColliderFields fields;  // as the current representation was built
  WorldShape dims;
  std::unique_ptr<btConvexShape> shape;
  std::unique_ptr<btCollisionObject> object;        // own object; null while part of a body's shape
  std::unique_ptr<btCollisionObject> spareObject;   // memory for the next own object, out of the world
  BodyState* body = nullptr;                        // the attached body, if any
  int childIndex = -1;                              // in the body's compound
  btTransform offset = btTransform::getIdentity();  // pose in the attached body's node frame
  ChainWatch watch;
  bool dirty = true;  // rebuild before the next use
  // Where a collider without a body was at the last trigger pass, to sweep it over the way code moved it.
  std::optional<btTransform> passPose;
  bool IsTrigger() const { return fields.isTrigger; }
  int Layer() const { return collider->Node().Layer(); }
};

// The last box sweep that ignored a body (its ground probe), so that the same sweep among unchanged colliders (a
// character standing still) is answered without its time-of-impact tests (bullet_queries.cpp).
struct SweepMemo {
  // A collision object whose bounds the sweep's reach overlapped, in the broadphase's order, and what the sweep
  // read of it.
  struct Candidate {
    const btCollisionObject* object = nullptr;
    bool passes = false;  // the query's filter lets it be hit; the rest only count when it does
    btTransform pose;
    const btCollisionShape* shape = nullptr;
    std::uint64_t serial = 0;  // of the collider behind it
    bool operator==(const Candidate& o) const {
      return object == o.object && passes == o.passes &&
             (!passes || (pose == o.pose && shape == o.shape && serial == o.serial));
    }
  };
  bool valid = false;
  btTransform from, to;
  btVector3 halfExtents{0, 0, 0};
  std::uint32_t mask = 0;
  bool triggers = false;
  std::vector<Candidate> candidates;
  std::optional<RayHit> hit;
};

struct BodySettings {
  float mass = 1;
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
  bool freezeTilt = false;
  bool operator==(const BodySettings&) const = default;
};

// A body's shape is its one solid itself (so that Bullet's continuous detection, which needs a convex shape,
// works for it), or a compound of its solids.
struct BodyState {
  WorldImpl* world = nullptr;
  RigidBody* body = nullptr;
  std::uint64_t serial = 0;
  BodySettings settings;
  std::unique_ptr<btCompoundShape> compound;  // the body's shape unless it has exactly one solid
  std::unique_ptr<btRigidBody> rigid;
  std::vector<ColliderState*> solids;  // by child index when the shape is a compound
  std::vector<ColliderState*> triggers;
  // Where the simulated transform sits in the node's frame: the one solid's pose, or the solids' centre.
  btTransform frame = btTransform::getIdentity();
  btTransform stepStart = btTransform::getIdentity();
  std::optional<btTransform> passPose;  // a kinematic body's pose at the last trigger pass
  ChainWatch watch;
  mutable SweepMemo sweepMemo;  // queries that ignore the body keep it, through their const filter
  bool compoundDirty = true;    // the shape needs rebuilding from the solids
  bool holdsBodies = false;     // another body's node is below this body's node
  bool Dynamic() const { return !settings.isKinematic; }
  // The world pose of the body's node, from the simulated transform.
  btTransform NodeFrame() const;
};

// Which colliders a query reports.
struct QueryFilter {
  std::uint32_t mask = Physics::kDefaultLayers;
  bool triggers = true;
  const BodyState* ignoring = nullptr;  // a body whose solids the query skips
  bool Accepts(const ColliderState& c) const;
};

// A pair of colliders keyed by creation serials, lower first.
using PairKey = std::pair<std::uint64_t, std::uint64_t>;
// A pair in contact: the trigger (of two triggers, the older) first, as its node hears first.
struct Touch {
  PairKey key;
  ColliderState* first;
  ColliderState* second;
};
// The pairs found in one trigger pass; a pair may be noted more than once.
using Touches = std::vector<Touch>;

// Shapes are never thinner than this (world units), so that flat boxes stay well-formed.
inline constexpr double kThinnest = 1e-4;
// Contact distances up to this count as touching.
inline constexpr double kTouching = 1e-5;
// Where an unlimited ray or sweep ends.
inline constexpr double kFarthest = 1e6;

class WorldImpl : public SolidsFilter {
 public:
  WorldImpl();
  ~WorldImpl();
  WorldImpl(const WorldImpl&) = delete;
  WorldImpl& operator=(const WorldImpl&) = delete;

  // --- Membership (component enable / disable) -----------------------------------------------------
  void Add(RigidBody& body);
  void Remove(RigidBody& body);
  void Add(Collider& collider);
  void Remove(Collider& collider);
  // The body in this world nearest up the hierarchy from node, or nullptr.
  static BodyState* NearestBody(const SceneNode& node);

  // --- Bodies ----------------------------------------------------------------------------------------
  // Moves the body to where its node is now, when code moved the node since the body last saw it.
  void FollowNodeIfMoved(BodyState& body);
  // Moves the body to where its node is now.
  void FollowNode(BodyState& body);
  // The same, right after code placed the body's node (RigidBody::SetPosition and SetRotation). When that was
  // the one change since the world last matched the scene, the world matches it still, and the next query
  // need not look for moved nodes.
  void FollowMoveByCode(BodyState& body);

  // --- The step ----------------------------------------------------------------------------------------
  // Brings every state up to date with the scene: moved nodes, edited fields, new attachments.
  void Sync();
  void Step(float duration);

  // --- Layers and queries -----------------------------------------------------------------------------------
  bool LayersCollide(int a, int b) const { return (matrix_[a] >> b) & 1u; }
  void SetLayerCollision(int a, int b, bool collide);
  bool queriesHitTriggers = true;
  QueryFilter Filter(std::uint32_t mask, QueryTriggers triggers) const;
  std::optional<RayHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter);
  std::optional<RayHit> SweepBox(Vector3 center, Vector3 halfExtents, Vector3 direction, Quaternion orientation,
                                 float maxDistance, const QueryFilter& filter);
  std::vector<Collider*> Overlap(const btConvexShape& shape, const btTransform& pose, const QueryFilter& filter);
  // The colliders a box sweep could meet, with what it would read of them, into out; false when one of them
  // is a compound shape, which may change in place.
  bool SweepCandidates(const btBoxShape& box, const btTransform& from, const btTransform& to, const QueryFilter& filter,
                       std::vector<SweepMemo::Candidate>& out) const;
  // Overlap's result written into out; RaycastFan casts every ray against one broad-phase pass's finds
  // (bullet_query_buffers.cpp). Both update the world with the scene once per open query batch.
  int openQueryBatches = 0;
  bool batchSynced = false;
  void SyncForBatchedQuery();
  void SphereContacts(btCollisionObject& probe, btCollisionWorld::ContactResultCallback& collector);
  void OverlapInto(const btConvexShape& shape, const btTransform& pose, const QueryFilter& filter,
                   std::vector<Collider*>& out);
  void RaycastFan(Vector3 origin, std::span<const Vector3> directions, float maxDistance, const QueryFilter& filter,
                  std::span<std::optional<RayHit>> hits);

  // The collider behind a hit on object (childIndex picks a compound's child), or nullptr.
  static ColliderState* ColliderAt(const btCollisionObject* object, int childIndex);
  // Whether a query may find anything in object at all.
  static bool MayPass(const btCollisionObject* object, const QueryFilter& filter);
  // Whether two colliders may report a trigger contact: one is a trigger, they are on different nodes and
  // bodies, and their layers collide.
  bool MayTouch(const ColliderState& a, const ColliderState& b) const;
  // Whether Bullet may solve contacts between two objects: some solid of each on layers that collide.
  bool SolidsMeet(const btCollisionObject& a, const btCollisionObject& b) const override;

  btDiscreteDynamicsWorld& bullet() { return *world_; }

 private:
  // Mass, gravity, constraints and broadphase group from the body's settings; (re)adds it to the world.
  void Configure(BodyState& body);
  void RebuildShape(BodyState& body);
  void PlaceBody(BodyState& body, const btTransform& nodeFrame);
  void PlaceTriggers(BodyState& body);
  void Refresh(ColliderState& collider);
  // Marks the bodies that hold another body below their node.
  void FindHeldBodies();
  void Detach(ColliderState& collider);
  void WriteBack();
  // Trigger contacts (bullet_triggers.cpp).
  // Fills touching_ with every pair in contact, each once, by key.
  void FindTouchingPairs();
  void ContactsOf(ColliderState& trigger, Touches& out);
  void SweepsOf(BodyState& body, std::uint32_t triggerLayers, Touches& out);
  void SweepMovedByCode(ColliderState& collider, std::uint32_t triggerLayers, Touches& out);
  void Sweep(ColliderState& mover, const btTransform& from, const btTransform& to, Touches& out);
  void DeliverTriggerEntries();
  void Notify(const Ref<Collider>& self, const Ref<Collider>& other);
  void ForgetContacts(std::uint64_t serial);

  std::array<std::uint32_t, 32> matrix_;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  // By creation serial; vectors, as every query walks them.
  std::vector<std::unique_ptr<BodyState>> bodies_;
  std::vector<std::unique_ptr<ColliderState>> colliders_;
  bool structureDirty_ = true;
  // The transform clock when the world last matched every node's pose, and the hierarchy clock when it last
  // worked out which bodies hold others.
  std::uint64_t syncedClock_ = 0;
  std::uint64_t nestingClock_ = 0;
  bool synced_ = false;
  std::vector<PairKey> contacts_;  // pairs touching at the end of the last step, sorted
  // Kept between steps so that the trigger pass allocates nothing once warm.
  Touches touching_;
  std::vector<PairKey> nowTouching_;
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered_;
  std::vector<SweepMemo::Candidate> sweepCandidates_;
  std::vector<Ref<Component>> receivers_;
};

}  // namespace Platform::PhysicsDetail
