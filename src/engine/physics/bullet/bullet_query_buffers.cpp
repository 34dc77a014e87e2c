// Queries that write into the caller's storage: overlaps into a kept list (Overlap returns a fresh one), and
// fans of rays from one origin that share one broad-phase pass and give exactly what single ray casts give
// (the same Bullet tests on the same objects), only without the repeated searches.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>

#include "engine/physics/bullet/bullet_query_callbacks.h"
#include "engine/physics/bullet/bullet_world.h"

namespace Platform::PhysicsDetail {
namespace {

// Collects the colliders a probe touches (within kTouching) into a list.
struct ListCollector final : btCollisionWorld::ContactResultCallback {
  ListCollector(const btCollisionObject& p, const QueryFilter& f, std::vector<Collider*>& o)
      : probe(p), filter(f), out(o) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return WorldImpl::MayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int indexA,
                           const btCollisionObjectWrapper* b, int, int indexB) override {
    if (point.getDistance() > kTouching) return 0;
    const bool probeFirst = a->getCollisionObject() == &probe;
    ColliderState* c = WorldImpl::ColliderAt(probeFirst ? b->getCollisionObject() : a->getCollisionObject(),
                                             probeFirst ? indexB : indexA);
    if (c && filter.Accepts(*c)) out.push_back(c->collider);
    return 0;
  }
  const btCollisionObject& probe;
  const QueryFilter& filter;
  std::vector<Collider*>& out;
};

// An object a fan of rays may meet, with the bounds the broad phase keeps for it (those its own ray test uses).
struct Candidate {
  const btCollisionObject* object;
  btVector3 bounds[2];
};

// Every object in the broad phase whose bounds meet a box and that the filter may pass.
struct CandidateCollector final : btBroadphaseAabbCallback {
  CandidateCollector(const QueryFilter& f, std::vector<Candidate>& o) : filter(f), out(o) {}
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!WorldImpl::MayPass(object, filter)) return true;
    const btDbvtVolume& volume = static_cast<const btDbvtProxy*>(proxy)->leaf->volume;
    out.push_back({object, {volume.Mins(), volume.Maxs()}});
    return true;
  }
  const QueryFilter& filter;
  std::vector<Candidate>& out;
};

// The broad phase's test of one ray against bounds, set up as its ray test sets it up, so that a fan skips
// exactly the objects a single ray cast would skip.
struct BroadRay {
  BroadRay(const btVector3& from, const btVector3& to) : from(from) {
    btVector3 direction = to - from;
    direction.normalize();
    for (int i = 0; i < 3; ++i) {
      inverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
      signs[i] = inverse[i] < btScalar(0);
    }
    lambdaMax = direction.dot(to - from);
  }
  bool Meets(const Candidate& c) const {
    btScalar tmin = 1;
    return btRayAabb2(from, inverse, signs, c.bounds, tmin, 0, lambdaMax);
  }
  btVector3 from;
  btVector3 inverse;
  unsigned int signs[3];
  btScalar lambdaMax;
};

}  // namespace

void WorldImpl::SyncForBatchedQuery() {
  if (openQueryBatches > 0 && batchSynced) return;
  Sync();
  batchSynced = openQueryBatches > 0;
}

