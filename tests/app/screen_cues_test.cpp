// The cues a window adds over the kitchen content: the glowing rack pizza is the one the cook takes, the
// glowing station the one a put tries, the money readout follows the register, and the first-run guide shows
// on level 1 until the first accepted put and never after a delivery.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/first_run_guide.h"
#include "app/money_readout.h"
#include "app/reach_cues.h"
#include "app/registration.h"
#include "characters/carrier.h"
#include "engine/core/content.h"
#include "engine/core/rotation.h"
#include "engine/physics/physics.h"
#include "engine/store/store.h"
#include "flow/level.h"
#include "input/mobile_input.h"
#include "kitchen/counter.h"
#include "kitchen/oven.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"
#include "support/engine_test.h"

using Platform::Quaternion;
using Platform::Vector3;

namespace {

constexpr const char* kLevelKey = "Level.027!4#";

class ScreenCuesTest : public EngineTest {
 protected:
  ScreenCuesTest() {
    RegisterGame();
    MobileInput::ResetState();
    Platform::UseStore(store.get());
    engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
  }
  ~ScreenCuesTest() override { Platform::UseStore(nullptr); }

  // Boots the kitchen at a level with its oven switched off, so that only the test's pizzas lie about.
  void Boot(int level) {
    store->SetInt(kLevelKey, level);
    engine.Start();
    engine.RunFrames(2);
    for (Oven* oven : engine.FindComponents<Oven>()) oven->SetEnabled(false);
    cook = engine.FindComponents<Carrier>().front();
  }

  // A pickable kitchen pizza at rack height.
  Pizza& RackPizza(Vector3 at) {
    Pizza& pizza = *Platform::Templates::Load("Pizza").Spawn(at, Quaternion(1, 0, 0, 0)).Get<Pizza>();
    pizza.pickable = true;
    return pizza;
  }

