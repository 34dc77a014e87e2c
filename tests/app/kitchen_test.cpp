// The kitchen content on the headless engine: its start-up and its layout at every size the difficulty asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "app/registration.h"
#include "characters/customer.h"
#include "characters/follower.h"
#include "flow/difficulty.h"
#include "flow/level.h"
#include "input/mobile_input.h"
#include "kitchen/counter.h"
#include "kitchen/dumpster.h"
#include "kitchen/oven.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "engine/core/content.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/store/store.h"
#include "support/engine_test.h"

using Platform::Vector3;

namespace {

constexpr const char* kLevelKey = "Level.027!4#";

class KitchenTest : public EngineTest {
 protected:
  KitchenTest() {
    RegisterGame();
    MobileInput::ResetState();
    Platform::UseStore(store.get());
  }
  ~KitchenTest() override { Platform::UseStore(nullptr); }

  void Boot(int level) {
    store->SetInt(kLevelKey, level);
    engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
    engine.Start();
    engine.RunFrames(2);
  }

  // Solid colliders (triggers left out) in a sphere, other than those of the named node.
  std::vector<Platform::Collider*> SolidsAt(Vector3 centre, float radius, const std::string& except = "") {
    std::vector<Platform::Collider*> out;
    for (auto* c : Platform::Physics::OverlapSphere(centre, radius, ~0u, Platform::QueryTriggers::Ignore))
      if (c->Node().Name() != except && c->Node().Name() != "Floor") out.push_back(c);
    return out;
  }

  // The node the carrier's ray meets, standing at feet and facing +x.
  const Platform::SceneNode* SlotAhead(Vector3 feet) {
    const auto hit = Platform::Physics::Raycast(feet, {1, 0, 0}, 1.5f, Platform::Layers::Mask({"Slot"}),
                                                Platform::QueryTriggers::Collide);
    return hit ? &hit->collider->Node() : nullptr;
  }

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
};

// One level for each size of the row the difficulty gives between levels 1 and 1000.
class KitchenLayoutTest : public KitchenTest, public ::testing::WithParamInterface<int> {};

TEST_P(KitchenLayoutTest, EveryStationAndTheRackCanBeWorkedFromTheCooksSide) {
  const int level = GetParam();
  Boot(level);
  const int count = Difficulty::manager->slotCount();
  ASSERT_EQ(static_cast<int>(Counter::manager->slots.size()), count);

  std::set<std::pair<int, int>> places;
  for (const auto& station : Counter::manager->slots) {
    const Vector3 at = station->position();
    EXPECT_TRUE(
        places.insert({static_cast<int>(std::round(at.x * 10)), static_cast<int>(std::round(at.z * 10))}).second)
        << "two stations share a place";
    const Vector3 feet{at.x - 1.05f, 0, at.z};
    EXPECT_TRUE(SolidsAt(feet + Vector3(0, 1, 0), 0.34f, "Cook").empty())
        << "level " << level << ": the cook cannot stand in front of the station at z " << at.z;
    EXPECT_EQ(SlotAhead(feet), &station->Node()) << "level " << level << ": the station at z " << at.z;
    // The queue runs along +x on the far side, clear of walls.
    for (int place = 1; place <= 6; ++place)
      EXPECT_TRUE(SolidsAt({at.x + place, 0.9f, at.z}, 0.3f, "Customer").empty())
          << "level " << level << ": queue place " << place << " at z " << at.z;
  }
  // One segment under each place of the row, 2 units apart.
  const auto& segments = Counter::manager->counterContainer->Children();
  ASSERT_EQ(static_cast<int>(segments.size()), Difficulty::manager->ovenCapacity());
  for (size_t i = 1; i < segments.size(); ++i)
    EXPECT_NEAR(glm::distance(segments[i]->Position(), segments[i - 1]->Position()), 2.0f, 1e-4);
  // Past the last station the counter's end closes the kitchen.
  const float last = Counter::manager->slots.back()->position().z;
  EXPECT_FALSE(SolidsAt({0, 1, last - 2.0f}, 0.3f).empty()) << "level " << level << ": the kitchen is open at the end";

  const auto ovens = engine.FindComponents<Oven>();
  ASSERT_EQ(ovens.size(), 1u);
  const Oven& oven = *ovens.front();
  EXPECT_EQ(static_cast<int>(oven.products.size()), count);
  for (int j = 1; j <= oven.capacity; ++j) {
    const Vector3 place = oven.Node().Position() + oven.Node().Forward() * (2.0f * j);
    EXPECT_TRUE(SolidsAt({place.x, 1, place.z}, 0.5f, "Cook").empty()) << "level " << level << ": rack place " << j;
    EXPECT_GT(place.x, -8.5f);
    EXPECT_LT(place.x, -0.6f);
  }

  const auto bins = engine.FindComponents<Dumpster>();
  ASSERT_EQ(bins.size(), 1u);
  EXPECT_EQ(SlotAhead(bins.front()->position() - Vector3(1.05f, 0, 0)), &bins.front()->Node());
}

INSTANTIATE_TEST_SUITE_P(RowSizes, KitchenLayoutTest, ::testing::Values(1, 2, 8, 27, 98, 364, 1000));

}  // namespace

