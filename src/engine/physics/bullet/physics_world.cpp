// The engine's physics world, its layer settings from content, and the calls on the current engine's world.
#include <string>

#include "engine/core/content.h"
#include "engine/physics/bullet/bullet_world.h"
#include "engine/physics/physics.h"

namespace Platform::Physics {
namespace {

// "physics/layers.json": {"ignore": [["A", "B"], ...], "queriesHitTriggers": bool}. Without a world it only
// checks the file.
void ApplyLayerSettings(World* world, const nlohmann::json& settings, const std::vector<std::string>& layers) {
  // Stops at the first error by throwing. With a world, the settings read before that point have
  // already been applied.
  const std::string file = "physics/layers.json";
  if (!settings.is_object()) throw ContentError(file, "", "expected an object");
  // A layer's number is its index in layers: with ["Default", "Player"], "Player" gives 1. The
  // match is exact, and the name must already be known to be a string, since get throws otherwise.
  const auto layerOf = [&](const nlohmann::json& name, const std::string& where) {
    for (size_t i = 0; i < layers.size(); ++i)
      if (layers[i] == name.get<std::string>()) return static_cast<int>(i);
    throw ContentError(file, where, "unknown layer \"" + name.get<std::string>() + "\"");
  };
  for (const auto& [key, value] : settings.items()) {
    if (key == "ignore") {
      if (!value.is_array()) throw ContentError(file, "/ignore", "expected a list of [layer, layer] pairs");
      for (size_t i = 0; i < value.size(); ++i) {
        // A path into the file for the error message; the third pair is "/ignore/2".
        const std::string where = "/ignore/" + std::to_string(i);
        const nlohmann::json& pair = value[i];
        // The order matters: the array and size tests come first, so that pair[0] and pair[1]
        // exist when they are read.
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
          throw ContentError(file, where, "expected a pair of layer names");
        const int a = layerOf(pair[0], where), b = layerOf(pair[1], where);
        // Pairs can only switch collisions off, so an empty list changes nothing. Naming the same
        // layer twice is accepted and concerns that layer against itself.
        if (world) world->SetLayerCollision(a, b, false);
      }
    } else if (key == "queriesHitTriggers") {
      if (!value.is_boolean()) throw ContentError(file, "/queriesHitTriggers", "expected true or false");
      if (world) world->SetQueriesHitTriggers(value.get<bool>());
    } else {
      // An unknown key is an error, so a misspelled setting does not pass unnoticed.
      throw ContentError(file, "/" + key, "unknown physics setting");
    }
  }
}

// Creates the world if the current engine has none yet.
World& Current() { return WorldOf(Engine::Current()); }

btTransform Pose(Vector3 center, Quaternion orientation) {
  // Bullet expects a unit quaternion for a rotation, and callers may pass one of another length.
  return PhysicsDetail::ToBullet(center, glm::normalize(orientation));
}

}  // namespace

// impl_ is built first because applying the settings calls back into this object's setters. The
// engine does not know this world yet at that point, so nothing here may go through WorldOf, which
// would start building a second one.
World::World(Engine& engine) : impl_(std::make_unique<PhysicsDetail::WorldImpl>()) {
  if (!engine.HasContent()) return;
  // Without the file there are no settings to apply, and the implementation's defaults stand.
  if (const nlohmann::json* settings = Content::Of(engine).AssetJson("physics", "layers"))
    ApplyLayerSettings(this, *settings, Content::Of(engine).LayerNames());
}

// Runs the same parsing with no world, so the content check and the real load accept exactly the
// same files.
void CheckLayerSettings(const Content& content) {
  if (const nlohmann::json* settings = content.AssetJson("physics", "layers"))
    ApplyLayerSettings(nullptr, *settings, content.LayerNames());
}

World::~World() = default;

bool World::LayersCollide(int a, int b) const {
  // The range test must come first: it keeps the array index and the shift in the implementation
  // within 32 layers. A layer such as -1 or 32 collides with nothing.
  return a >= 0 && a < 32 && b >= 0 && b < 32 && impl_->LayersCollide(a, b);
}
void World::SetLayerCollision(int a, int b, bool collide) { impl_->SetLayerCollision(a, b, collide); }
bool World::QueriesHitTriggers() const { return impl_->queriesHitTriggers; }
void World::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

std::optional<RayHit> World::Raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                                     QueryTriggers triggers) {
  return impl_->Raycast(origin, direction, maxDistance, impl_->Filter(layerMask, triggers));
}

