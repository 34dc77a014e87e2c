// The game's own kitchen played through its rules: what the cook takes, puts and bins, and how a level ends
// and starts again, on the headless engine.
#include <gtest/gtest.h>

#include <memory>

#include "app/registration.h"
#include "characters/carrier.h"
#include "characters/player.h"
#include "engine/core/content.h"
#include "engine/core/rotation.h"
#include "engine/core/scene_node.h"
#include "engine/store/store.h"
#include "flow/level.h"
#include "input/input_manager.h"
#include "input/mobile_input.h"
#include "kitchen/counter.h"
#include "kitchen/dumpster.h"
#include "kitchen/oven.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"
#include "support/engine_test.h"

using Platform::Quaternion;
using Platform::SceneNode;
using Platform::Vector3;

namespace {

constexpr const char* kLevelKey = "Level.027!4#";

// The cook's steering, set by the test: only the action (the finger lifting) is used.
class TestInput : public InputManager {
 public:
  bool acting = false;
  float dx() const override { return 0; }
  float dy() const override { return 0; }
  bool action() const override { return acting; }
};

class KitchenPlayTest : public EngineTest {
 protected:
  KitchenPlayTest() {
    RegisterGame();
    MobileInput::ResetState();
    Platform::UseStore(store.get());
  }
  ~KitchenPlayTest() override { Platform::UseStore(nullptr); }

  void Boot(int level) {
    store->SetInt(kLevelKey, level);
    engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
    engine.Start();
    engine.RunFrames(2);
  }

  // A pizza of the game's template with these places filled, a unit beside `near` and a unit up.
  Pizza& MakePizza(unsigned mask, Vector3 near) {
    SceneNode& node = Platform::Templates::Load("Pizza").Spawn(near + Vector3(0, 1, 1), Quaternion(1, 0, 0, 0));
    Pizza& pizza = *node.Get<Pizza>();
    pizza.SetSlices(std::make_shared<SliceConfig>(mask));
    return pizza;
  }

  static Slot& Station() { return *Counter::manager->slots.at(0); }
  Dumpster& Bin() { return *engine.FindComponents<Dumpster>().at(0); }

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
};

TEST_F(KitchenPlayTest, BinningDownToExactlyMinusTwentyLosesTheLevelAndATapPlaysItAgain) {
  Boot(1);  // starting with no money: nine slices leave -18, the tenth reaches -20
  engine.FindComponents<Oven>().at(0)->SetEnabled(false);  // its overflow would be binned and charged too
  for (int slice = 1; slice <= 10; ++slice) {
    MakePizza(0b1, Bin().position()).Put(Bin());
    engine.RunSeconds(1);
    ASSERT_EQ(Register::main->Money(), -2.0f * slice);
    ASSERT_EQ(Level::current->state, slice < 10 ? Level::GameState::Playing : Level::GameState::Failed)
        << "at " << Register::main->Money();
  }
  EXPECT_EQ(log.sink().Count("FAILED"), 1);
  EXPECT_EQ(store->GetInt(kLevelKey), 1) << "the same level again";

  const int loadsBefore = engine.SceneLoadCount();
  input.Tap({540, 960});
  engine.RunFrames(5);
  EXPECT_GT(engine.SceneLoadCount(), loadsBefore) << "a tap after the lost level loads it again";
  ASSERT_TRUE(Level::current);
  EXPECT_EQ(Level::current->state, Level::GameState::Playing);
  EXPECT_EQ(Level::current->number, 1);
  EXPECT_EQ(Register::main->Money(), 0) << "the lost level's money is not carried over";
}

// A station completed with a customer waiting packs, pays and serves; with nobody waiting the pizza stays.
class PackingTest : public KitchenPlayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PackingTest, ACompletedStationPacksOnlyWhileSomeoneWaits) {
  const bool waiting = GetParam();
  Boot(1);
  Slot& station = Station();
  for (int frame = 0; frame < 1200 && station.queue.empty(); ++frame) engine.RunFrames(1);
  ASSERT_EQ(station.queue.size(), 1u) << "the level's customer queues";
  if (!waiting) station.queue.clear();
  station.pizza->SetSlices(std::make_shared<SliceConfig>(0x7Fu));
  Pizza& last = MakePizza(0x80u, station.position());
  ASSERT_TRUE(station.Validate(last));
  last.Put(station);
  engine.RunSeconds(3);
  EXPECT_EQ(Register::main->Delivered(), waiting ? 1 : 0);
  EXPECT_EQ(Register::main->Money(), waiting ? 20 : 0);
  EXPECT_EQ(log.sink().Count("Packing!"), waiting ? 1 : 0);
  EXPECT_EQ(station.pizza->config->Count(), waiting ? 0u : 8u) << "packed and emptied, or left complete";
}

INSTANTIATE_TEST_SUITE_P(CustomerWaiting, PackingTest, ::testing::Bool());

// The cook takes the rack's pizza (the oven bakes again into the freed place), lifts the finger in front of the
// station with a pizza that collides there (refused: it stays in the hands) and then with one that fits.
TEST_F(KitchenPlayTest, TheCookTakesFromTheRackAndPutsOnlyWhatFits) {
  Boot(1);  // a rack of one place
  SceneNode& cook = *engine.Find("Cook");
  Carrier& carrier = *cook.Get<Carrier>();
  auto& steering = *engine.CreateNode("steering").AddComponent<TestInput>();
  cook.Get<Player>()->input = &steering;
  Oven& oven = *engine.FindComponents<Oven>().at(0);

  engine.RunSeconds(3.3f);  // the first bake
  ASSERT_EQ(oven.products.size(), 1u);
  const Platform::Ref<Pizza> taken = oven.products[0];
  ASSERT_TRUE(taken);
  carrier.pizza = taken.get();
  taken->PickUp(*carrier.handler);
  EXPECT_FALSE(oven.products[0]) << "picking up frees the rack place";
  engine.RunSeconds(3.3f);
  ASSERT_TRUE(oven.products[0]) << "so the oven bakes again";
  EXPECT_NE(oven.products[0].get(), taken.get());

  Slot& station = Station();
  station.pizza->SetSlices(std::make_shared<SliceConfig>(0x0Fu));
  cook.SetPosition(station.position() - Vector3(1.05f, 0, 0));
  cook.SetRotation(Platform::LookRotation({1, 0, 0}));
  auto liftFinger = [&] {
    steering.acting = true;
    engine.RunFrames(1);
    steering.acting = false;
    engine.RunSeconds(1);
  };
  taken->SetSlices(std::make_shared<SliceConfig>(0x18u));  // place 3 is on the station already
  liftFinger();
  EXPECT_EQ(carrier.pizza.get(), taken.get()) << "a pizza that collides stays in the hands";
  EXPECT_EQ(station.pizza->config->Count(), 4u);
  taken->SetSlices(std::make_shared<SliceConfig>(0x30u));
  liftFinger();
  EXPECT_FALSE(carrier.pizza) << "one that fits is put";
  EXPECT_EQ(station.pizza->config->Count(), 6u) << "and merged into the station's pizza";
}

}  // namespace
