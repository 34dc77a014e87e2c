// The game's characters as built in content: their steps keep the feet planted, the cook's hands hold the
// carried pizza from both sides and he glances at the station ahead, the served customer cheers, and customers
// dress at random without changing how a seed plays.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/registration.h"
#include "characters/carrier.h"
#include "characters/customer.h"
#include "characters/player.h"
#include "characters/random_look.h"
#include "engine/animation/animation.h"
#include "engine/animation/ik.h"
#include "engine/core/content.h"
#include "engine/core/random.h"
#include "engine/core/rotation.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/store/store.h"
#include "input/mobile_input.h"
#include "kitchen/counter.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"
#include "support/engine_test.h"

using Platform::Quaternion;
using Platform::SceneNode;
using Platform::Vector3;

namespace {

const std::string kLeftFoot = "Rig/Hips/Left Leg/Left Shin/Left Foot/Shoe";
const std::string kRightFoot = "Rig/Hips/Right Leg/Right Shin/Right Foot/Shoe";
const std::string kLeftWrist = "Rig/Hips/Body/Left Arm/Left Forearm/Left Hand";
const std::string kRightWrist = "Rig/Hips/Body/Right Arm/Right Forearm/Right Hand";

class CharactersTest : public EngineTest {
 protected:
  CharactersTest() {
    RegisterGame();
    MobileInput::ResetState();
    Platform::UseStore(store.get());
    engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
  }
  ~CharactersTest() override { Platform::UseStore(nullptr); }

  // A copy of a character template that the test walks around: no physics, no locomotion and no mind of its own.
  SceneNode& Puppet(const std::string& name) {
    SceneNode& node = Platform::Templates::Load(name).Spawn({0, 0, 0}, Quaternion(1, 0, 0, 0));
    node.Get<Player>()->SetEnabled(false);
    node.Get<Platform::RigidBody>()->SetEnabled(false);
    if (auto* customer = node.Get<Customer>()) customer->SetEnabled(false);
    return node;
  }

  // One frame of walking straight ahead at groundSpeed with the animator's "speed" at parameter.
  void Walk(SceneNode& character, float parameter, float groundSpeed) {
    character.Get<Platform::Animator>()->SetFloat("speed", parameter);
    character.SetPosition(character.Position() + character.Forward() * (groundSpeed / 60));
    engine.StepFrame(1.0f / 60);
  }

  // How fast the foot that carries the character slides over the floor while it walks, as a share of its speed.
  float Skating(SceneNode& character, float parameter, float groundSpeed) {
    SceneNode* feet[2] = {character.Find(kLeftFoot), character.Find(kRightFoot)};
    for (int i = 0; i < 60; ++i) Walk(character, parameter, groundSpeed);
    int planted = -1;
    Vector3 last{};
    float slid = 0;
    int frames = 0;
    for (int i = 0; i < 240; ++i) {
      Walk(character, parameter, groundSpeed);
      const int low = feet[0]->Position().y < feet[1]->Position().y ? 0 : 1;
      const Vector3 at = feet[low]->Position();
      // Both feet touch the floor for a moment at each step: count only while one clearly carries the weight.
      const bool carries = feet[1 - low]->Position().y - at.y > 0.01f;
      if (low == planted && carries) {
        slid += std::hypot(at.x - last.x, at.z - last.z);
        ++frames;
      }
      planted = low;
      last = at;
    }
    EXPECT_GT(frames, 120) << "one foot carries the character most of the time";
    return slid / static_cast<float>(frames) / (groundSpeed / 60);
  }

