// The Bullet world: membership of bodies and colliders, keeping them in step with the scene, and the step.
#include "engine/physics/bullet/bullet_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "engine/physics/bullet/bullet_memory.h"

namespace Platform::PhysicsDetail {
namespace {

const btVector3 kGravity(0, -9.81, 0);
// Collision algorithms Bullet keeps ready.
constexpr int kAlgorithmPoolSize = 256;
// Spinning bodies slow down a little, as they have no friction to stop them.
constexpr double kAngularDamping = 0.05;

btTransform NodePose(const SceneNode& node) { return ToBullet(node.Position(), node.Rotation()); }

btTransform Shifted(const btVector3& by) { return btTransform(btQuaternion::getIdentity(), by); }

// A point of node's local space posed in the frame of its ancestor bodyNode (that node's scale applied), from
// local poses only: exact wherever the body goes.
btTransform PoseWithin(const SceneNode& bodyNode, const SceneNode& node, Vector3 point) {
  Quaternion rotation(1, 0, 0, 0);
  for (const SceneNode* n = &node; n != &bodyNode; n = n->Parent()) {
    point = n->LocalPosition() + n->LocalRotation() * (n->LocalScale() * point);
    rotation = n->LocalRotation() * rotation;
  }
  return ToBullet(bodyNode.WorldScale() * point, glm::normalize(rotation));
}

bool Near(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-12 && a.getRotation().angleShortestPath(b.getRotation()) < 1e-6;
}

// Within compound shapes, children meet only when their layers collide. Shapes without a collider (query
// probes) meet everything.
bool ChildShapesMeet(const btCollisionShape* a, const btCollisionShape* b) {
  const auto* ca = static_cast<const ColliderState*>(a->getUserPointer());
  const auto* cb = static_cast<const ColliderState*>(b->getUserPointer());
  return !ca || !cb || ca->world->LayersCollide(ca->Layer(), cb->Layer());
}

template <class Fn>
void ForEachSolid(const btCollisionObject& object, Fn fn) {
  if (object.getUserIndex() == kBodyObject) {
    for (const ColliderState* s : static_cast<const BodyState*>(object.getUserPointer())->solids) fn(*s);
  } else if (object.getUserIndex() == kColliderObject) {
    const auto* c = static_cast<const ColliderState*>(object.getUserPointer());
    if (!c->IsTrigger()) fn(*c);
  }
}

BodySettings SettingsOf(const RigidBody& body) {
  return {body.mass, body.useGravity, body.isKinematic, body.freezeRotation, body.freezeTilt};
}

// Inserts into a list sorted by creation serial (new states mostly go at the end).
template <class State>
State& Insert(std::vector<std::unique_ptr<State>>& list, std::unique_ptr<State> state) {
  const auto at = std::upper_bound(list.begin(), list.end(), state->serial,
                                   [](std::uint64_t serial, const auto& s) { return serial < s->serial; });
  return **list.insert(at, std::move(state));
}

template <class State>
void Erase(std::vector<std::unique_ptr<State>>& list, const State* state) {
  std::erase_if(list, [&](const auto& s) { return s.get() == state; });
}

}  // namespace

btTransform BodyState::NodeFrame() const { return rigid->getWorldTransform() * frame.inverse(); }

bool QueryFilter::Accepts(const ColliderState& c) const {
  const int layer = c.Layer();
  return ((mask >> layer) & 1u) && (triggers || !c.IsTrigger());
}

WorldImpl::WorldImpl() {
  RecycleBulletMemory();
  matrix_.fill(~0u);
  // Bullet's default pools hold 4096 contact manifolds and as many collision algorithms, megabytes cleared at
  // start-up; a kitchen has a few dozen bodies. Past the pool, Bullet takes memory from the heap. Manifolds come
  // from the dispatcher's own store, so Bullet's manifold pool is left with one.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 1;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPoolSize;
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = MakeLayerDispatcher(configuration_.get(), *this);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                     configuration_.get());
  world_->setGravity(kGravity);
  gCompoundChildShapePairCallback = ChildShapesMeet;
  gCompoundCompoundChildShapePairCallback = ChildShapesMeet;
}

