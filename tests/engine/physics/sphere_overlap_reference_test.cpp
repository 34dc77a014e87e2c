// Sphere overlaps against Bullet's own contact test of the same spheres, at the edge where they just touch.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "engine/physics/physics.h"
#include "support/engine_test.h"

namespace {

using Platform::Vector3;

// Bullet alone: a world of spheres and a probe, and what its contact test reports touching.
std::set<int> BulletTouching(const std::vector<std::pair<Vector3, float>>& spheres, Vector3 centre, float radius) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  // The world keeps pointers to the three objects above, so it is declared after them and
  // destroyed before them.
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  // Bullet holds plain pointers to shapes and objects, and these lists own them. Holding them by
  // unique_ptr keeps their addresses fixed while the lists grow.
  std::vector<std::unique_ptr<btSphereShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  for (size_t i = 0; i < spheres.size(); ++i) {
    shapes.push_back(std::make_unique<btSphereShape>(spheres[i].second));
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shapes.back().get());
    const Vector3 p = spheres[i].first;
    object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    // The index ties a contact back to its place in the caller's list, and is what the result set
    // contains.
    object->setUserIndex(static_cast<int>(i));
    world.addCollisionObject(object.get());
    objects.push_back(std::move(object));
  }
  btSphereShape probeShape(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&probeShape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z)));
  struct Touching final : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
      // Bullet may pass the pair in either order. The probe carries -1, so the object with an
      // index of 0 or more is the sphere.
      const btCollisionObject* other = a->getCollisionObject()->getUserIndex() >= 0 ? a->getCollisionObject()
                                                                                     : b->getCollisionObject();
      // The distance is negative when the spheres overlap. A gap of 0.000002 still counts as
      // touching, one of 0.00002 does not.
      if (point.getDistance() <= 1e-5) found.insert(other->getUserIndex());
      return 0;
    }
    std::set<int> found;
  } touching;
  probe.setUserIndex(-1);
  world.contactTest(&probe, touching);
  // The objects are destroyed before the world, whose destructor would otherwise still go through
  // them.
  for (auto& object : objects) world.removeCollisionObject(object.get());
  return touching.found;
}

TEST_F(EngineTest, SphereOverlapsFindWhatBulletFindsAtTheEdgeOfTouching) {
  // A fixed seed repeats the same rounds on each run, so a failing round number can be found
  // again.
  std::mt19937 random(17);
  std::uniform_real_distribution<float> unit(-1, 1), size(0.1f, 2);
  int edgeCases = 0;
  for (int round = 0; round < 40; ++round) {
    // A new engine for each round keeps the balls of earlier rounds out of the query.
    Platform::Engine e;
    const Vector3 centre(unit(random) * 5, unit(random) * 5, unit(random) * 5);
    const float radius = size(random);
    std::vector<std::pair<Vector3, float>> spheres;
    std::vector<const Platform::Collider*> colliders;
    for (int i = 0; i < 24; ++i) {
      const float r = size(random);
      const Vector3 direction = glm::normalize(Vector3(unit(random), unit(random), unit(random)));
      // Within a few float steps of just touching, on either side.
      const float apart = (radius + r) * (1 + static_cast<float>(i % 9 - 4) * 1.2e-7f);
      // i % 9 - 4 runs from -4 to 4: i = 0 brings the ball nearer by about 4.8e-7 of the touching
      // distance, i = 4 aims at exactly touching, and i = 8 moves it as much too far. Rounding in
      // this sum shifts the result a little more.
      const Vector3 at = centre + direction * apart;
      spheres.emplace_back(at, r);
      Platform::SceneNode& node = e.CreateNode("ball");
      node.SetPosition(at);
      auto* sphere = node.AddComponent<Platform::SphereCollider>();
      sphere->radius = r;
      // Added in step with spheres, so a collider's position here equals the index Bullet reports
      // for the same ball.
      colliders.push_back(sphere);
    }
    const std::set<int> expected = BulletTouching(spheres, centre, radius);
    std::set<int> found;
    // A collider that is not in the list would give index 24, which Bullet never reports, and so
    // fail the comparison.
    for (const Platform::Collider* c : Platform::Physics::OverlapSphere(centre, radius, ~0u, Platform::QueryTriggers::Collide))
      found.insert(static_cast<int>(std::find(colliders.begin(), colliders.end(), c) - colliders.begin()));
    EXPECT_EQ(found, expected) << "round " << round;
    edgeCases += static_cast<int>(expected.size());
  }
  // Of 40 x 24 = 960 balls, more than 200 must touch and more than 200 must not, so neither answer
  // can pass by being given throughout.
  EXPECT_GT(edgeCases, 200) << "both sides of the edge occur";
  EXPECT_LT(edgeCases, 40 * 24 - 200);
}

}  // namespace