std::optional<RayHit> World::SweepBox(Vector3 center, Vector3 halfExtents, Vector3 direction, Quaternion orientation,
                                      float maxDistance, std::uint32_t layerMask, QueryTriggers triggers,
                                      const RigidBody* ignoring) {
  PhysicsDetail::QueryFilter filter = impl_->Filter(layerMask, triggers);
  // A body that is not in the world has a null state, and then the sweep skips nobody, as if no
  // body had been given.
  filter.ignoring = ignoring ? ignoring->state_ : nullptr;
  return impl_->SweepBox(center, halfExtents, direction, orientation, maxDistance, filter);
}

std::vector<Collider*> World::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                         std::uint32_t layerMask, QueryTriggers triggers) {
  // Signs are dropped and each side is kept at least kThinnest: (-2, 0.5, 0) becomes (2, 0.5,
  // 0.0001). The cast is there because glm::max needs both vectors of the same type.
  const Vector3 half = glm::max(glm::abs(halfExtents), Vector3(static_cast<float>(PhysicsDetail::kThinnest)));
  btBoxShape box(PhysicsDetail::ToBullet(half));
  return impl_->Overlap(box, Pose(center, orientation), impl_->Filter(layerMask, triggers));
}

std::vector<Collider*> World::OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask,
                                            QueryTriggers triggers) {
  // A radius of 0 becomes 0.0001, so the query acts nearly as a point test.
  btSphereShape sphere(std::max<double>(std::abs(radius), PhysicsDetail::kThinnest));
  return impl_->Overlap(sphere, Pose(center, Quaternion(1, 0, 0, 0)), impl_->Filter(layerMask, triggers));
}

void World::PhysicsStep(float stepDuration) { impl_->Step(stepDuration); }

// One world per engine, made on first use and then owned by the engine. If the layer settings are
// invalid, the constructor throws before AddSystem runs, so no world is registered and the next
// call tries again.
World& WorldOf(Engine& engine) {
  if (World* world = engine.GetSystem<World>()) return *world;
  return static_cast<World&>(engine.AddSystem(std::make_unique<World>(engine)));
}

// From here on, the free functions look up the current engine's world on each call, so they follow
// a change of current engine.
bool LayersCollide(int a, int b) { return Current().LayersCollide(a, b); }
void SetLayerCollision(int a, int b, bool collide) { Current().SetLayerCollision(a, b, collide); }
bool QueriesHitTriggers() { return Current().QueriesHitTriggers(); }
void SetQueriesHitTriggers(bool hit) { Current().SetQueriesHitTriggers(hit); }

std::optional<RayHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                              QueryTriggers triggers) {
  return Current().Raycast(origin, direction, maxDistance, layerMask, triggers);
}

std::optional<RayHit> SweepBox(Vector3 center, Vector3 halfExtents, Vector3 direction, Quaternion orientation,
                               float maxDistance, std::uint32_t layerMask, QueryTriggers triggers,
                               const RigidBody* ignoring) {
  return Current().SweepBox(center, halfExtents, direction, orientation, maxDistance, layerMask, triggers, ignoring);
}

std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, std::uint32_t layerMask,
                                  QueryTriggers triggers) {
  return Current().OverlapBox(center, halfExtents, orientation, layerMask, triggers);
}

std::vector<Collider*> OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask, QueryTriggers triggers) {
  return Current().OverlapSphere(center, radius, layerMask, triggers);
}

}  // namespace Platform::Physics
