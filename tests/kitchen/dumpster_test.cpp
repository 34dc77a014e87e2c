/*
 * Checks what a Dumpster does with a pizza: it charges the register two per slice, shows the cost
 * on a label, destroys the pizza and shakes its body and lids. Throw sends a pizza the whole way,
 * through Validate and Put, so the effects come only after the flight. Tests that time the shake
 * call OnAfterPut directly, which starts it at once.
 */
#include "kitchen/dumpster.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/rotation.h"
#include "kitchen/raise_then_dissolve.h"
#include "kitchen/register.h"
#include "pizza/pizza.h"
#include "support/engine_test.h"
#include "support/kitchen_builders.h"

using KitchenBuilders::MakeLabel;
using KitchenBuilders::MakePizza;
using KitchenBuilders::MakeRegister;
using Platform::Quaternion;
using Platform::Vector3;

namespace {

constexpr Vector3 kBinAt{2, 0, -3};
const Quaternion kUpright{1, 0, 0, 0};

// Uses the local rotation, so a lid's tilt does not include that of the body it hangs on.
float Tilt(const Platform::SceneNode& node) { return Platform::Angle(kUpright, node.LocalRotation()); }

class DumpsterTest : public EngineTest {
 protected:
  // The label, body and lids are wired before the first frame runs, so the bin never updates half
  // built.
  DumpsterTest() {
    Platform::SceneNode& node = engine.CreateNode("Dumpster");
    node.SetPosition(kBinAt);
    bin = node.AddComponent<Dumpster>();
    bin->value = &MakeLabel(engine, node);
    bin->body = &engine.CreateNode("Body", &node);
    bin->lid0 = &engine.CreateNode("Lid0", &*bin->body);
    bin->lid1 = &engine.CreateNode("Lid1", &*bin->body);
    engine.RunFrames(1);
  }

  // A pizza thrown from a unit away: it lands 0.2 s later.
  Pizza& Throw(unsigned bits) {
    Pizza& pizza = MakePizza(engine, bits);
    pizza.Node().SetPosition(kBinAt + Vector3(1, 1, 0));
    EXPECT_TRUE(bin->Validate(pizza));
    pizza.Put(*bin);
    return pizza;
  }

  const Platform::TextLabel3D& Label() const { return *bin->value->label; }

  Register& money = MakeRegister(engine);
  Dumpster* bin = nullptr;
};

TEST_F(DumpsterTest, EveryPizzaIsTakenAndCostsTwoASliceShownInRed) {
  struct Case {
    unsigned bits;
    float cost;
    const char* text;
  };
  float balance = 0;
  // The cost counts set bits, not their positions: 0b10010 has two slices and costs 4. The balance
  // runs on through the cases, from -2 to -8 to -12.
  for (const Case c : {Case{0b1u, 2, "-$2"}, Case{0b111u, 6, "-$6"}, Case{0b10010u, 4, "-$4"}}) {
    SCOPED_TRACE(c.text);
    // The Ref turns false when the pizza is destroyed, where a plain reference would dangle.
    const Platform::Ref<Pizza> thrown = Throw(c.bits);
    engine.RunSeconds(0.25f);
    balance -= c.cost;
    EXPECT_EQ(money.Money(), balance);
    ASSERT_TRUE(Label().IsShown());
    EXPECT_EQ(Label().text, c.text);
    EXPECT_EQ(Vector3(Label().color), Vector3(RaiseThenDissolve::red));
    EXPECT_FALSE(thrown) << "the pizza is destroyed";
    engine.RunSeconds(1);  // the label and the shake settle
  }
}

TEST_F(DumpsterTest, TheShakeHopsAndTipsTheBinAfterAShortDelayAndSettlesBack) {
  // The delay and the strength of the shake are random; the seed makes the run repeatable.
  Platform::Random::Seed(5);
  Pizza& pizza = MakePizza(engine, 0b1u);
  bin->OnAfterPut(pizza);
  const Vector3 rest = bin->body->Position();
  engine.RunSeconds(0.04f);
  EXPECT_EQ(bin->body->Position(), rest) << "the shake waits 0.05 to 0.1 s";

  float hop = 0, bodyTilt = 0, lidTilt = 0;
  // Keeps the highest value of each movement. Sampled once a frame, a peak can be missed by a
  // little, so the bounds below leave some room.
  for (int frame = 0; frame < 60; ++frame) {
    engine.RunFrames(1);
    hop = std::max(hop, bin->body->Position().y - rest.y);
    bodyTilt = std::max(bodyTilt, Tilt(*bin->body));
    lidTilt = std::max({lidTilt, Tilt(*bin->lid0), Tilt(*bin->lid1)});
  }
  EXPECT_GE(hop, 0.24f);
  EXPECT_LE(hop, 0.351f);
  EXPECT_GE(bodyTilt, 7.0f);
  EXPECT_LE(bodyTilt, 15.01f);
  EXPECT_GE(lidTilt, 14.0f);
  EXPECT_LE(lidTilt, 30.01f);
  EXPECT_LT(glm::length(bin->body->Position() - rest), 1e-4f);
  EXPECT_LT(Tilt(*bin->body), 0.01f);
  EXPECT_LT(Tilt(*bin->lid0), 0.01f);
}

TEST_F(DumpsterTest, TwoLandingsCloseTogetherAreBothChargedAndTheFirstShakeEndsAtOnce) {
  const Vector3 rest = bin->body->Position();
  Throw(0b1u);
  engine.RunSeconds(0.25f);
  ASSERT_EQ(money.Money(), -2);
  // Landing was at 0.2 s and it is now 0.45 s, so even the longest delay of 0.1 s is over.
  engine.RunSeconds(0.2f);
  ASSERT_NE(bin->body->Position(), rest) << "the first shake is under way";

  // Three slices add 6 to the 2 already charged. No frame runs before the checks, so the first
  // shake must be finished within this call.
  bin->OnAfterPut(MakePizza(engine, 0b111u));
  EXPECT_EQ(money.Money(), -8);
  EXPECT_EQ(Label().text, "-$2") << "the second label is dropped while the first shows";
  EXPECT_LT(glm::length(bin->body->Position() - rest), 1e-4f) << "the first shake jumped to its end";
  EXPECT_LT(Tilt(*bin->body), 0.01f);

  float hop = 0;
  for (int frame = 0; frame < 30; ++frame) {
    engine.RunFrames(1);
    hop = std::max(hop, bin->body->Position().y - rest.y);
  }
  EXPECT_GT(hop, 0.2f) << "a new shake started";
}

}  // namespace
