// Queries that write into the caller's storage: sphere overlaps into a kept list, and fans of rays from one
// origin that share one broad-phase pass. Each gives exactly what the single queries of bullet_queries.cpp
// give (the same Bullet tests on the same objects), only without the allocations and repeated searches.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "platform/backends/bullet_world.h"

namespace Platform::PhysicsDetail {
namespace {

// Collects the colliders a probe touches into a list; the same rule as Overlap's collector.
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

// Every object in the broad phase whose bounds meet a box and that the filter may pass.
struct CandidateCollector final : btBroadphaseAabbCallback {
  CandidateCollector(const QueryFilter& f, std::vector<const btCollisionObject*>& o) : filter(f), out(o) {}
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (WorldImpl::MayPass(object, filter)) out.push_back(object);
    return true;
  }
  const QueryFilter& filter;
  std::vector<const btCollisionObject*>& out;
};

// The nearest accepted hit of one ray over the objects it is tested against.
struct NearestFanRay final : btCollisionWorld::RayResultCallback {
  explicit NearestFanRay(const QueryFilter& f) : filter(f) {
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = WorldImpl::ColliderAt(r.m_collisionObject, childIndex);
    if (!c || !filter.Accepts(*c) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }
  const QueryFilter& filter;
  ColliderState* best = nullptr;
  btVector3 normal{0, 0, 0};
};

// Bounds are widened by this before a ray is tested against them, so that rounding never drops an object
// whose shape the ray touches (the shape test decides).
constexpr double kBoundsSlack = 1e-4;

btVector3 FacingNormal(btVector3 normal, const btVector3& direction) {
  if (normal.length2() > 0) normal.normalize();
  return normal.dot(direction) > 0 ? -normal : normal;
}

bool SegmentMeetsBounds(const btVector3& from, const btVector3& to, const btCollisionObject& object) {
  const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
  const btVector3 slack(kBoundsSlack, kBoundsSlack, kBoundsSlack);
  btScalar param = 1;
  btVector3 normal;
  return btRayAabb(from, to, proxy->m_aabbMin - slack, proxy->m_aabbMax + slack, param, normal);
}

}  // namespace

void WorldImpl::OverlapInto(const btConvexShape& shape, const btTransform& pose, const QueryFilter& filter,
                            std::vector<Collider*>& out) {
  out.clear();
  Sync();
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
  probe.setWorldTransform(pose);
  ListCollector collector(probe, filter, out);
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
  Sync();
  const btScalar reach = std::min<btScalar>(maxDistance, kFarthest);
  const btVector3 from = ToBullet(origin);
  const btVector3 corner(reach, reach, reach);
  // Kept between calls: the storage for the objects the fan may meet.
  static thread_local std::vector<const btCollisionObject*> candidates;
  candidates.clear();
  CandidateCollector collector(filter, candidates);
  world_->getBroadphase()->aabbTest(from - corner, from + corner, collector);
  if (candidates.empty()) return;

  btTransform fromPose = btTransform::getIdentity(), toPose = btTransform::getIdentity();
  fromPose.setOrigin(from);
  for (size_t i = 0; i < directions.size(); ++i) {
    const float length = glm::length(directions[i]);
    if (!(length > 0)) continue;
    const btVector3 along = ToBullet(directions[i] / length);
    const btVector3 to = from + along * reach;
    toPose.setOrigin(to);
    NearestFanRay nearest(filter);
    for (const btCollisionObject* object : candidates) {
      if (!SegmentMeetsBounds(from, to, *object)) continue;
      btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(object),
                                      object->getCollisionShape(), object->getWorldTransform(), nearest);
    }
    if (!nearest.best) continue;
    const btScalar distance = nearest.m_closestHitFraction * reach;
    hits[i] = RayHit{nearest.best->collider, FromBullet(from + along * distance),
                     FromBullet(FacingNormal(nearest.normal, along)), static_cast<float>(distance)};
  }
}

}  // namespace Platform::PhysicsDetail