WorldImpl::~WorldImpl() {
  for (auto& c : colliders_) {
    if (c->object) world_->removeCollisionObject(c->object.get());
    c->collider->state_ = nullptr;
  }
  for (auto& b : bodies_) {
    world_->removeRigidBody(b->rigid.get());
    b->body->state_ = nullptr;
  }
  bodies_.clear();
  colliders_.clear();
}

void WorldImpl::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) throw std::out_of_range("layers are 0..31");
  if (collide) {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  } else {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  }
}

bool WorldImpl::SolidsMeet(const btCollisionObject& a, const btCollisionObject& b) const {
  // A query's probe belongs to no layer and meets everything (a box probe meets the parts of a compound body
  // through this test).
  const auto isProbe = [](const btCollisionObject& o) {
    return o.getUserIndex() != kColliderObject && o.getUserIndex() != kBodyObject;
  };
  if (isProbe(a) || isProbe(b)) return true;
  bool meet = false;
  ForEachSolid(a, [&](const ColliderState& sa) {
    ForEachSolid(b, [&](const ColliderState& sb) { meet = meet || LayersCollide(sa.Layer(), sb.Layer()); });
  });
  return meet;
}

// ---- Membership -----------------------------------------------------------------------------------------

BodyState* WorldImpl::NearestBody(const SceneNode& node) {
  for (const SceneNode* n = &node; n; n = n->Parent())
    for (const auto& component : n->Components())
      if (auto* body = dynamic_cast<RigidBody*>(component.get()); body && body->state_) return body->state_;
  return nullptr;
}

void WorldImpl::Add(RigidBody& body) {
  if (body.state_) return;
  auto state = std::make_unique<BodyState>();
  state->serial = body.CreationSerial();
  BodyState& b = Insert(bodies_, std::move(state));
  b.world = this;
  b.body = &body;
  b.settings = SettingsOf(body);
  b.compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound.get());
  info.m_friction = 0;
  info.m_restitution = 0;
  info.m_angularDamping = kAngularDamping;
  b.rigid = std::make_unique<btRigidBody>(info);
  b.rigid->setUserPointer(&b);
  b.rigid->setUserIndex(kBodyObject);
  b.rigid->setLinearVelocity(ToBullet(body.velocity_));
  b.rigid->setAngularVelocity(ToBullet(body.angularVelocity_));
  body.state_ = &b;
  Configure(b);
  FollowNode(b);
  structureDirty_ = true;  // colliders below may attach to it
}

void WorldImpl::Remove(RigidBody& body) {
  BodyState* b = body.state_;
  if (!b) return;
  body.velocity_ = FromBullet(b->rigid->getLinearVelocity());
  body.angularVelocity_ = FromBullet(b->rigid->getAngularVelocity());
  // Its colliders stand alone until the next sync attaches them elsewhere or makes them static.
  for (ColliderState* c : b->solids) {
    c->body = nullptr;
    c->childIndex = -1;
    c->dirty = true;
  }
  for (ColliderState* c : b->triggers) {
    c->body = nullptr;
    c->dirty = true;
  }
  world_->removeRigidBody(b->rigid.get());
  body.state_ = nullptr;
  Erase(bodies_, b);
  structureDirty_ = true;
}

void WorldImpl::Add(Collider& collider) {
  const std::optional<WorldShape::Kind> kind = KindOf(collider);
  if (collider.state_ || !kind) return;
  auto state = std::make_unique<ColliderState>();
  state->world = this;
  state->collider = &collider;
  state->kind = *kind;
  state->serial = collider.CreationSerial();
  // A trigger always has a collision object of its own, made at its first sync; its memory is taken now, as the
  // collider spawns.
  if (collider.isTrigger) state->spareObject = std::make_unique<btCollisionObject>();
  collider.state_ = state.get();
  Insert(colliders_, std::move(state));
}

