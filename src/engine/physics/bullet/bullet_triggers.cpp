// Trigger contacts: after each step, every trigger is tested against what touches it, and every collider that
// moved since the last step is swept over its way (a dynamic body's over the step, one moved by code or a tween,
// and a kinematic body's, from where the last step left it), so that nothing fast passes a trigger unseen. A pair
// that was not in contact at the end of the previous step is reported to both nodes.
#include <algorithm>

#include "engine/physics/bullet/bullet_world.h"

namespace Platform {

// Calls the protected trigger hook of components.
class PhysicsAccess {
 public:
  static void TriggerEnter(Component& component, Collider& other) { component.OnTriggerContact(other); }
};

namespace PhysicsDetail {
namespace {

void Note(Touches& out, ColliderState& a, ColliderState& b) {
  ColliderState* first = &a;
  ColliderState* second = &b;
  if (!a.IsTrigger() || (b.IsTrigger() && b.serial < a.serial)) std::swap(first, second);
  out.push_back({std::minmax(a.serial, b.serial), first, second});
}

struct TouchCollector final : btCollisionWorld::ContactResultCallback {
  TouchCollector(const WorldImpl& w, ColliderState& t, Touches& o) : world(w), trigger(t), out(o) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object->getUserIndex() == kBodyObject)
      return static_cast<const BodyState*>(object->getUserPointer()) != trigger.body;
    if (object->getUserIndex() == kColliderObject)
      return world.MayTouch(trigger, *static_cast<const ColliderState*>(object->getUserPointer()));
    return false;
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int indexA,
                           const btCollisionObjectWrapper* b, int, int indexB) override {
    if (point.getDistance() > kTouching) return 0;
    const bool triggerFirst = a->getCollisionObject() == trigger.object.get();
    ColliderState* other = WorldImpl::ColliderAt(triggerFirst ? b->getCollisionObject() : a->getCollisionObject(),
                                                 triggerFirst ? indexB : indexA);
    if (other && world.MayTouch(trigger, *other)) Note(out, trigger, *other);
    return 0;
  }
  const WorldImpl& world;
  ColliderState& trigger;
  Touches& out;
};

// Every collider a moving shape meets along its way.
struct PassCollector final : btCollisionWorld::ConvexResultCallback {
  PassCollector(const WorldImpl& w, ColliderState& m, Touches& o) : world(w), mover(m), out(o) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Bodies hold only solids, which matter to a moving trigger only.
    if (object->getUserIndex() == kBodyObject)
      return mover.IsTrigger() && static_cast<const BodyState*>(object->getUserPointer()) != mover.body;
    if (object->getUserIndex() == kColliderObject)
      return world.MayTouch(mover, *static_cast<const ColliderState*>(object->getUserPointer()));
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    ColliderState* other =
        WorldImpl::ColliderAt(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    if (other && world.MayTouch(mover, *other)) Note(out, mover, *other);
    return m_closestHitFraction;  // stays 1: every collider along the way counts
  }
  const WorldImpl& world;
  ColliderState& mover;
  Touches& out;
};

}  // namespace

bool WorldImpl::MayTouch(const ColliderState& a, const ColliderState& b) const {
  if (&a == &b || (!a.IsTrigger() && !b.IsTrigger())) return false;
  if (&a.collider->Node() == &b.collider->Node() || (a.body && a.body == b.body)) return false;
  return LayersCollide(a.Layer(), b.Layer());
}

void WorldImpl::ContactsOf(ColliderState& trigger, Touches& out) {
  TouchCollector collector(*this, trigger, out);
  world_->contactTest(trigger.object.get(), collector);
}

void WorldImpl::Sweep(ColliderState& mover, const btTransform& from, const btTransform& to, Touches& out) {
  PassCollector collector(*this, mover, out);
  world_->convexSweepTest(mover.shape.get(), from, to, collector);
}

namespace {

bool Moved(const btTransform& from, const btTransform& to) {
  return (to.getOrigin() - from.getOrigin()).length2() >= 1e-12;
}

}  // namespace

