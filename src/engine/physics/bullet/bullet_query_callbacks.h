#pragma once
// What the ray queries share: the nearest accepted hit of a ray and the normal as a caster sees it.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/bullet/bullet_world.h"

namespace Platform::PhysicsDetail {

// The child of a compound shape a query result names, -1 for none.
inline int ChildIndexOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// The normal at a hit, in world space and facing against the direction of travel.
inline btVector3 FacingNormal(btVector3 normal, const btVector3& direction) {
  if (normal.length2() > 0) normal.normalize();
  return normal.dot(direction) > 0 ? -normal : normal;
}

// The nearest hit of one ray on a collider the filter accepts.
struct NearestRay final : btCollisionWorld::RayResultCallback {
  explicit NearestRay(const QueryFilter& f) : filter(f) {
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return WorldImpl::MayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderState* c = WorldImpl::ColliderAt(r.m_collisionObject, ChildIndexOf(r.m_localShapeInfo));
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

}  // namespace Platform::PhysicsDetail
