// Ray casts, box sweeps and overlap tests.
#include <algorithm>

#include "engine/physics/bullet/bullet_query_callbacks.h"
#include "engine/physics/bullet/bullet_world.h"

namespace Platform::PhysicsDetail {
namespace {

// Sweeps report a shape that starts inside a collider at fraction 0.
constexpr double kStartFraction = 1e-6;
// A probe overlapping a collider by more than this at its start does not hit it.
constexpr double kStartPenetration = 1e-4;

// Finds whether a probe overlaps one given collider.
struct OverlapsOne final : btCollisionWorld::ContactResultCallback {
  OverlapsOne(const btCollisionObject& p, const ColliderState& t) : probe(p), target(t) {}
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int indexA,
                           const btCollisionObjectWrapper* b, int, int indexB) override {
    // Bullet may pass the pair in either order, so the probe is found by address and the other
    // side supplies both the object and the child index.
    const bool probeFirst = a->getCollisionObject() == &probe;
    const ColliderState* c = WorldImpl::ColliderAt(probeFirst ? b->getCollisionObject() : a->getCollisionObject(),
                                                   probeFirst ? indexB : indexA);
    // Distance is negative inside: a contact at -0.00005 is mere touching, one at -0.001 is an
    // overlap. Once set, the flag survives later points, and contacts with a body's other solids
    // do not count.
    overlaps = overlaps || (c == &target && point.getDistance() < -kStartPenetration);
    return 0;
  }
  const btCollisionObject& probe;
  const ColliderState& target;
  bool overlaps = false;
};

// Keeps the nearest hit the filter accepts, passing over colliders the probe already overlaps at
// its start. m_closestHitFraction begins at 1, the end of the sweep, and shrinks with each hit
// taken.
struct NearestSweep final : btCollisionWorld::ConvexResultCallback {
  NearestSweep(btCollisionWorld& w, const QueryFilter& f, btConvexShape& shape, const btTransform& from)
      : world(w), filter(f) {
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(from);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // A coarse test: a body gets through if one of its solids is accepted, so addSingleResult must
    // ask the filter again about the solid actually hit.
    return WorldImpl::MayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ColliderState* c = WorldImpl::ColliderAt(r.m_hitCollisionObject, ChildIndexOf(r.m_localShapeInfo));
    // Returning the fraction unchanged leaves the search as it was. At equal fractions the first
    // hit reported stays, so ties depend on the order in which Bullet visits the objects.
    if (!c || !filter.Accepts(*c) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    // The extra pair test runs just for hits at the very start. A collider merely touched there,
    // within kStartPenetration, still counts as a hit at distance 0 or next to it.
    if (r.m_hitFraction <= kStartFraction && OverlapsAtStart(*c, *r.m_hitCollisionObject)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    best = c;
    point = r.m_hitPointLocal;  // world space for sweeps
    // A normal given in the object's own space is turned by its rotation alone; a direction takes
    // no translation.
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }
  bool OverlapsAtStart(const ColliderState& c, const btCollisionObject& object) {
    OverlapsOne test(probe, c);
    world.contactPairTest(&probe, const_cast<btCollisionObject*>(&object), test);
    return test.overlaps;
  }
  btCollisionWorld& world;
  const QueryFilter& filter;
  btCollisionObject probe;
  ColliderState* best = nullptr;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 0, 0};
};

// Collects the collision objects whose broadphase bounds overlap a box.
struct BoundsCollector final : btBroadphaseAabbCallback {
  BoundsCollector(const QueryFilter& f, std::vector<SweepMemo::Candidate>& o) : filter(f), out(o) {}
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    SweepMemo::Candidate c;
    c.object = object;
    // Objects that cannot pass are listed as well, but without pose, shape or serial, which the
    // sweep does not depend on for them.
    c.passes = WorldImpl::MayPass(object, filter);
    if (c.passes) {
      c.pose = object->getWorldTransform();
      c.shape = object->getCollisionShape();
      // One serial and one shape pointer stand for the whole object here, which says too little
      // about a body of several solids; the flag makes SweepCandidates return false for such a
      // list.
      compound = compound || c.shape->isCompound();
      const ColliderState* state = WorldImpl::ColliderAt(object, 0);
      c.serial = state ? state->serial : 0;
    }
    out.push_back(c);
    return true;
  }
  const QueryFilter& filter;
  std::vector<SweepMemo::Candidate>& out;
  bool compound = false;
};

// Slack around a sweep's bounds, so that rounding in Bullet's own reckoning of them cannot leave out an object
// its sweep visits.
constexpr double kSweepBoundsMargin = 0.05;

}  // namespace

