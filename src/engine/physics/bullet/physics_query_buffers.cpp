// The physics queries that write into the caller's storage.
#include <stdexcept>

#include "engine/physics/bullet/bullet_world.h"
#include "engine/physics/physics.h"

namespace Platform::Physics {

// Answers overlap and ray-fan queries into storage the caller owns, so that repeated queries can
// reuse it. Each call turns the layer mask and trigger choice into a filter and hands over to the
// world's implementation; the free functions do the same for the current engine's world. A
// QueryBatch held around several such calls lets them share one update of the world from the
// scene.
void World::OverlapBoxInto(Vector3 center, Vector3 halfExtents, Quaternion orientation, std::uint32_t layerMask,
                           QueryTriggers triggers, std::vector<Collider*>& out) {
  const Vector3 half = glm::max(glm::abs(halfExtents), Vector3(static_cast<float>(PhysicsDetail::kThinnest)));
  btBoxShape box(PhysicsDetail::ToBullet(half));
  impl_->OverlapInto(box, PhysicsDetail::ToBullet(center, glm::normalize(orientation)),
                     impl_->Filter(layerMask, triggers), out);
}

void World::OverlapSphereInto(Vector3 center, float radius, std::uint32_t layerMask, QueryTriggers triggers,
                              std::vector<Collider*>& out) {
  btSphereShape sphere(std::max<double>(std::abs(radius), PhysicsDetail::kThinnest));
  impl_->OverlapInto(sphere, PhysicsDetail::ToBullet(center, Quaternion(1, 0, 0, 0)),
                     impl_->Filter(layerMask, triggers), out);
}

void World::RaycastFan(Vector3 origin, std::span<const Vector3> directions, float maxDistance, std::uint32_t layerMask,
                       QueryTriggers triggers, std::span<std::optional<RayHit>> hits) {
  // Extra slots are allowed but not passed on: with 8 directions and 10 slots, the last two keep
  // what they held.
  if (hits.size() < directions.size()) throw std::invalid_argument("RaycastFan needs one hit slot per direction");
  impl_->RaycastFan(origin, directions, maxDistance, impl_->Filter(layerMask, triggers), hits.first(directions.size()));
}

// Batches nest by counting. The world is held by reference and must outlive the batch.
QueryBatch::QueryBatch(World& world) : world_(world) { ++world_.impl_->openQueryBatches; }
QueryBatch::QueryBatch() : QueryBatch(WorldOf(Engine::Current())) {}
QueryBatch::~QueryBatch() {
  // Only the outermost batch clears the flag: going from 2 to 1 keeps the shared update, going
  // from 1 to 0 makes the next batch update afresh.
  if (--world_.impl_->openQueryBatches == 0) world_.impl_->batchSynced = false;
}

void OverlapBoxInto(Vector3 center, Vector3 halfExtents, Quaternion orientation, std::uint32_t layerMask,
                    QueryTriggers triggers, std::vector<Collider*>& out) {
  WorldOf(Engine::Current()).OverlapBoxInto(center, halfExtents, orientation, layerMask, triggers, out);
}

void OverlapSphereInto(Vector3 center, float radius, std::uint32_t layerMask, QueryTriggers triggers,
                       std::vector<Collider*>& out) {
  WorldOf(Engine::Current()).OverlapSphereInto(center, radius, layerMask, triggers, out);
}

void RaycastFan(Vector3 origin, std::span<const Vector3> directions, float maxDistance, std::uint32_t layerMask,
                QueryTriggers triggers, std::span<std::optional<RayHit>> hits) {
  WorldOf(Engine::Current()).RaycastFan(origin, directions, maxDistance, layerMask, triggers, hits);
}

}  // namespace Platform::Physics