  void Boot(int level) {
    store->SetInt("Level.027!4#", level);
    engine.Start();
    engine.RunFrames(2);
  }

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
};

TEST_F(CharactersTest, StepsKeepTheFootOnTheFloorInPlace) {
  SceneNode& cook = Puppet("Cook");
  // The cook's top speed is 5; his animator walks at "speed" 0.4 and runs at 1.
  EXPECT_LT(Skating(cook, 0.4f, 2.0f), 0.1f) << "walking";
  EXPECT_LT(Skating(cook, 0.2f, 1.0f), 0.1f) << "strolling, half idle";
  EXPECT_LT(Skating(cook, 1.0f, 5.0f), 0.15f) << "running";
  EXPECT_LT(Skating(cook, 0.7f, 3.5f), 0.15f) << "between walking and running";

  Platform::CosmeticRandom().Seed(3);
  SceneNode& customer = Puppet("Customer");
  EXPECT_LT(customer.Get<RandomLook>()->Size(), 0.96f);
  EXPECT_LT(Skating(customer, 1.0f, 3.0f), 0.1f) << "a customer, sized " << customer.Get<RandomLook>()->Size();
}

TEST_F(CharactersTest, TheCooksHandsSwingWhenFreeAndHoldTheCarriedPizzaFromBothSides) {
  SceneNode& cook = Puppet("Cook");
  Carrier& carrier = *cook.Get<Carrier>();
  SceneNode& leftWrist = *cook.Find(kLeftWrist);
  SceneNode& rightWrist = *cook.Find(kRightWrist);
  auto local = [&](SceneNode& n) { return cook.WorldToLocalPoint(n.Position()); };

  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 60; ++i) {
    Walk(cook, 0.4f, 2);
    lowest = std::min(lowest, local(leftWrist).z);
    highest = std::max(highest, local(leftWrist).z);
  }
  EXPECT_GT(highest - lowest, 0.2f) << "an empty-handed cook swings his arms";

  SceneNode& pizza =
      Platform::Templates::Load("Pizza").Spawn(cook.Position() + Vector3(0, 1, 1), Quaternion(1, 0, 0, 0));
  carrier.pizza = pizza.Get<Pizza>();
  pizza.Get<Pizza>()->PickUp(*carrier.handler);
  carrier.Move(Carrier::Hands::Up);
  for (int i = 0; i < 60; ++i) {
    Walk(cook, 0.4f, 2);
    if (i < 30) continue;  // the arms come up over a quarter of a second, the pizza lands in the hold
    EXPECT_LT(glm::distance(leftWrist.Position(), cook.Find("Hands/Left Grip")->Position()), 1e-4f) << i;
    EXPECT_LT(glm::distance(rightWrist.Position(), cook.Find("Hands/Right Grip")->Position()), 1e-4f) << i;
    // Across the cook, the left hand on the pizza's left and the right on its right, at its rim.
    const Vector3 middle = local(pizza);
    EXPECT_LT(local(leftWrist).x, middle.x - 0.4f);
    EXPECT_GT(local(rightWrist).x, middle.x + 0.4f);
    EXPECT_NEAR(local(leftWrist).y, middle.y, 0.05f);
    EXPECT_NEAR(local(rightWrist).y, middle.y, 0.05f);
  }

  carrier.pizza = nullptr;
  carrier.Move(Carrier::Hands::Down);
  lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 90; ++i) {
    Walk(cook, 0.4f, 2);
    if (i < 30) continue;
    lowest = std::min(lowest, local(leftWrist).z);
    highest = std::max(highest, local(leftWrist).z);
  }
  EXPECT_GT(highest - lowest, 0.2f) << "put down, the arms swing again";
  EXPECT_FLOAT_EQ(cook.Find("Rig/Hips/Body/Left Arm")->Get<Platform::ArmIK>()->PositionWeight(), 0);
}

TEST_F(CharactersTest, TheCookGlancesAtTheStationHeFaces) {
  Boot(1);
  SceneNode& cook = *engine.Find("Cook");
  Platform::LookAtIK& look = *cook.Get<Platform::LookAtIK>();
  SceneNode& head = *cook.Find("Rig/Hips/Body/Head");
  const Slot& station = *Counter::manager->slots.front();
  const Vector3 pizza = station.pizza->Node().Position();

  auto body = cook.Get<Platform::RigidBody>();
  body->SetPosition({station.position().x - 1.5f, 0, station.position().z + 0.5f});
  body->SetRotation(Platform::AngleAxis(90, {0, 1, 0}));  // facing +x, the station
  engine.RunFrames(40);
  EXPECT_GT(look.lookAt.PositionWeight(), 0.7f);
  const Vector3 toPizza = glm::normalize(pizza - head.Position());
  EXPECT_GT(glm::dot(head.Forward(), toPizza), std::cos(glm::radians(12.0f))) << "the head turns to the station";

  body->SetRotation(Platform::AngleAxis(-90, {0, 1, 0}));  // his back to it
  engine.RunFrames(60);
  EXPECT_LT(look.lookAt.PositionWeight(), 0.05f);
  EXPECT_GT(glm::dot(head.Forward(), cook.Forward()), 0.97f) << "looking ahead again";
}