bool WorldImpl::SweepCandidates(const btBoxShape& box, const btTransform& from, const btTransform& to,
                                const QueryFilter& filter, std::vector<SweepMemo::Candidate>& out) const {
  // Bullet's sweep tests only objects whose broadphase bounds overlap the bounds of the box along its way (the
  // way is straight and the box does not turn), in the order its tree holds them, which these are listed in too;
  // so the same list, its objects unchanged, meets the same sweep in the same way.
  btVector3 low, high, lowTo, highTo;
  box.getAabb(from, low, high);
  box.getAabb(to, lowTo, highTo);
  // Joins the bounds at both ends: a box of half width 0.5 going from x = 0 to x = 2 covers -0.5
  // to 2.5, and the margin widens that to -0.55 to 2.55.
  low.setMin(lowTo);
  high.setMax(highTo);
  const btVector3 margin(kSweepBoundsMargin, kSweepBoundsMargin, kSweepBoundsMargin);
  out.clear();
  BoundsCollector collector(filter, out);
  world_->getBroadphase()->aabbTest(low - margin, high + margin, collector);
  return !collector.compound;
}

// The child index matters just for a body with several solids, where it must lie in range; -1 or
// an index past the end gives nullptr, as does an object of another kind.
ColliderState* WorldImpl::ColliderAt(const btCollisionObject* object, int childIndex) {
  if (!object) return nullptr;
  if (object->getUserIndex() == kColliderObject) return static_cast<ColliderState*>(object->getUserPointer());
  if (object->getUserIndex() == kBodyObject) {
    const auto& solids = static_cast<const BodyState*>(object->getUserPointer())->solids;
    // A body with one solid has that solid's shape, not a compound.
    if (solids.size() == 1) return solids.front();
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < solids.size())
      return solids[static_cast<size_t>(childIndex)];
  }
  return nullptr;
}

bool WorldImpl::MayPass(const btCollisionObject* object, const QueryFilter& filter) {
  if (object->getUserIndex() == kColliderObject)
    return filter.Accepts(*static_cast<const ColliderState*>(object->getUserPointer()));
  if (object->getUserIndex() == kBodyObject) {
    const auto* body = static_cast<const BodyState*>(object->getUserPointer());
    if (body == filter.ignoring) return false;
    const auto& solids = body->solids;
    return std::any_of(solids.begin(), solids.end(), [&](const ColliderState* s) { return filter.Accepts(*s); });
  }
  return false;
}

QueryFilter WorldImpl::Filter(std::uint32_t mask, QueryTriggers triggers) const {
  // Collide and the remaining setting override the world's queriesHitTriggers; UseGlobal follows
  // it.
  const bool hit = triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && queriesHitTriggers);
  return {mask, hit};
}

