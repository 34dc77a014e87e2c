// Rigid bodies and colliders: they join their engine's physics world while enabled on an active node.
#include "engine/core/content.h"
#include "engine/physics/bullet/bullet_world.h"
#include "engine/physics/physics.h"

namespace Platform {

using PhysicsDetail::FromBullet;
using PhysicsDetail::ToBullet;

// Joins bodies and colliders to the physics world when they are enabled and takes them out when
// they are disabled or destroyed. The link is state_: while it is set, the accessors work on the
// Bullet body, and while it is null, they fall back on the node or on the component's own fields.
// Pose reads first let the world follow a node that code moved; pose writes go to the node and
// then on to the world. The last function describes the components' fields to the content
// registry.
RigidBody::~RigidBody() {
  if (state_) state_->world->Remove(*this);
}

void RigidBody::OnEnabled() { Physics::WorldOf(Node().engine()).impl_->Add(*this); }

void RigidBody::OnDisabled() {
  if (state_) state_->world->Remove(*this);
}

// Bullet's transform sits at the one solid's pose or the solids' centre, so NodeFrame converts it
// back to the node. With an unscaled, unrotated node at (5,0,0) and one box centred at (0,1,0),
// Bullet holds (5,1,0) and this returns (5,0,0).
Vector3 RigidBody::Position() const {
  if (!state_) return Node().Position();
  state_->world->FollowNodeIfMoved(*state_);
  return FromBullet(state_->NodeFrame().getOrigin());
}

void RigidBody::SetPosition(Vector3 position) {
  // The node has to move first, since the world then copies the pose the node has now; in the
  // other order it would copy the old one.
  Node().SetPosition(position);
  if (state_) state_->world->FollowMoveByCode(*state_);
}

Quaternion RigidBody::Rotation() const {
  if (!state_) return Node().Rotation();
  state_->world->FollowNodeIfMoved(*state_);
  return FromBullet(state_->NodeFrame().getRotation());
}

void RigidBody::SetRotation(Quaternion rotation) {
  Node().SetRotation(rotation);
  if (state_) state_->world->FollowMoveByCode(*state_);
}

Vector3 RigidBody::Velocity() const { return state_ ? FromBullet(state_->rigid->getLinearVelocity()) : velocity_; }

// While the body is in the world only Bullet's value changes; velocity_ holds what is set outside
// it.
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
  // The box, sphere or capsule part is already destroyed here, so Remove may touch only Collider's
  // own members.
  if (state_) state_->world->Remove(*this);
}

void Collider::OnEnabled() { Physics::WorldOf(Node().engine()).impl_->Add(*this); }

void Collider::OnDisabled() {
  if (state_) state_->world->Remove(*this);
}

// Searches up the hierarchy on each call instead of reading state_, so it also answers for a
// disabled collider. Bodies that are not in the world are passed over.
RigidBody* Collider::AttachedBody() const {
  const PhysicsDetail::BodyState* body = PhysicsDetail::WorldImpl::NearestBody(Node());
  return body ? body->body : nullptr;
}

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.RequireFile("physics/layers.json", "the physics layers that collide are set there");
  registry.AddContentCheck("physics layers", Physics::CheckLayerSettings);
  registry.Register<RigidBody>("RigidBody")
      .Field("mass", &RigidBody::mass, AtLeast(0))
      .Field("useGravity", &RigidBody::useGravity)
      .Field("isKinematic", &RigidBody::isKinematic)
      .Field("freezeRotation", &RigidBody::freezeRotation)
      .Field("freezeTilt", &RigidBody::freezeTilt)
      .Field("drag", &RigidBody::drag, AtLeast(0));
  // center and isTrigger are members of Collider, so their types are spelled out: that lets the
  // member pointer convert to a BoxCollider one, which template deduction would not do.
  registry.Register<BoxCollider>("BoxCollider")
      .Field<Vector3>("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size, AtLeast(0))
      .Field<bool>("isTrigger", &BoxCollider::isTrigger);
  registry.Register<SphereCollider>("SphereCollider")
      .Field<Vector3>("center", &SphereCollider::center)
      .Field("radius", &SphereCollider::radius, AtLeast(0))
      .Field<bool>("isTrigger", &SphereCollider::isTrigger);
  registry.Register<CapsuleCollider>("CapsuleCollider")
      .Field<Vector3>("center", &CapsuleCollider::center)
      .Field("radius", &CapsuleCollider::radius, AtLeast(0))
      .Field("height", &CapsuleCollider::height, AtLeast(0))
      .Field<bool>("isTrigger", &CapsuleCollider::isTrigger);
}

}  // namespace Platform
