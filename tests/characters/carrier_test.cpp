/*
 * Drives a real cook through pickups, puts and refusals with scripted steering, checking who holds
 * the pizza, where it hangs in the scene tree and how far the arms are raised. The fixture builds
 * the cook once per test, and each test then adds pizzas and at most one station around it.
 * Steering fields persist between frames until a test changes them, while the action is pulsed for
 * one frame. Pickups come from trigger contact and puts from that pulse, so the tests run the
 * engine between setting up and checking. The last test skips the fixture and loads the same parts
 * from JSON.
 */
#include "characters/carrier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characters/components.h"
#include "characters/player.h"
#include "engine/animation/ik.h"
#include "engine/core/content.h"
#include "engine/core/rotation.h"
#include "engine/engine_components.h"
#include "engine/physics/physics.h"
#include "input/input_manager.h"
#include "kitchen/slot.h"
#include "pizza/components.h"
#include "pizza/pizza.h"
#include "support/engine_test.h"
#include "support/kitchen_content.h"

using Platform::Quaternion;
using Platform::SceneNode;
using Platform::Vector3;

namespace {

// The identity rotation, which a carried pizza must keep in world space while the cook turns.
const Quaternion kLevel{1, 0, 0, 0};

// Steering and action set by the test.
class TestInput : public InputManager {
 public:
  float x = 0;
  float z = 0;
  bool acting = false;
  float dx() const override { return x; }
  // The second steering axis moves the cook along world z, hence the field's name.
  float dy() const override { return z; }
  bool action() const override { return acting; }
};

// A station that answers as told and records what the carrier and the pizza ask of it.
class TestSlot : public Slot {
 public:
  bool accepts = true;
  int validations = 0;
  int beforePuts = 0;
  std::vector<Pizza*> landed;

  // Counts refusals too, so an unchanged count means the slot was never asked, while a rise
  // without a put means it said no.
  bool Validate(Pizza&) override {
    ++validations;
    return accepts;
  }
  void OnBeforePut(Pizza&) override { ++beforePuts; }
  // Keeps one entry per landing, so comparing the whole list also catches a pizza that lands
  // twice.
  void OnAfterPut(Pizza& added) override { landed.push_back(&added); }
};

class CarrierTest : public EngineTest {
 protected:
  CarrierTest() {
    // At 60 frames a second a frame lasts about 0.0167 s, shorter than this step, so some frames
    // run no physics and a contact may show up a frame late.
    engine.SetPhysicsStepDuration(0.02f);
    // MakePizza and MakeSlot look their layers up by name, so the names must be set before either
    // is called.
    Platform::Layers::SetNames({"Default", "TransparentFX", "IgnoreRaycast", "Player", "Water", "UI", "Pizza", "Slot"});
    // Must exist before BuildCook, which hands this pointer to the player.
    steering = &Spawn<TestInput>("steering");
    BuildCook();
  }

  // The cook floats (no gravity, no floor), facing +z, with its hold point ahead of its chest.
  void BuildCook() {
    SceneNode& node = engine.CreateNode("cook");
    // Kept inactive until the body, arms and hold point are all wired, then switched on in one go.
    node.SetActive(false);
    auto* body = node.AddComponent<Platform::RigidBody>();
    body->useGravity = false;
    body->freezeRotation = true;
    auto* capsule = node.AddComponent<Platform::CapsuleCollider>();
    // Spans y 0 to 2 with the feet at the node's origin, so a pizza centred at y 1 touches it once
    // they are within 0.3 + 0.25 = 0.55 sideways.
    capsule->center = {0, 1, 0};
    capsule->radius = 0.3f;
    capsule->height = 2;
    node.AddComponent<Player>()->input = steering;
    carrier = node.AddComponent<Carrier>();
    hold = &engine.CreateNode("hold", &node);
    hold->SetLocalPosition({0, 1.2f, 0.4f});
    left = engine.CreateNode("left arm", &node).AddComponent<Platform::ArmIK>();
    right = engine.CreateNode("right arm", &node).AddComponent<Platform::ArmIK>();
    carrier->handler = hold;
    carrier->left = left;
    carrier->right = right;
    node.SetActive(true);
    cook = &node;
  }

  // A pizza with a trigger around it, at chest height.
  Pizza& MakePizza(Vector3 at, bool pickable, const char* layer = "Pizza") {
    SceneNode& node = engine.CreateNode("pizza");
    node.SetLayer(Platform::Layers::NameToLayer(layer));
    node.SetPosition(at);
    auto* trigger = node.AddComponent<Platform::SphereCollider>();
    // A trigger does not block, so the cook can walk on through pizzas it may not take.
    trigger->isTrigger = true;
    trigger->radius = 0.25f;
    auto* pizza = node.AddComponent<Pizza>();
    pizza->pickable = pickable;
    return *pizza;
  }