void WorldImpl::Remove(Collider& collider) {
  ColliderState* c = collider.state_;
  if (!c) return;
  Detach(*c);
  ForgetContacts(c->serial);
  collider.state_ = nullptr;
  Erase(colliders_, c);
}

// ---- Bodies ---------------------------------------------------------------------------------------------

void WorldImpl::Configure(BodyState& b) {
  btRigidBody& rigid = *b.rigid;
  if (rigid.isInWorld()) world_->removeRigidBody(&rigid);
  const BodySettings& s = b.settings;
  if (s.isKinematic) {
    rigid.setMassProps(0, btVector3(0, 0, 0));
  } else {
    const btScalar mass = std::max(s.mass, 1e-6f);
    btVector3 inertia(0, 0, 0);
    if (!b.solids.empty()) rigid.getCollisionShape()->calculateLocalInertia(mass, inertia);
    rigid.setMassProps(mass, inertia);
  }
  // Mass props set the static flag for a zero mass; a kinematic body is not static.
  int flags =
      rigid.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (s.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rigid.setCollisionFlags(flags);
  rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rigid.setGravity(s.useGravity && !s.isKinematic ? kGravity : btVector3(0, 0, 0));
  rigid.setAngularFactor(s.freezeRotation ? btVector3(0, 0, 0)
                         : s.freezeTilt   ? btVector3(0, 1, 0)
                                          : btVector3(1, 1, 1));
  // The gyroscopic term turns a spin about y into a wobble about x and z regardless of the angular factor,
  // which would slowly tip an upright character over.
  const int gyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  rigid.setFlags(s.freezeRotation || s.freezeTilt ? rigid.getFlags() & ~gyroscopic : rigid.getFlags() | gyroscopic);
  rigid.updateInertiaTensor();
  // Bullet's own continuous detection keeps fast bodies from passing through solids.
  if (!b.solids.empty()) {
    btVector3 low, high;
    rigid.getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 extent = high - low;
    const btScalar smallest = std::min({extent.x(), extent.y(), extent.z()});
    rigid.setCcdMotionThreshold(0.5 * smallest);
    rigid.setCcdSweptSphereRadius(0.4 * smallest);
  } else {
    rigid.setCcdMotionThreshold(0);
  }
  rigid.forceActivationState(DISABLE_DEACTIVATION);
  if (s.isKinematic)
    world_->addRigidBody(&rigid, kStaticGroup, kDynamicGroup);
  else
    world_->addRigidBody(&rigid, kDynamicGroup, kDynamicGroup | kStaticGroup);
}

void WorldImpl::RebuildShape(BodyState& b) {
  b.compoundDirty = false;
  const btTransform nodeFrame = b.NodeFrame();
  btCollisionShape* shape = nullptr;
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
  if (b.solids.size() == 1) {
    b.frame = b.solids[0]->offset;
    b.solids[0]->childIndex = 0;
    shape = b.solids[0]->shape.get();
  } else {
    // The volume-weighted centre of the solids.
    btVector3 center(0, 0, 0);
    btScalar volume = 0;
    for (const ColliderState* s : b.solids) {
      const btScalar v = std::max<btScalar>(s->dims.Volume(), 1e-12);
      center += s->offset.getOrigin() * v;
      volume += v;
    }
    if (volume > 0) center /= volume;
    b.frame = Shifted(center);
    for (size_t i = 0; i < b.solids.size(); ++i) {
      ColliderState& s = *b.solids[i];
      compound->addChildShape(b.frame.inverse() * s.offset, s.shape.get());
      s.childIndex = static_cast<int>(i);
    }
    shape = compound.get();
  }
  if (b.rigid->isInWorld()) world_->removeRigidBody(b.rigid.get());
  b.rigid->setCollisionShape(shape);
  b.compound = std::move(compound);
  Configure(b);
  PlaceBody(b, nodeFrame);
}

void WorldImpl::PlaceBody(BodyState& b, const btTransform& nodeFrame) {
  const btTransform t = nodeFrame * b.frame;
  b.rigid->setWorldTransform(t);
  // A kinematic body keeps its previous transform, from which Bullet derives the velocity it pushes with.
  if (b.Dynamic()) b.rigid->setInterpolationWorldTransform(t);
  world_->updateSingleAabb(b.rigid.get());
  PlaceTriggers(b);
}

void WorldImpl::PlaceTriggers(BodyState& b) {
  const btTransform frame = b.NodeFrame();
  for (ColliderState* t : b.triggers) {
    t->object->setWorldTransform(frame * t->offset);
    world_->updateSingleAabb(t->object.get());
  }
}

void WorldImpl::FollowNode(BodyState& b) {
  const SceneNode& node = b.body->Node();
  PlaceBody(b, NodePose(node));
  b.watch.Capture(node, nullptr);
}

void WorldImpl::FollowMoveByCode(BodyState& b) {
  const std::uint64_t clock = SceneNode::TransformClock();
  const bool onlyChange = synced_ && syncedClock_ + 1 == clock && b.body->Node().TransformVersion() == clock;
  FollowNode(b);
  // Colliders that move with the body moved with it; a body held below it would not have.
  if (onlyChange && !b.holdsBodies) syncedClock_ = clock;
}

void WorldImpl::FollowNodeIfMoved(BodyState& b) {
  if (b.watch.Changed(b.body->Node(), nullptr)) FollowNode(b);
}

// ---- Keeping up with the scene ------------------------------------------------------------------------

void WorldImpl::Sync() {
  // Nodes need comparing only when some node took a new pose since the world last matched the scene.
  const bool moved = !synced_ || structureDirty_ || SceneNode::TransformClock() != syncedClock_;
  for (auto& b : bodies_) {
    const BodySettings settings = SettingsOf(*b->body);
    if (settings != b->settings) {
      b->settings = settings;
      b->compoundDirty = true;
    }
    if (moved && b->watch.Changed(b->body->Node(), nullptr)) {
      FollowNode(*b);
      // The node's scale may have changed the sizes of its colliders.
      for (ColliderState* c : b->solids) c->dirty = true;
      for (ColliderState* c : b->triggers) c->dirty = true;
    }
  }
  for (auto& c : colliders_) {
    const SceneNode* stop = c->body ? &c->body->body->Node() : nullptr;
    if (structureDirty_ || c->dirty || !FieldsAre(*c->collider, c->kind, c->fields) ||
        (moved && c->watch.Changed(c->collider->Node(), stop)))
      Refresh(*c);
  }
  if (structureDirty_ || nestingClock_ != SceneNode::HierarchyClock()) FindHeldBodies();
  structureDirty_ = false;
  for (auto& b : bodies_)
    if (b->compoundDirty) RebuildShape(*b);
  syncedClock_ = SceneNode::TransformClock();
  synced_ = true;
}

void WorldImpl::FindHeldBodies() {
  for (auto& b : bodies_) b->holdsBodies = false;
  for (auto& b : bodies_)
    if (const SceneNode* parent = b->body->Node().Parent())
      if (BodyState* holder = NearestBody(*parent)) holder->holdsBodies = true;
  nestingClock_ = SceneNode::HierarchyClock();
}

void WorldImpl::Refresh(ColliderState& c) {
  c.dirty = false;
  const SceneNode& node = c.collider->Node();
  BodyState* body = NearestBody(node);
  const ColliderFields fields = FieldsOf(*c.collider, c.kind);
  const WorldShape dims = WorldShapeOf(*c.collider, c.kind, node.WorldScale());
  const btTransform pose = ToBullet(node.LocalToWorldPoint(fields.center), node.Rotation());
  const btTransform offset = body ? PoseWithin(body->body->Node(), node, fields.center) : btTransform::getIdentity();
  const bool placed = c.object || (c.body && !c.IsTrigger());
  const bool rebuild =
      !placed || !c.shape || body != c.body || fields.isTrigger != c.fields.isTrigger || dims != c.dims;
  c.fields = fields;
  if (rebuild) {
    Detach(c);
    c.passPose.reset();  // a collider that changed its body or shape starts its way anew
    // A pizza picked up or put down changes its body, not its shape.
    if (!c.shape || dims != c.dims) {
      c.dims = dims;
      c.shape = MakeShape(dims);
      c.shape->setUserPointer(&c);
    }
    c.body = body;
    c.offset = offset;
    if (body && !c.IsTrigger()) {
      body->solids.push_back(&c);
      body->compoundDirty = true;
    } else {
      std::unique_ptr<btCollisionObject> object = std::move(c.spareObject);
      if (object) {
        // The memory of the object the collider last had, made anew.
        object->~btCollisionObject();
        new (object.get()) btCollisionObject();
      } else {
        object = std::make_unique<btCollisionObject>();
      }
      object->setCollisionShape(c.shape.get());
      object->setUserPointer(&c);
      object->setUserIndex(kColliderObject);
      object->setFriction(0);
      object->setRestitution(0);
      object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (c.IsTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
      object->setWorldTransform(body ? body->NodeFrame() * offset : pose);
      if (c.IsTrigger())
        world_->addCollisionObject(object.get(), kTriggerGroup, 0);
      else
        world_->addCollisionObject(object.get(), kStaticGroup, kDynamicGroup);
      c.object = std::move(object);
      if (body) body->triggers.push_back(&c);
    }
  } else if (c.object) {
    c.offset = offset;
    c.object->setWorldTransform(body ? body->NodeFrame() * offset : pose);
    world_->updateSingleAabb(c.object.get());
  } else if (!Near(offset, c.offset)) {
    // A solid that moved within its body.
    c.offset = offset;
    if (body->solids.size() == 1) {
      body->compoundDirty = true;
    } else if (!body->compoundDirty) {
      body->compound->updateChildTransform(c.childIndex, body->frame.inverse() * offset, true);
      world_->updateSingleAabb(body->rigid.get());
    }
  }
  c.watch.Capture(node, body ? &body->body->Node() : nullptr);
}

void WorldImpl::Detach(ColliderState& c) {
  if (c.object) {
    world_->removeCollisionObject(c.object.get());
    c.spareObject = std::move(c.object);
  }
  if (BodyState* body = c.body) {
    c.body = nullptr;
    std::erase(body->triggers, &c);
    if (std::erase(body->solids, &c) > 0) {
      c.childIndex = -1;
      // The body must not keep a shape that may go away.
      RebuildShape(*body);
    }
  }
}

// ---- The step -------------------------------------------------------------------------------------------

void WorldImpl::Step(float duration) {
  Sync();
  for (auto& b : bodies_) {
    if (!b->Dynamic()) continue;
    if (const float drag = b->body->drag; drag > 0)
      b->rigid->setLinearVelocity(b->rigid->getLinearVelocity() / (1 + static_cast<double>(drag) * duration));
    b->stepStart = b->rigid->getWorldTransform();
    // Angular velocity the body may not have (code may set any): the step would turn it by it.
    if (b->settings.freezeRotation) {
      b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    } else if (b->settings.freezeTilt) {
      b->rigid->setAngularVelocity(btVector3(0, b->rigid->getAngularVelocity().y(), 0));
    }
  }
  // Exactly one fixed step, no interpolation.
  world_->stepSimulation(duration, 0, duration);
  WriteBack();
  DeliverTriggerEntries();
}

void WorldImpl::WriteBack() {
  for (auto& b : bodies_) {
    if (!b->Dynamic()) continue;
    const btTransform frame = b->NodeFrame();
    SceneNode& node = b->body->Node();
    node.SetPositionAndRotation(FromBullet(frame.getOrigin()), FromBullet(frame.getRotation()));
    b->watch.Capture(node, nullptr);
    world_->updateSingleAabb(b->rigid.get());
    PlaceTriggers(*b);
  }
}

}  // namespace Platform::PhysicsDetail