namespace {

TEST_F(KitchenTest, StartUpLoadsMainThenTheKitchenAndLaysItOutForTheStoredLevel) {
  Boot(100);
  const auto lines = log.sink().Messages();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Loading Main");
  EXPECT_EQ(lines[1], "Loading");
  EXPECT_EQ(lines[2], "Setting difficulty for: 100");
  EXPECT_EQ(lines[3].substr(0, 16), "matchProb: 0.667");
  EXPECT_EQ(lines[4], "slotCount: 5");
  EXPECT_EQ(lines[5], "counterLength: 5");
  EXPECT_EQ(Level::current->state, Level::GameState::Playing);
  EXPECT_EQ(engine.FindComponents<Customer>().size(), 25u) << "one customer per pizza to deliver";
}

// Where the kitchen's camera settles with the cook standing anywhere it can, no part of a customer that stops at
// the exit is in its picture, even on a wide landscape screen.
TEST_F(KitchenTest, TheExitLiesOutOfTheCamerasSightWhereverTheCookStands) {
  Boot(1000);
  Platform::SceneNode* cook = engine.Find("Cook");
  Platform::SceneNode* exit = engine.Find("Exit");
  ASSERT_TRUE(cook && exit);
  const auto cameras = engine.FindComponents<Platform::Camera>();
  ASSERT_EQ(cameras.size(), 1u);
  const Platform::Camera& camera = *cameras.front();
  Follower* follower = camera.Node().Get<Follower>();
  ASSERT_NE(follower, nullptr);
  const auto* gate = exit->Get<Platform::BoxCollider>();
  const Vector3 centre = exit->LocalToWorldPoint(gate->center);
  const float nearX = centre.x - gate->size.x / 2;

  // The camera frames the kitchen for the screen's shape: from a tall phone to the widest held sideways (21.6:9).
  for (const Platform::Vector2 screen : {Platform::Vector2(1080, 1920), Platform::Vector2(1920, 1080),
                                         Platform::Vector2(2400, 1000)}) {
    input.SetScreenSize(screen);
    engine.RunFrames(2);
    const float aspect = screen.x / screen.y;
    const float slope = std::tan(glm::radians(camera.fieldOfView / 2));
    auto inSight = [&](Vector3 p) {
      const Vector3 q = glm::inverse(camera.Node().Rotation()) * (p - camera.Node().Position());
      return q.z > camera.nearClip && q.z < camera.farClip && std::abs(q.y) <= q.z * slope &&
             std::abs(q.x) <= q.z * slope * aspect;
    };
    // The kitchen's walkable floor on the cook's side of the counter.
    for (float x = -8.5f; x <= -0.9f; x += 0.5f)
      for (float z = -14.5f; z <= 6.5f; z += 0.5f) {
        cook->SetPosition({x, 0, z});
        engine.RunFrames(1);  // the framing sets where the follower aims for where the cook is
        follower->ApplyTransform();
        // A customer's capsule and order marker as it touches the exit, where any customer walks into it: served
        // customers walk on along +x from their station's queue (a wide screen sees far up the floor, but no
        // customer walks there).
        for (const auto& slot : Counter::manager->slots)
          for (Vector3 corner :
               {Vector3(-0.6f, 0, 0), Vector3(-0.6f, 2.5f, 0), Vector3(0, 0, 0), Vector3(0, 2.5f, 0)}) {
            const Vector3 p{nearX + corner.x, corner.y, slot->position().z};
            ASSERT_FALSE(inSight(p)) << "on a " << screen.x << " x " << screen.y << " screen with the cook at (" << x
                                     << ", " << z << ") the camera sees (" << p.x << ", " << p.y << ", " << p.z
                                     << ")";
          }
      }
  }
}

// A served customer walks on the ground out of the kitchen and, at the exit, rests: it stays in the scene where
// it stopped, but nothing of it runs and the physics world no longer holds it.
TEST_F(KitchenTest, AServedCustomerWalksOutOnTheGroundAndRestsAtTheExit) {
  Boot(3);
  engine.RunSeconds(3);
  const auto customers = engine.FindComponents<Customer>();
  ASSERT_EQ(customers.size(), 5u);
  Customer& served = *customers.front();
  ASSERT_EQ(served.stateMachine.ToString(), "WaitInLine");
  served.TakePizza();
  double walked = 0;
  while (!served.Node().Resting() && walked < 60) {
    engine.RunSeconds(0.5f);
    walked += 0.5;
    ASSERT_NEAR(served.Node().Position().y, 0, 0.05) << "off the ground after " << walked << " s";
  }
  ASSERT_TRUE(served.Node().Resting()) << "still walking at x " << served.Node().Position().x;
  const Vector3 stop = served.Node().Position();
  EXPECT_GT(stop.x, 40);

  engine.RunSeconds(5);
  EXPECT_EQ(served.Node().Position(), stop) << "a resting customer does not move";
  EXPECT_TRUE(served.Node().ActiveInTree());
  EXPECT_FALSE(served.IsRunning());
  EXPECT_TRUE(SolidsAt(stop + Vector3(0, 0.9f, 0), 0.5f).empty()) << "its collider left the physics world";
  EXPECT_EQ(engine.FindComponents<Customer>().size(), 5u) << "it stays in the scene";
  for (const Customer* other : customers)
    if (other != &served) {
      EXPECT_FALSE(other->Node().Resting()) << "customers still in the kitchen keep going";
    }
}

}  // namespace