  // A slot whose trigger's near face lies `reach` ahead of the cook's feet.
  TestSlot& MakeSlot(float reach) {
    SceneNode& node = engine.CreateNode("slot");
    node.SetLayer(Platform::Layers::NameToLayer("Slot"));
    // The box is 0.2 deep and centred on the node, so half its depth is added to put the near face
    // at `reach`.
    node.SetPosition({0, 0, reach + 0.1f});
    auto* box = node.AddComponent<Platform::BoxCollider>();
    box->isTrigger = true;
    box->size = {1, 1, 0.2f};
    return *node.AddComponent<TestSlot>();
  }

  // One frame of action is one attempt; holding it longer could count several and upset the exact
  // counts checked afterwards.
  void Act() {
    steering->acting = true;
    engine.RunFrames(1);
    steering->acting = false;
  }

  // The highest the pizza rises above its hold point over the next 0.3 s.
  float HopHeight(const Pizza& pizza) {
    // Heights are local to the parent, so this only means a hop while the pizza hangs from the
    // hold point. Running all 20 frames also lets the hop finish before the next action.
    float highest = 0;
    for (int i = 0; i < 20; ++i) {
      engine.RunFrames(1);
      highest = std::max(highest, pizza.Node().LocalPosition().y);
    }
    return highest;
  }