TEST_F(CharactersTest, TheServedCustomerCheersAsItLeaves) {
  Boot(1);
  Customer& customer = *engine.FindComponents<Customer>().front();
  Platform::Animator& animator = *customer.Node().Get<Platform::Animator>();
  SceneNode& leftWrist = *customer.Node().Find(kLeftWrist);
  SceneNode& head = *customer.Node().Find("Rig/Hips/Body/Head");
  engine.RunFrames(30);
  EXPECT_EQ(animator.CurrentClip(), "");
  EXPECT_LT(leftWrist.Position().y, head.Position().y);

  customer.TakePizza();
  engine.RunFrames(24);
  EXPECT_EQ(animator.CurrentClip(), "Cheer");
  EXPECT_GT(leftWrist.Position().y, head.Position().y) << "the arms go up";
  engine.RunFrames(90);
  EXPECT_FALSE(animator.IsPlaying());
  EXPECT_EQ(animator.Weight("Cheer"), 0);
  EXPECT_GT(animator.Weight("Walk"), 0.9f) << "walking off";
  EXPECT_LT(leftWrist.Position().y, head.Position().y);
}

// Where every customer stands after a while, and what each one wears.
struct Crowd {
  std::vector<Vector3> places;
  std::set<std::string> shirts;
  std::set<std::string> hats;
  std::vector<float> sizes;
};

// A look that leaves the character as built: the game as it plays with no dressing up at all.
struct PlainLook : RandomLook {
  void OnCreated() override {}
};
template <class V>
V PlainLook::*Plain(V RandomLook::*field) {
  return field;
}

TEST_F(CharactersTest, CustomersDressAtRandomWithoutChangingThePlay) {
  auto play = [&](unsigned cosmeticSeed) {
    Platform::Engine run;
    run.SetInputBackend(&input);
    run.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
    Platform::Random::Seed(11);
    Platform::CosmeticRandom().Seed(cosmeticSeed);
    store->SetInt("Level.027!4#", 100);
    run.Start();
    Crowd crowd;
    // Where they were spawned, and where they went.
    run.RunFrames(2);
    for (Customer* c : run.FindComponents<Customer>()) crowd.places.push_back(c->Node().Position());
    run.RunSeconds(8);
    for (Customer* c : run.FindComponents<Customer>()) {
      crowd.places.push_back(c->Node().Position());
      crowd.shirts.insert(
          c->Node().Find("Rig/Hips/Body/Torso")->Get<Platform::MeshRenderer>()->SharedMaterial()->Name());
      for (const char* hat : {"Cap", "Beanie", "Top Hat", "Bare"}) {
        if (c->Node().Find(std::string("Rig/Hips/Body/Head/") + hat)->ActiveFlag()) crowd.hats.insert(hat);
      }
      crowd.sizes.push_back(c->Node().Get<RandomLook>()->Size());
    }
    return crowd;
  };
  const Crowd a = play(1);
  const Crowd b = play(2);
  ASSERT_EQ(a.places.size(), 50u);
  EXPECT_NE(a.sizes, b.sizes) << "other looks for another cosmetic seed";
  EXPECT_GE(a.shirts.size(), 3u);
  EXPECT_GE(a.hats.size(), 3u);
  for (float size : a.sizes) {
    EXPECT_GE(size, 0.8f);
    EXPECT_LE(size, 0.95f);
  }

  Platform::ComponentRegistry::Global()
      .Register<PlainLook>("RandomLook")
      .Field("rig", Plain(&RandomLook::rig))
      .Field("size", Plain(&RandomLook::size))
      .Field("animator", Plain(&RandomLook::animator))
      .Field("parts", Plain(&RandomLook::parts))
      .Field("oneOf", Plain(&RandomLook::oneOf));
  const Crowd plain = play(1);
  RegisterGame();
  EXPECT_EQ(a.places, plain.places) << "the same seed plays the same whatever the customers wear";
  EXPECT_EQ(plain.shirts.size(), 1u);
}

}  // namespace