void WorldImpl::SweepsOf(BodyState& body, std::uint32_t triggerLayers, Touches& out) {
  const btTransform& end = body.rigid->getWorldTransform();
  std::optional<btTransform> start = body.stepStart;
  if (!body.Dynamic()) {
    start = body.passPose;
    body.passPose = end;
  }
  if (!start || !Moved(*start, end)) return;
  const btTransform toNode = body.frame.inverse();
  for (ColliderState* s : body.solids)
    if ((triggerLayers >> s->Layer()) & 1u) Sweep(*s, *start * toNode * s->offset, end * toNode * s->offset, out);
  for (ColliderState* t : body.triggers) Sweep(*t, *start * toNode * t->offset, end * toNode * t->offset, out);
}

void WorldImpl::SweepMovedByCode(ColliderState& c, std::uint32_t triggerLayers, Touches& out) {
  const btTransform& now = c.object->getWorldTransform();
  const bool mayMeet = c.IsTrigger() || ((triggerLayers >> c.Layer()) & 1u);
  if (c.passPose && mayMeet && Moved(*c.passPose, now)) Sweep(c, *c.passPose, now, out);
  c.passPose = now;
}

void WorldImpl::FindTouchingPairs() {
  touching_.clear();
  // The layers some trigger meets: a solid on any other layer has nothing to find on its way.
  std::uint32_t triggerLayers = 0;
  for (auto& c : colliders_)
    if (c->IsTrigger() && c->object) {
      triggerLayers |= matrix_[static_cast<size_t>(c->Layer())];
      ContactsOf(*c, touching_);
    }
  for (auto& b : bodies_) SweepsOf(*b, triggerLayers, touching_);
  for (auto& c : colliders_)
    if (c->object && !c->body) SweepMovedByCode(*c, triggerLayers, touching_);
  // The order of a pair within a touch follows from the pair alone, so any duplicate will do.
  std::sort(touching_.begin(), touching_.end(), [](const Touch& a, const Touch& b) { return a.key < b.key; });
  touching_.erase(
      std::unique(touching_.begin(), touching_.end(), [](const Touch& a, const Touch& b) { return a.key == b.key; }),
      touching_.end());
}

void WorldImpl::DeliverTriggerEntries() {
  FindTouchingPairs();
  nowTouching_.clear();
  entered_.clear();
  for (const Touch& t : touching_) {
    nowTouching_.push_back(t.key);
    if (!std::binary_search(contacts_.begin(), contacts_.end(), t.key))
      entered_.emplace_back(t.first->collider, t.second->collider);
  }
  contacts_.swap(nowTouching_);
  if (entered_.empty()) return;
  // Handlers may destroy, move, add or switch off anything; each call checks what is left.
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered;
  entered.swap(entered_);
  for (const auto& [first, second] : entered) {
    Notify(first, second);
    Notify(second, first);
  }
  entered.clear();
  entered_.swap(entered);  // the list keeps its room for the next step
}

void WorldImpl::Notify(const Ref<Collider>& self, const Ref<Collider>& other) {
  Collider* collider = self.get();
  if (!collider || !collider->state_ || !other || !other->state_) return;
  std::vector<Ref<Component>>& receivers = receivers_;  // kept between notices; handlers never notify
  receivers.clear();
  const auto listen = [&](const SceneNode& node) {
    for (const auto& component : node.Components()) receivers.emplace_back(component.get());
  };
  listen(collider->Node());
  // Components on the node of the body a child collider moves with hear of it too.
  if (const BodyState* body = collider->state_->body; body && &body->body->Node() != &collider->Node())
    listen(body->body->Node());
  for (const Ref<Component>& ref : receivers) {
    Component* component = ref.get();
    if (component && other && component->IsCreated() && component->IsRunning() && !component->IsDestroying())
      PhysicsAccess::TriggerEnter(*component, *other);
  }
}

void WorldImpl::ForgetContacts(std::uint64_t serial) {
  std::erase_if(contacts_, [&](const PairKey& key) { return key.first == serial || key.second == serial; });
}

}  // namespace PhysicsDetail
}  // namespace Platform
