// Queries into the caller's storage give exactly what the single queries give.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/rotation.h"
#include "engine/physics/physics.h"
#include "support/engine_test.h"

namespace {

using Platform::Collider;
using Platform::QueryTriggers;
using Platform::SceneNode;
using Platform::Vector3;
namespace Physics = Platform::Physics;

// Puts each query to the same fixed scene twice, once in the form that returns its own result and
// once in the form that fills storage the test supplies, and demands exactly equal answers. The
// constructor builds the scene anew for each test, and the comparing tests run their queries over
// the shared filters and origins. Counts of results guard against agreement that comes only from
// finding nothing. The last test moves a node while a batch is open and asks again once it has
// closed.
class QueryBuffersTest : public EngineTest {
 protected:
  QueryBuffersTest() {
    // A layer's number is its place in this list, so Default is 0, Player 3 and Wall 4. The masks
    // 1u, 1u << 3 and 1u << 4 in the tests rely on that order.
    Platform::Layers::SetNames({"Default", "TransparentFX", "IgnoreRaycast", "Player", "Wall"});
    // A mixed yard: walls, posts, a trigger, a body made of two boxes and a capsule body.
    Box({0, 1, 6}, {12, 2, 1}, "Wall");
    // Turned 15 degrees about y, so its sides do not line up with the axes and its axis-aligned
    // bounds are larger than the box itself.
    Box({6, 1, 0}, {1, 2, 12}, "Wall", Platform::FromEulerDegrees({0, 15, 0}));
    Box({-3, 1, -2}, {1, 2, 1}, "Default");
    // The yard's only trigger is on Wall, the layer of the filter that ignores triggers, and the
    // last origin lies at its centre.
    Box({2, 1, -3}, {3, 2, 3}, "Wall").isTrigger = true;
    for (int i = 0; i < 6; ++i) {
      // Posts stand at x = -5, -3, -1, 1, 3 and 5 with radii growing from 0.4 to 0.9. Even ones
      // are on Player and odd ones on Wall, so a filter for one of these layers meets only half of
      // them.
      SceneNode& post = At({-5.0f + 2 * i, 0.5f, 2.5f}, i % 2 ? "Wall" : "Player");
      post.AddComponent<Platform::SphereCollider>()->radius = 0.4f + 0.1f * i;
    }
    SceneNode& cart = At({-1, 0.5f, 0}, "Player");
    cart.AddComponent<Platform::RigidBody>()->isKinematic = true;
    // Each part spans 0.8 about x = -0.6 or 0.6, which leaves a gap 0.4 wide around the cart's
    // centre. The origin (-1, 0.5, 0) lies in that gap.
    for (const float x : {-0.6f, 0.6f}) {
      SceneNode& part = engine.CreateNode("part", &cart);
      part.SetLayer(Platform::Layers::NameToLayer("Player"));
      part.SetLocalPosition({x, 0, 0});
      part.AddComponent<Platform::BoxCollider>()->size = {0.8f, 0.8f, 0.8f};
    }
    SceneNode& walker = At({3, 0, 2}, "Player");
    walker.AddComponent<Platform::RigidBody>()->useGravity = false;
    auto* capsule = walker.AddComponent<Platform::CapsuleCollider>();
    capsule->center = {0, 0.9f, 0};
    capsule->height = 1.8f;
    capsule->radius = 0.3f;
  }

  SceneNode& At(Vector3 p, const char* layer) {
    SceneNode& node = engine.CreateNode("n");
    node.SetPosition(p);
    node.SetLayer(Platform::Layers::NameToLayer(layer));
    return node;
  }
  Platform::BoxCollider& Box(Vector3 p, Vector3 size, const char* layer, Platform::Quaternion turn = {1, 0, 0, 0}) {
    SceneNode& node = At(p, layer);
    node.SetRotation(turn);
    auto* box = node.AddComponent<Platform::BoxCollider>();
    box->size = size;
    return *box;
  }