// What contactTest does for a sphere probe, without Bullet's per-pair algorithm and contact manifold where the
// other shape is a sphere too: Bullet's sphere-sphere test touches exactly when the centres lie no farther apart
// than the two radii (the same sum and distance in the same precision), and reports a depth of at most 0. Other
// shapes go through Bullet's own pair test. So the finds are the same, and allocate nothing even when Bullet's
// algorithm and manifold pools are taken up by the bodies' contacts.
void WorldImpl::SphereContacts(btCollisionObject& probe, btCollisionWorld::ContactResultCallback& collector) {
  struct Candidates final : btBroadphaseAabbCallback {
    explicit Candidates(std::vector<btCollisionObject*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
      out.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
      return true;
    }
    std::vector<btCollisionObject*>& out;
  };
  static thread_local std::vector<btCollisionObject*> near;
  near.clear();
  btVector3 low, high;
  probe.getCollisionShape()->getAabb(probe.getWorldTransform(), low, high);
  Candidates gather(near);
  world_->getBroadphase()->aabbTest(low, high, gather);
  const auto& sphere = static_cast<const btSphereShape&>(*probe.getCollisionShape());
  for (btCollisionObject* object : near) {
    if (object == &probe || !collector.needsCollision(object->getBroadphaseHandle())) continue;
    if (object->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE) {
      world_->contactPairTest(&probe, object, collector);
      continue;
    }
    const auto& other = static_cast<const btSphereShape&>(*object->getCollisionShape());
    const btVector3 apart = probe.getWorldTransform().getOrigin() - object->getWorldTransform().getOrigin();
    const btScalar distance = apart.length();
    const btScalar reach = sphere.getRadius() + other.getRadius();
    if (distance > reach) continue;
    btManifoldPoint point(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 0, 0), distance - reach);
    const btCollisionObjectWrapper probeSide(nullptr, probe.getCollisionShape(), &probe, probe.getWorldTransform(), -1,
                                             -1);
    const btCollisionObjectWrapper otherSide(nullptr, object->getCollisionShape(), object, object->getWorldTransform(),
                                             -1, -1);
    collector.addSingleResult(point, &probeSide, -1, -1, &otherSide, -1, -1);
  }
}

void WorldImpl::OverlapInto(const btConvexShape& shape, const btTransform& pose, const QueryFilter& filter,
                            std::vector<Collider*>& out) {
  out.clear();
  SyncForBatchedQuery();
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
  probe.setWorldTransform(pose);
  ListCollector collector(probe, filter, out);
  if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE)
    SphereContacts(probe, collector);
  else
    world_->contactTest(&probe, collector);
  // By creation, each collider once (a shape may report several contact points).
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->CreationSerial() < b->CreationSerial(); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void WorldImpl::RaycastFan(Vector3 origin, std::span<const Vector3> directions, float maxDistance,
                           const QueryFilter& filter, std::span<std::optional<RayHit>> hits) {
  std::fill(hits.begin(), hits.end(), std::nullopt);
  if (!(maxDistance > 0) || directions.empty()) return;
  SyncForBatchedQuery();
  const btScalar reach = std::min<btScalar>(maxDistance, kFarthest);
  const btVector3 from = ToBullet(origin);
  // Every ray lies in this box; a little more, so that nothing at its edge is left out.
  const btScalar corner = reach * (1 + 1e-6) + 1e-6;
  // Kept between calls: the storage for the objects the fan may meet.
  static thread_local std::vector<Candidate> candidates;
  candidates.clear();
  CandidateCollector collector(filter, candidates);
  world_->getBroadphase()->aabbTest(from - btVector3(corner, corner, corner), from + btVector3(corner, corner, corner),
                                    collector);
  if (candidates.empty()) return;

  btTransform fromPose = btTransform::getIdentity(), toPose = btTransform::getIdentity();
  fromPose.setOrigin(from);
  for (size_t i = 0; i < directions.size(); ++i) {
    const float length = glm::length(directions[i]);
    if (!(length > 0)) continue;
    const btVector3 along = ToBullet(directions[i] / length);
    const btVector3 to = from + along * reach;
    toPose.setOrigin(to);
    const BroadRay broad(from, to);
    NearestRay nearest(filter);
    for (const Candidate& c : candidates) {
      if (!broad.Meets(c)) continue;
      btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(c.object),
                                      c.object->getCollisionShape(), c.object->getWorldTransform(), nearest);
    }
    if (!nearest.best) continue;
    const btScalar distance = nearest.m_closestHitFraction * reach;
    hits[i] = RayHit{nearest.best->collider, FromBullet(from + along * distance),
                     FromBullet(FacingNormal(nearest.normal, along)), static_cast<float>(distance)};
  }
}

}  // namespace Platform::PhysicsDetail