  TestInput* steering = nullptr;
  SceneNode* cook = nullptr;
  SceneNode* hold = nullptr;
  Carrier* carrier = nullptr;
  Platform::ArmIK* left = nullptr;
  Platform::ArmIK* right = nullptr;
};

TEST_F(CarrierTest, WalkingThroughPizzasTakesOnlyTheFirstPickableOneOnThePizzaLayer) {
  Pizza& inFlight = MakePizza({1, 1, 0}, false);
  Pizza& wrongLayer = MakePizza({2, 1, 0}, true, "Default");
  Pizza& taken = MakePizza({3, 1, 0}, true);
  Pizza& second = MakePizza({4, 1, 0}, true);
  steering->x = 1;
  engine.RunSeconds(1.1f);
  // The last pizza's trigger ends at x = 4.25, so by here the cook has met it with its hands full.
  ASSERT_GT(cook->Position().x, 4.5f) << "walked past all four";

  EXPECT_TRUE(carrier->pizza == &taken);
  EXPECT_EQ(taken.Node().Parent(), hold);
  EXPECT_FALSE(taken.pickable);
  EXPECT_NEAR(glm::length(taken.Node().LocalPosition()), 0, 1e-4) << "jumped into the hold point";
  for (const Pizza* ignored : {&inFlight, &wrongLayer, &second}) EXPECT_EQ(ignored->Node().Parent(), nullptr);
  EXPECT_TRUE(wrongLayer.pickable);
  EXPECT_TRUE(second.pickable);

  // Turning the cook from +x to +z does not tilt or turn the pizza it holds.
  const Quaternion facingX = cook->Rotation();
  steering->x = 0;
  steering->z = 1;
  engine.RunSeconds(0.6f);
  EXPECT_GT(Platform::Angle(cook->Rotation(), facingX), 80);
  // The pizza hangs below the turning cook in the tree, so its local rotation has to cancel a turn
  // of about 90 degrees.
  EXPECT_LT(Platform::Angle(taken.Node().Rotation(), kLevel), 1);

  EXPECT_FLOAT_EQ(left->PositionWeight(), 1);
  EXPECT_FLOAT_EQ(right->PositionWeight(), 1);
}

TEST_F(CarrierTest, TheActionPutsOnlyOntoAnAcceptingSlotWithinReachAndWigglesOtherwise) {
  Pizza& pizza = MakePizza({0, 1, 0}, true);
  // The pizza already overlaps the cook, so no walking is needed; 20 frames, about 0.33 s, outlast
  // the 0.25 s rise of the arms.
  engine.RunFrames(20);
  ASSERT_TRUE(carrier->pizza == &pizza);
  ASSERT_FLOAT_EQ(left->PositionWeight(), 1);

  TestSlot& slot = MakeSlot(1.6f);
  Act();
  EXPECT_EQ(slot.validations, 0) << "1.6 units is out of reach";
  EXPECT_EQ(carrier->SlotAhead(), nullptr);
  EXPECT_EQ(carrier->putsWithNothingAhead, 1) << "nothing to put on";
  EXPECT_EQ(carrier->putsRefused, 0);
  EXPECT_TRUE(carrier->pizza == &pizza);
  EXPECT_GT(HopHeight(pizza), 0.2f);

  // Only the distance changes, which places the limit of reach between 1.4 and 1.6.
  slot.Node().SetPosition({0, 0, 1.5f});  // near face 1.4 ahead
  slot.accepts = false;
  Act();
  EXPECT_EQ(slot.validations, 1);
  EXPECT_EQ(carrier->SlotAhead(), &slot);
  EXPECT_EQ(carrier->putsRefused, 1) << "a refusal, told apart from nothing ahead";
  EXPECT_EQ(carrier->putsWithNothingAhead, 1);
  EXPECT_TRUE(carrier->pizza == &pizza) << "refused: still carried";
  EXPECT_EQ(pizza.Node().Parent(), hold);
  EXPECT_GT(HopHeight(pizza), 0.2f);
  EXPECT_NEAR(glm::length(pizza.Node().LocalPosition()), 0, 1e-4) << "back in the hands after the hop";

  slot.accepts = true;
  Act();
  EXPECT_EQ(slot.validations, 2);
  EXPECT_FALSE(carrier->pizza) << "let go in the same frame";
  EXPECT_EQ(slot.beforePuts, 1);
  EXPECT_EQ(pizza.Node().Parent(), nullptr);
  engine.RunSeconds(0.6f);
  // Letting go and landing are separate moments: the carrier is empty at once, but the landing is
  // checked only after time for the flight.
  EXPECT_EQ(slot.landed, std::vector<Pizza*>{&pizza});
  EXPECT_FLOAT_EQ(left->PositionWeight(), 0);
  EXPECT_FLOAT_EQ(right->PositionWeight(), 0);

  // The slot is still ahead and accepting, so only the empty hands can keep it from being asked.
  Act();
  EXPECT_EQ(slot.validations, 2) << "empty hands do not ask";
}

TEST_F(CarrierTest, APizzaMetRightAfterAPutIsTakenAndTheArmsRiseFromWhereTheyWere) {
  MakePizza({0, 1, 0}, true);
  engine.RunFrames(20);
  MakeSlot(1.4f);
  Act();
  ASSERT_FALSE(carrier->pizza);
  engine.RunSeconds(0.1f);
  const float lowered = left->PositionWeight();
  ASSERT_GT(lowered, 0.1f);
  ASSERT_LT(lowered, 0.9f);

  Pizza& next = MakePizza(cook->Position() + Vector3(0, 1, 0), true);
  int frames = 0;
  // Stops on the very frame of the pickup, so the weight read next is where the rise begins; five
  // frames leave room for a physics step to notice the contact.
  while (!carrier->pizza && frames < 5) {
    engine.RunFrames(1);
    ++frames;
  }
  ASSERT_TRUE(carrier->pizza == &next);

  // Both arms climb steadily from the weight they had, reaching 1 once 0.25 s have passed.
  float previous = left->PositionWeight();
  ASSERT_GT(previous, 0) << "still on the way down when the pizza came";
  std::vector<float> rising;
  for (int i = 0; i < 16; ++i) {
    engine.RunFrames(1);
    EXPECT_GE(left->PositionWeight(), previous) << "frame " << i;
    EXPECT_FLOAT_EQ(right->PositionWeight(), left->PositionWeight());
    previous = left->PositionWeight();
    rising.push_back(previous);
  }
  // Index 11 is the twelfth frame, 12/60 = 0.2 s. The rise takes a fixed time, not a fixed speed:
  // at 1 per 0.25 s, arms starting from 0.5 would be up after 0.125 s.
  EXPECT_LT(rising[11], 1) << "not there after 0.2 s";
  EXPECT_FLOAT_EQ(rising[15], 1);
}

// Level data may hand the cook a pizza from the start: it is carried like one just picked up.
TEST(CarrierContentTest, APizzaPresetInContentIsCarriedFromTheStart) {
  Platform::Engine engine;
  auto& registry = Platform::ComponentRegistry::Global();
  // The JSON below names component types as text, so all three sets must be registered before the
  // scene is built.
  Platform::RegisterEngineComponents(registry);
  RegisterPizzaComponents(registry);
  RegisterCharactersComponents(registry);
  engine.SetContent(
      Platform::Content::FromTexts(R"({ "scenes": ["Kitchen"], "layers": ["Default", "Pizza"] })",
                                   {{"templates/Pizza.json", PizzaTemplate()}, {"scenes/Kitchen.json", R"({ "nodes": [
        { "template": "Pizza", "name": "Pizza", "layer": "Pizza", "position": [3, 0, 0] },
        { "name": "Cook", "components": [ { "type": "Player" },
            { "type": "Carrier", "handler": "Cook/Hands", "left": "Cook/Left", "pizza": "Pizza" } ],
          "children": [ { "name": "Hands", "position": [0, 1, 0.5] },
                        { "name": "Left", "components": [ { "type": "ArmIK", "positionWeight": 0 } ] } ] } ] })"}}));
  Platform::Content::Of(engine).BuildScene(engine, 0);
  // From (3, 0, 0) to the hands at (0, 1, 0.5) is about 3.2 units, so the hop lasts some 0.64 s
  // and is over within the second.
  engine.RunSeconds(1);  // the hop into the hands takes 0.2 s a unit
  const Carrier& carrier = *engine.Find("Cook")->Get<Carrier>();
  // Finding it under the hands already proves the new parent, since the content places it at the
  // root.
  const Pizza& pizza = *engine.Find("Cook/Hands/Pizza")->Get<Pizza>();
  EXPECT_EQ(carrier.pizza.get(), &pizza);
  EXPECT_FALSE(pizza.pickable);
  EXPECT_NEAR(glm::length(pizza.Node().LocalPosition()), 0, 1e-4);
  EXPECT_FLOAT_EQ(carrier.left->PositionWeight(), 1);
}

}  // namespace