  // Puts the cook's feet at a point, facing along +x (the counter) or -x.
  void Stand(Vector3 feet, float facing = 90) {
    auto* body = cook->Node().Get<Platform::RigidBody>();
    body->SetPosition(feet);
    body->SetRotation(Platform::AngleAxis(facing, {0, 1, 0}));
    body->SetVelocity({0, 0, 0});
  }

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
  Carrier* cook = nullptr;
};

TEST_F(ScreenCuesTest, TheGlowingRackPizzaIsTheOneTheCookTakesOnceHeReachesIt) {
  Boot(3);
  const Vector3 at{-5.5f, 1, -2};
  struct Case {
    float out;  // the cook's feet this far beyond the reach of the pizza's trigger, on the counter's side
    bool glows;
    bool taken;
  };
  const Case cases[] = {
      {kReachCueMargin + 0.2f, false, false},
      {kReachCueMargin - 0.1f, true, false},  // shown a little before he gets there
      {0.15f, true, false},
      {-0.1f, true, true},
      {-0.7f, true, true},
  };
  for (const Case& c : cases) {
    Stand({at.x + 5, 0, at.z});
    engine.RunFrames(2);
    Pizza& pizza = RackPizza(at);
    const float reach = PickUpReach(*cook, pizza);
    const Vector3 centre = pizza.Node().LocalToWorldPoint(pizza.Node().Get<Platform::SphereCollider>()->center);
    SCOPED_TRACE("feet " + std::to_string(reach + c.out) + " from the trigger's centre");
    Stand({centre.x + reach + c.out, 0, centre.z});
    EXPECT_NEAR(DistanceToTrigger(*cook, pizza), reach + c.out, 1e-4f);
    EXPECT_EQ(PizzaToTake(*cook) == &pizza, c.glows);
    engine.RunFrames(3);
    EXPECT_EQ(cook->pizza == &pizza, c.taken);
    if (cook->pizza) EXPECT_EQ(PizzaToTake(*cook), nullptr) << "nothing glows while he carries";
    engine.DestroyImmediate(pizza.Node());
    cook->pizza = nullptr;
  }

  // Of two within sight of his reach, the nearer glows; one that may not be taken never does.
  Stand({at.x + 5, 0, at.z});
  engine.RunFrames(2);
  Pizza& further = RackPizza({-5.5f, 1, -2});
  Pizza& nearer = RackPizza({-5.5f, 1, 0});
  Stand({-5.5f + PickUpReach(*cook, nearer) - 0.4f, 0, -0.9f});
  EXPECT_EQ(PizzaToTake(*cook), &nearer);
  nearer.pickable = false;
  EXPECT_EQ(PizzaToTake(*cook), &further);
}

// Seen from the kitchen camera (along +z, from above) the cook's body and hat are drawn up the screen from his
// feet: a cook whose hat covers the pizza stands short of it along -z, and takes it; one as far beyond it, whose
// feet are drawn well above it, does not.
TEST_F(ScreenCuesTest, ThePickUpReachLeansTowardsTheCamera) {
  Boot(3);
  const Vector3 at{-5.5f, 1, -2};
  struct Case {
    Vector3 feet;  // from the pizza
    bool taken;
  };
  const Case cases[] = {
      {{0.2f, 0, -1.3f}, true},  // short of it, under the hat
      {{0.2f, 0, 1.3f}, false},  // as far beyond it
      {{1.1f, 0, 0}, true},      // beside it, from the counter's side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("feet at (" + std::to_string(c.feet.x) + ", " + std::to_string(c.feet.z) + ") from the pizza");
    Stand(at + Vector3(5, -1, 0));
    engine.RunFrames(2);
    Pizza& pizza = RackPizza(at);
    Stand(Vector3(at.x, 0, at.z) + c.feet);
    engine.RunFrames(3);
    EXPECT_EQ(cook->pizza == &pizza, c.taken);
    engine.DestroyImmediate(pizza.Node());
    cook->pizza = nullptr;
  }
}

TEST_F(ScreenCuesTest, TheGlowingStationIsTheOneThePutTries) {
  Boot(2);
  ASSERT_EQ(Counter::manager->slots.size(), 2u);
  Stand({-3, 0, 4});
  engine.RunFrames(2);
  EXPECT_EQ(SlotToTry(*cook), nullptr) << "empty hands try nothing";

  Pizza& carried = RackPizza({-3, 1, 4});
  engine.RunFrames(3);
  ASSERT_TRUE(cook->pizza == &carried);
  for (const auto& slotRef : Counter::manager->slots) {
    const Slot& station = *slotRef;
    SCOPED_TRACE("station at z " + std::to_string(station.position().z));
    Stand({station.position().x - 1.05f, 0, station.position().z});
    engine.RunFrames(2);
    EXPECT_EQ(SlotToTry(*cook), &station);
    Stand({station.position().x - 1.05f, 0, station.position().z}, -90);
    engine.RunFrames(2);
    EXPECT_EQ(SlotToTry(*cook), nullptr) << "his back to the counter";
  }
}

// The cue nodes follow the game: the pizza's glow sits under the pizza he would take, the station's on the
// station the put would try, and a put with nothing ahead leaves a ripple for a moment, a refusal none.
TEST_F(ScreenCuesTest, TheCueNodesShowWhereTheGameWouldTakeTryOrFindNothing) {
  Boot(2);
  ReachCues cues(engine);
  const auto shown = [&](const char* name) {
    const Platform::SceneNode* node = engine.Find(name);
    return node && node->ActiveFlag();
  };
  Stand({-4.2f, 0, 2});
  Pizza& pizza = RackPizza({-5.5f, 1, 2});
  cues.Follow(1.0f / 60, true);
  ASSERT_TRUE(shown("Reach Cue"));
  EXPECT_NEAR(engine.Find("Reach Cue")->Position().x, pizza.Node().Position().x, 1e-4f);
  EXPECT_FALSE(shown("Station Cue"));

  Stand({-4.6f, 0, 2});  // on in
  engine.RunFrames(3);
  ASSERT_TRUE(cook->pizza == &pizza);
  const Slot& station = *Counter::manager->slots.back();
  Stand({station.position().x - 1.05f, 0, station.position().z});
  cues.Follow(1.0f / 60, true);
  EXPECT_FALSE(shown("Reach Cue")) << "nothing glows on the rack while he carries";
  ASSERT_TRUE(shown("Station Cue"));
  EXPECT_NEAR(engine.Find("Station Cue")->Position().z, station.position().z, 1e-4f);

  EXPECT_FALSE(shown("Nothing Here Cue"));
  ++cook->putsRefused;
  cues.Follow(1.0f / 60, true);
  EXPECT_FALSE(shown("Nothing Here Cue")) << "a refusal has its own cue: the buzz and the flash";
  ++cook->putsWithNothingAhead;
  cues.Follow(1.0f / 60, true);
  EXPECT_TRUE(shown("Nothing Here Cue"));
  for (int i = 0; i < 60; ++i) cues.Follow(1.0f / 60, true);
  EXPECT_FALSE(shown("Nothing Here Cue")) << "gone after a moment";

  cues.Follow(1.0f / 60, false);
  EXPECT_FALSE(shown("Station Cue")) << "hidden while paused";
}

TEST(MoneyReadoutTest, WritesTheBalanceAndItsRoomAboveTheLosingLine) {
  struct Case {
    float money;
    const char* text;
    float room;
    bool red;
  };
  const Case cases[] = {
      {0, "$0", 0.5f, false},     {20, "$20", 1, false},      {1240, "$1,240", 1, false}, {-4, "-$4", 0.4f, false},
      {-10, "-$10", 0.25f, true}, {-18, "-$18", 0.05f, true}, {-20, "-$20", 0, true},     {-26, "-$26", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    EXPECT_EQ(MoneyReadout::Text(c.money), c.text);
    EXPECT_NEAR(MoneyReadout::Room(c.money), c.room, 1e-5f);
    const Platform::Color colour = MoneyReadout::ColorFor(c.money);
    EXPECT_EQ(colour.g < 0.5f, c.red);
  }
  EXPECT_EQ(MoneyReadout::ColorFor(5).b, 1) << "white with room to spare";
  EXPECT_LT(MoneyReadout::ColorFor(-2).b, 0.5f) << "amber once below 0";
}

TEST_F(ScreenCuesTest, TheMoneyReadoutCountsToEachChangeOfTheRegister) {
  Boot(1);
  MoneyHud hud(engine);
  hud.Follow(1.0f / 60, true);
  EXPECT_EQ(hud.Shown(), Register::main->Money()) << "a level starts from its balance at once";
  Register::main->Remove(6);
  hud.Follow(1.0f / 60, true);
  EXPECT_GT(hud.Shown(), -6) << "it counts down, not jumps";
  EXPECT_LT(hud.Shown(), 0);
  for (int i = 0; i < 60; ++i) hud.Follow(1.0f / 60, true);
  EXPECT_EQ(hud.Shown(), -6);
  ASSERT_NE(engine.Find("Money Readout"), nullptr);
  EXPECT_TRUE(engine.Find("Money Readout")->ActiveFlag());
  hud.Follow(1.0f / 60, false);
  EXPECT_FALSE(engine.Find("Money Readout")->ActiveFlag());
}

TEST(FirstRunGuideTest, ShowsTheStepTheFactsAskFor) {
  using FirstRunGuide::Step;
  struct Case {
    FirstRunGuide::Facts facts;
    Step step;
  };
  const Case cases[] = {
      {{1, true, false, false, false}, Step::ToRack},  {{1, true, false, false, true}, Step::ToStation},
      {{1, true, false, true, false}, Step::Hidden},    // a put was accepted
      {{1, true, true, false, false}, Step::Hidden},    // a delivery was made once
      {{1, false, false, false, false}, Step::Hidden},  // the level has ended
      {{2, true, false, false, false}, Step::Hidden},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstRunGuide::StepFor(c.facts), c.step);

  // A drag along the way on the floor: +x to the right, +z up the screen.
  EXPECT_EQ(FirstRunGuide::DragTowards({0, 0, 0}, {3, 0, 0}, 100), Platform::Vector2(100, 0));
  EXPECT_EQ(FirstRunGuide::DragTowards({1, 0, 1}, {1, 5, -3}, 50), Platform::Vector2(0, -50));
  EXPECT_EQ(FirstRunGuide::DragTowards({1, 0, 1}, {1, 2, 1}, 50), Platform::Vector2(0, 0));
}

TEST_F(ScreenCuesTest, TheGuideGoesAtTheFirstAcceptedPutAndNeverReturnsAfterADelivery) {
  Boot(1);
  FirstRunGuideHud guide(engine);
  guide.Follow(1.0f / 60, true);
  EXPECT_EQ(guide.Showing(), FirstRunGuide::Step::ToRack);

  Slot& station = *Counter::manager->slots.front();
  Stand({station.position().x - 1.05f, 0, station.position().z});
  RackPizza(cook->Node().Position() + Vector3(0, 1, 0));
  engine.RunFrames(3);
  ASSERT_TRUE(cook->pizza);
  guide.Follow(1.0f / 60, true);
  EXPECT_EQ(guide.Showing(), FirstRunGuide::Step::ToStation);

  // An accepted put, as the carrier makes it.
  cook->pizza->Put(station);
  cook->pizza = nullptr;
  guide.Follow(1.0f / 60, true);
  EXPECT_EQ(guide.Showing(), FirstRunGuide::Step::Hidden);
  for (int i = 0; i < 60; ++i) guide.Follow(1.0f / 60, true);
  EXPECT_EQ(guide.Opacity(), 0) << "faded out";
  EXPECT_EQ(store->GetInt(FirstRunGuide::kDeliveredKey, 0), 0) << "no delivery yet";

  Register::main->Add(20);
  guide.Follow(1.0f / 60, true);
  EXPECT_EQ(store->GetInt(FirstRunGuide::kDeliveredKey, 0), 1);

  // A later run on level 1 with a fresh guide: the store says a delivery was made.
  FirstRunGuideHud later(engine);
  later.Follow(1.0f / 60, true);
  EXPECT_EQ(later.Showing(), FirstRunGuide::Step::Hidden);
}

}  // namespace