  struct Filter {
    std::uint32_t mask;
    QueryTriggers triggers;
  };
  // Each filter pairs another mask with another trigger rule: the second sees only Wall, the third
  // only Player.
  const std::vector<Filter> filters{{Physics::kDefaultLayers, QueryTriggers::Collide},
                                    {1u << 4, QueryTriggers::Ignore},
                                    {1u << 3, QueryTriggers::UseGlobal}};
  const std::vector<Vector3> origins{{0, 0.5f, 0}, {-1, 0.5f, 0}, {4.5f, 1, 4.5f}, {-4, 0.2f, 2.4f}, {2, 1, -3}};
};

TEST_F(QueryBuffersTest, OverlapsIntoAListFindWhatTheSingleQueriesFind) {
  // One list serves all the cases and is not cleared here, so each call has to replace what the
  // last one left. The comparison covers order as well as content.
  std::vector<Collider*> out;
  int nonEmpty = 0;
  for (const Filter& f : filters)
    for (const Vector3 centre : origins)
      for (const float radius : {0.5f, 2.0f, 5.0f}) {
        const std::vector<Collider*> sphere = Physics::OverlapSphere(centre, radius, f.mask, f.triggers);
        Physics::OverlapSphereInto(centre, radius, f.mask, f.triggers, out);
        EXPECT_EQ(out, sphere);
        // The box changes with the radius: 2 gives a turn of 40 degrees about y and half extents
        // of 2, 1 and 1.
        const auto turn = Platform::FromEulerDegrees({10, radius * 20, 0});
        const Vector3 half(radius, 1, radius / 2);
        const std::vector<Collider*> box = Physics::OverlapBox(centre, half, turn, f.mask, f.triggers);
        Physics::OverlapBoxInto(centre, half, turn, f.mask, f.triggers, out);
        EXPECT_EQ(out, box);
        nonEmpty += !box.empty();
      }
  // There are 3 x 5 x 3 = 45 box queries, and more than 20 must find something.
  EXPECT_GT(nonEmpty, 20) << "the cases meet things";
}

TEST_F(QueryBuffersTest, ABoxFindsThePartsOfABodyMadeOfSeveralColliders) {
  const std::vector<Collider*> found =
      Physics::OverlapBox({-1, 0.5f, 0}, {1.5f, 0.5f, 0.5f}, {1, 0, 0, 0}, 1u << 3, QueryTriggers::Collide);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->Node().Parent(), found[1]->Node().Parent());
}

TEST_F(QueryBuffersTest, AFanOfRaysHitsWhatEachSingleRayHits) {
  std::vector<Vector3> directions;
  // Rays 10 degrees apart, every fifth tilted upwards. The factor 1 to 3 on z leaves them with
  // unequal lengths, so both forms must treat a direction that is not normalised alike.
  for (int k = 0; k < 36; ++k)
    directions.push_back({std::sin(k * 0.17453292f), k % 5 ? 0.0f : 0.3f, std::cos(k * 0.17453292f) * (1 + k % 3)});
  std::vector<std::optional<Platform::RayHit>> hits(directions.size());
  int hitCount = 0;
  for (const Filter& f : filters)
    for (const Vector3 origin : origins)
      for (const float reach : {3.0f, 8.0f, Physics::kUnlimited}) {
        Physics::RaycastFan(origin, directions, reach, f.mask, f.triggers, hits);
        for (size_t i = 0; i < directions.size(); ++i) {
          const auto single = Physics::Raycast(origin, directions[i], reach, f.mask, f.triggers);
          // Stops the test on a mismatch, because the lines below read through both optionals.
          ASSERT_EQ(hits[i].has_value(), single.has_value())
              << "ray " << i << " from (" << origin.x << ", " << origin.y << ", " << origin.z << ") over " << reach;
          if (!single) continue;
          ++hitCount;
          EXPECT_EQ(hits[i]->collider, single->collider);
          // Compared without a tolerance: both forms must arrive at the same floats.
          EXPECT_EQ(hits[i]->distance, single->distance);
          EXPECT_EQ(hits[i]->point, single->point);
          EXPECT_EQ(hits[i]->normal, single->normal);
        }
      }
  EXPECT_GT(hitCount, 200);
  // Three slots cannot take the results of 36 directions, so the call must throw.
  EXPECT_THROW(Physics::RaycastFan(origins[0], directions, 5, ~0u, QueryTriggers::Collide, std::span(hits).first(3)),
               std::invalid_argument);
}

TEST_F(QueryBuffersTest, QueriesInABatchShareOneLookAtTheWorld) {
  SceneNode& ball = At({20, 0, 20}, "Default");
  ball.AddComponent<Platform::SphereCollider>();
  std::vector<Collider*> out;
  std::vector<std::optional<Platform::RayHit>> hits(1);
  const Vector3 down(0, -1, 0);
  {
    // The batch lasts as long as this object, so the closing brace ends it.
    const Physics::QueryBatch batch;
    Physics::OverlapSphereInto({20, 0, 20}, 1, 1u, QueryTriggers::Collide, out);
    ASSERT_EQ(out.size(), 1u);
    ball.SetPosition({30, 0, 30});  // not seen until the batch closes
    Physics::OverlapSphereInto({20, 0, 20}, 1, 1u, QueryTriggers::Collide, out);
    EXPECT_EQ(out.size(), 1u);
    // The ray still hits the ball at its old place, so rays and overlaps share the same view of
    // the world.
    Physics::RaycastFan({20, 5, 20}, std::span(&down, 1), 10, 1u, QueryTriggers::Collide, hits);
    EXPECT_TRUE(hits[0].has_value());
  }
  Physics::OverlapSphereInto({20, 0, 20}, 1, 1u, QueryTriggers::Collide, out);
  EXPECT_TRUE(out.empty());
  Physics::RaycastFan({30, 5, 30}, std::span(&down, 1), 10, 1u, QueryTriggers::Collide, hits);
  EXPECT_TRUE(hits[0].has_value());
}

}  // namespace
