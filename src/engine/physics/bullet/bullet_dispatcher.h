#pragma once
// The world's collision dispatcher: Bullet solves contacts only between solids whose layers collide, and keeps
// their contact manifolds in growing chunks that are never given back (a kitchen's busiest moment, once seen,
// costs the heap nothing more).
#include <btBulletCollisionCommon.h>

#include <memory>

namespace Platform::PhysicsDetail {

// Whether two collision objects' solids may touch (their layers collide).
class SolidsFilter {
 public:
  virtual bool SolidsMeet(const btCollisionObject& a, const btCollisionObject& b) const = 0;

 protected:
  ~SolidsFilter() = default;
};

// The dispatcher of a world that filters with world (which outlives it).
std::unique_ptr<btCollisionDispatcher> MakeLayerDispatcher(btCollisionConfiguration* configuration,
                                                           const SolidsFilter& world);

}  // namespace Platform::PhysicsDetail
