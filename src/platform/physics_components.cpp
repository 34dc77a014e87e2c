// Rigid bodies and colliders: they join their engine's physics world while enabled on an active node.
#include <fmt/format.h>

#include <string>

#include "platform/backends/bullet_world.h"
#include "platform/content.h"
#include "platform/physics.h"

namespace Platform {

using PhysicsDetail::FromBullet;
using PhysicsDetail::ToBullet;

// A body destroyed while still in a world takes itself out first, since the world's state for it
// holds a pointer back to it.
RigidBody::~RigidBody() {
  if (state_) state_->world->Remove(*this);
}

void RigidBody::OnEnabled() { Physics::WorldOf(Node().engine()).impl_->Add(*this); }

void RigidBody::OnDisabled() {
  if (state_) state_->world->Remove(*this);
}

// Outside a world the node's own position is the answer. Inside one, a node that has been moved is
// followed first, so that the frame read from the simulation is not the one from before the move.
Vector3 RigidBody::Position() const {
  if (!state_) return Node().Position();
  state_->world->FollowNodeIfMoved(*state_);
  return FromBullet(state_->NodeFrame().getOrigin());
}

// The node is written first because FollowNode then brings the simulated body to it; in the other
// order the body would follow the old position.
void RigidBody::SetPosition(Vector3 position) {
  Node().SetPosition(position);
  if (state_) state_->world->FollowNode(*state_);
}

Quaternion RigidBody::Rotation() const {
  if (!state_) return Node().Rotation();
  state_->world->FollowNodeIfMoved(*state_);
  return FromBullet(state_->NodeFrame().getRotation());
}

void RigidBody::SetRotation(Quaternion rotation) {
  Node().SetRotation(rotation);
  if (state_) state_->world->FollowNode(*state_);
}

// The velocity is read from the Bullet body while state_ is set and from velocity_ otherwise.
// SetVelocity chooses by the same test, so the two must change together.
Vector3 RigidBody::Velocity() const { return state_ ? FromBullet(state_->rigid->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(Vector3 velocity) {
  if (state_)
    state_->rigid->setLinearVelocity(ToBullet(velocity));
  else
    velocity_ = velocity;
}

Vector3 RigidBody::AngularVelocity() const {
  return state_ ? FromBullet(state_->rigid->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(Vector3 velocity) {
  if (state_)
    state_->rigid->setAngularVelocity(ToBullet(velocity));
  else
    angularVelocity_ = velocity;
}

Collider::~Collider() {
  if (state_) state_->world->Remove(*this);
}

void Collider::OnEnabled() { Physics::WorldOf(Node().engine()).impl_->Add(*this); }

void Collider::OnDisabled() {
  if (state_) state_->world->Remove(*this);
}

// The body is searched for from this collider's node at each call and not cached here; null when
// the search finds none.
RigidBody* Collider::AttachedBody() const {
  const PhysicsDetail::BodyState* body = PhysicsDetail::WorldImpl::NearestBody(Node());
  return body ? body->body : nullptr;
}

namespace {
// "" when every value is 0 or more; else the reason naming the field.
std::string NotNegative(const char* field, std::initializer_list<float> values) {
  // Written as !(v >= 0) and not v < 0 so that NaN is refused too. The first bad value ends the
  // search: for a size of {1, -2, -3} the reason names -2.
  for (float v : values)
    if (!(v >= 0)) return fmt::format("\"{}\" must be 0 or more, got {}", field, v);
  return "";
}
}  // namespace

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<RigidBody>("RigidBody")
      .Field("mass", &RigidBody::mass)
      .Field("useGravity", &RigidBody::useGravity)
      .Field("isKinematic", &RigidBody::isKinematic)
      .Field("freezeRotation", &RigidBody::freezeRotation)
      .Field("freezeTilt", &RigidBody::freezeTilt)
      .Field("drag", &RigidBody::drag)
      .Validate([](const RigidBody& b) {
        const std::string mass = NotNegative("mass", {b.mass});
        // An empty string means the field passed, so drag is checked only once mass is good, and
        // one reason is reported at a time.
        return mass.empty() ? NotNegative("drag", {b.drag}) : mass;
      });
  registry.Register<BoxCollider>("BoxCollider")
      .Field<Vector3>("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size)
      .Field<bool>("isTrigger", &BoxCollider::isTrigger)
      .Validate([](const BoxCollider& c) {
        // Zero passes, so a box may be flat along an axis.
        return NotNegative("size", {c.size.x, c.size.y, c.size.z});
      });
  registry.Register<SphereCollider>("SphereCollider")
      .Field<Vector3>("center", &SphereCollider::center)
      .Field("radius", &SphereCollider::radius)
      .Field<bool>("isTrigger", &SphereCollider::isTrigger)
      .Validate([](const SphereCollider& c) { return NotNegative("radius", {c.radius}); });
  registry.Register<CapsuleCollider>("CapsuleCollider")
      .Field<Vector3>("center", &CapsuleCollider::center)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field<bool>("isTrigger", &CapsuleCollider::isTrigger)
      .Validate([](const CapsuleCollider& c) {
        const std::string radius = NotNegative("radius", {c.radius});
        return radius.empty() ? NotNegative("height", {c.height}) : radius;
      });
}

}  // namespace Platform