std::optional<RayHit> WorldImpl::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                         const QueryFilter& filter) {
  const float length = glm::length(direction);
  // Written as negated comparisons so that NaN is turned away along with zero and negative values,
  // before the division by length.
  if (!(length > 0) || !(maxDistance > 0)) return std::nullopt;
  // Called even while a query batch is open, unlike in OverlapInto and RaycastFan, which may skip
  // it.
  Sync();
  const btVector3 along = ToBullet(direction / length);
  // Keeps the end point finite when maxDistance is infinite.
  const btScalar reach = std::min<btScalar>(maxDistance, kFarthest);
  const btVector3 from = ToBullet(origin), to = from + along * reach;
  NearestRay nearest(filter);
  world_->rayTest(from, to, nearest);
  if (!nearest.best) return std::nullopt;
  // The fraction is of the clipped reach, not of maxDistance: 0.25 with a reach of 8 is a distance
  // of 2.
  const btScalar distance = nearest.m_closestHitFraction * reach;
  return RayHit{nearest.best->collider, FromBullet(from + along * distance),
                FromBullet(FacingNormal(nearest.normal, along)), static_cast<float>(distance)};
}

std::optional<RayHit> WorldImpl::SweepBox(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                          Quaternion orientation, float maxDistance, const QueryFilter& filter) {
  const float length = glm::length(direction);
  if (!(length > 0) || !(maxDistance > 0)) return std::nullopt;
  Sync();
  const btVector3 along = ToBullet(direction / length);
  const btScalar reach = std::min<btScalar>(maxDistance, kFarthest);
  // Negative half extents lose their sign, and a flat side is raised to kThinnest, so the box has
  // some thickness along each axis.
  btBoxShape box(ToBullet(glm::max(glm::abs(halfExtents), Vector3(static_cast<float>(kThinnest)))));
  const btQuaternion rotation = ToBullet(glm::normalize(orientation));
  const btTransform from(rotation, ToBullet(center)), to(rotation, ToBullet(center) + along * reach);
  // A probe that ignores its own body asks again and again from where it stands.
  SweepMemo* memo = filter.ignoring ? &filter.ignoring->sweepMemo : nullptr;
  if (memo) {
    // The candidates are part of the memo's key, so they are gathered before the comparison, and
    // after Sync so that poses and bounds are current.
    const bool memorable = SweepCandidates(box, from, to, filter, sweepCandidates_);
    // Everything is compared for exact equality, so the slightest move of the probe or of a listed
    // object that may pass leads to a new sweep. A remembered miss is returned as readily as a
    // hit.
    if (memo->valid && memo->from == from && memo->to == to && memo->halfExtents == box.getHalfExtentsWithMargin() &&
        memo->mask == filter.mask && memo->triggers == filter.triggers && memo->candidates == sweepCandidates_)
      return memo->hit;
    // With a compound among the candidates the memo is marked invalid, which also keeps its older
    // contents from being matched next time.
    memo->valid = memorable;
  }
  NearestSweep nearest(*world_, filter, box, from);
  world_->convexSweepTest(&box, from, to, nearest);
  std::optional<RayHit> hit;
  if (nearest.best)
    hit = RayHit{nearest.best->collider, FromBullet(nearest.point), FromBullet(FacingNormal(nearest.normal, along)),
                 static_cast<float>(nearest.m_closestHitFraction * reach)};
  if (memo && memo->valid) {
    memo->from = from;
    memo->to = to;
    memo->halfExtents = box.getHalfExtentsWithMargin();
    memo->mask = filter.mask;
    memo->triggers = filter.triggers;
    // Swapping saves a copy: the memo takes the new list, and sweepCandidates_ gets the old one's
    // storage, which SweepCandidates clears before filling it again.
    memo->candidates.swap(sweepCandidates_);
    memo->hit = hit;
  }
  return hit;
}

std::vector<Collider*> WorldImpl::Overlap(const btConvexShape& shape, const btTransform& pose,
                                          const QueryFilter& filter) {
  std::vector<Collider*> out;
  // Syncing, sorting by creation and dropping repeats all happen in there, so both forms of the
  // query give the same list.
  OverlapInto(shape, pose, filter, out);
  return out;
}

}  // namespace Platform::PhysicsDetail
