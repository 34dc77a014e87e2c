/*
 * Tests how a pizza shows and replaces its slice configuration, how Randomizza fills it, and how
 * the pizza moves between hand, rack and slot. The random tests depend on the order of draws: the
 * run length is drawn first, then the start place, so seeding the shared generator fixes both. The
 * movement tests step the engine frame by frame and record the highest point, because a jump is
 * described by its length and by its height above the straight line between its ends. A recording
 * slot stands at the end of a flight, so the landing can be checked apart from what a station does
 * with the pizza.
 */
#include "pizza/pizza.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

#include "engine/animation/tween.h"
#include "engine/core/random.h"
#include "engine/core/rotation.h"
#include "flow/sounds.h"
#include "kitchen/oven.h"
#include "kitchen/slot.h"
#include "support/engine_test.h"
#include "support/kitchen_builders.h"

using KitchenBuilders::AddWired;
using KitchenBuilders::Bits;
using KitchenBuilders::MakePizza;
using KitchenBuilders::ShownBits;
using Platform::Vector3;

namespace {

// A slot that only records where and what landed on it.
class LandingSlot : public Slot {
 public:
  // The base version is not called, so nothing is merged here and the pizza stays in the scene for
  // later checks. The position is copied during the call because it is the landing point that
  // counts, not where the pizza is afterwards.
  void OnAfterPut(Pizza& added) override {
    landed.push_back(&added);
    landedAt = added.Node().Position();
  }
  std::vector<Pizza*> landed;
  Vector3 landedAt{0, 0, 0};
};

// A seed whose first uniform draw is at least `above`.
std::uint32_t SeedWithFirstDrawAbove(float above) {
  // The search has already used up the first draw of the seed it returns, so the caller must seed
  // again with that value. It ends only if some seed reaches the bound, so the bound has to stay
  // below the top of the range of Value().
  for (std::uint32_t seed = 1;; ++seed) {
    Platform::Random::Seed(seed);
    if (Platform::Random::Value() >= above) return seed;
  }
}

float Distance(Vector3 a, Vector3 b) { return glm::length(a - b); }

using PizzaTest = EngineTest;

TEST_F(PizzaTest, ANewPizzaShowsOnlyMarkersAndSetSlicesAdoptsTheConfigurationItself) {
  Pizza& pizza = MakePizza(engine);
  EXPECT_EQ(pizza.Slices().size(), 8u);
  EXPECT_EQ(ShownBits(pizza), 0u);
  // The markers belong to the empty places, so all eight are visible on a new pizza.
  for (Slice* slice : pizza.Slices()) EXPECT_TRUE(slice->slot->Node().ActiveFlag());

  auto conf = std::make_shared<SliceConfig>(0b101u);
  pizza.SetSlices(conf);
  EXPECT_EQ(pizza.config, conf) << "the object itself, not a copy";
  EXPECT_EQ(ShownBits(pizza), 0b101u);

  (*conf)[1] = true;
  // The write above changes only the shared data. The slices on screen follow when SetSlices()
  // runs, which turns 0b101 into 0b111.
  pizza.SetSlices();
  EXPECT_EQ(ShownBits(pizza), 0b111u) << "SetSlices() redraws the shared configuration";
}

TEST_F(PizzaTest, ResetGivesANewEmptyConfigurationAndTheOldHolderKeepsItsContents) {
  Pizza& pizza = MakePizza(engine, 0b11110000u);
  // Holding a second pointer keeps the old object alive through Reset, so its contents can still
  // be read and the new object cannot reuse its address.
  const std::shared_ptr<SliceConfig> old = pizza.config;
  pizza.Reset();
  EXPECT_NE(pizza.config, old);
  EXPECT_EQ(Bits(*pizza.config), 0u);
  EXPECT_EQ(ShownBits(pizza), 0u);
  EXPECT_EQ(Bits(*old), 0b11110000u);
}

TEST_F(PizzaTest, RunLengthFollowsTheQuarticCurveRoundedToNearest) {
  struct Case {
    float v;
    int n;
  };
  // The length is (v - 0.3)^4 x 10 + 1, rounded. For 0.77 that is about 1.49, giving 1, and for
  // 0.78 about 1.53, giving 2. In the same way 0.92 gives about 2.48 and 0.93 about 2.58, and 1.0
  // ends at about 3.4, so 3 is the longest run.
  for (const Case c :
       {Case{0.0f, 1}, Case{0.3f, 1}, Case{0.77f, 1}, Case{0.78f, 2}, Case{0.92f, 2}, Case{0.93f, 3}, Case{1.0f, 3}})
    EXPECT_EQ(Pizza::RunLength(c.v), c.n) << "v = " << c.v;
}

TEST_F(PizzaTest, RunLengthRoundsAnExactHalfToEven) {
  // Walk the floats around v = 0.3 + 0.15^(1/4), where the curve passes 2.5, for one that lands on it exactly.
  float v = 0.9223f;
  // Neighbouring floats here are about 6e-8 apart, so 4000 steps cover about 0.00024, from 0.9223
  // past the crossing near 0.92233. Rounding half up would give 3 where 2 is expected.
  for (int i = 0; i < 4000; ++i, v = std::nextafter(v, 1.0f)) {
    const float d = v - 0.3f;
    if (std::pow(d, 4.0f) * 10 + 1 == 2.5f) {
      EXPECT_EQ(Pizza::RunLength(v), 2) << "v = " << v;
      return;
    }
  }
  GTEST_SKIP() << "no float lands exactly on 2.5 here";
}

TEST_F(PizzaTest, WithoutMultiEveryBakeIsASingleSliceFromAnyStartPlace) {
  Pizza& pizza = MakePizza(engine);
  std::set<unsigned> seen;
  Platform::Random::Seed(7);
  for (int i = 0; i < 300; ++i) {
    // Equal weights make each start place possible, and 300 draws from a fixed seed are enough to
    // meet all eight masks. A run of two or three would fail the count of 1.
    pizza.Randomizza(std::vector<float>(8, 1.0f), false);
    ASSERT_EQ(pizza.config->Count(), 1u);
    seen.insert(Bits(*pizza.config));
  }
  EXPECT_EQ(seen.size(), 8u);
}

TEST_F(PizzaTest, WeightsThatAddUpToZeroPickTheStartUniformly) {
  // Also when the list is empty or short: the weighted pick, which would throw, is not used.
  for (const std::vector<float>& dist :
       {std::vector<float>{}, std::vector<float>(8, 0.0f), std::vector<float>(3, 0.0f)}) {
    SCOPED_TRACE(testing::Message() << dist.size() << " zero weights");
    Pizza& pizza = MakePizza(engine);
    std::set<unsigned> seen;
    Platform::Random::Seed(11);
    for (int i = 0; i < 300; ++i) {
      ASSERT_NO_THROW(pizza.Randomizza(dist, false));
      seen.insert(Bits(*pizza.config));
    }
    EXPECT_EQ(seen.size(), 8u);
  }
}

TEST_F(PizzaTest, TheRunLengthDrawComesFirstAlsoWithoutMulti) {
  Pizza& pizza = MakePizza(engine);
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    Platform::Random::Seed(seed);
    // The value is thrown away on purpose: it stands for the run length draw, so that Range gives
    // the same start place as the second draw inside Randomizza.
    Platform::Random::Value();
    const int start = Platform::Random::Range(0, 8);
    Platform::Random::Seed(seed);
    // Empty weights lead to the uniform pick, which is what the Range call above repeats. If the
    // length draw were skipped without multi, the start would come from the first draw and the
    // masks would differ.
    pizza.Randomizza({}, false);
    EXPECT_EQ(Bits(*pizza.config), 1u << start) << "seed " << seed;
  }
}

TEST_F(PizzaTest, AWeightOnPlaceZeroOnlyStartsEveryRunThere) {
  Pizza& pizza = MakePizza(engine);
  const std::vector<float> dist{1, 0, 0, 0, 0, 0, 0, 0};
  std::set<unsigned> seen;
  Platform::Random::Seed(3);
  for (int i = 0; i < 300; ++i) {
    pizza.Randomizza(dist, true);
    seen.insert(Bits(*pizza.config));
  }
  EXPECT_EQ(seen, (std::set<unsigned>{0b1, 0b11, 0b111})) << "runs of 1, 2 and 3 from place 0";
}

TEST_F(PizzaTest, ARunDoesNotWrapPastTheLastPlaceAndIsWrittenInPlace) {
  struct Case {
    int start;
    float firstDrawAbove;  // 0.93 and more gives a run of 3
    bool multi;
    unsigned expected;
  };
  // From place 6 a run of 3 would cover 6, 7 and 8; place 8 does not exist and is dropped, leaving
  // 0b11000000. From place 7 only that place remains. Without multi the same long draw still fills
  // one place.
  const Case cases[] = {{6, 0.93f, true, 0b11000000u}, {7, 0.93f, true, 0b10000000u}, {6, 0.93f, false, 0b01000000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", multi " << c.multi);
    // Place 0 is filled beforehand and appears in no expected mask, so the old contents have to be
    // cleared as well.
    Pizza& pizza = MakePizza(engine, 0b1u);
    const std::shared_ptr<SliceConfig> before = pizza.config;
    std::vector<float> dist(8, 0.0f);
    dist[static_cast<size_t>(c.start)] = 1;
    // The helper leaves the generator one draw further on, so it is seeded again to make the long
    // draw the first one that Randomizza sees.
    Platform::Random::Seed(SeedWithFirstDrawAbove(c.firstDrawAbove));
    pizza.Randomizza(dist, c.multi);
    EXPECT_EQ(Bits(*pizza.config), c.expected);
    EXPECT_EQ(ShownBits(pizza), c.expected);
    EXPECT_EQ(pizza.config, before) << "the configuration object is written in place";
  }
}

TEST_F(PizzaTest, AFailedWeightedPickThrowsAndLeavesTheConfigurationAsItWas) {
  struct Case {
    const char* what;
    std::vector<float> dist;
    bool invalidArgument;
  };
  // Neither total is zero (7 and -1), so both lists reach the weighted pick. The start must be
  // picked before anything is written, otherwise the old 0b1100 would be lost when the pick
  // throws.
  const Case cases[] = {
      {"seven weights", std::vector<float>(7, 1.0f), true},
      // A negative total draws below every running sum: the pick's inconsistency failure.
      {"negative total", {-1, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pizza& pizza = MakePizza(engine, 0b1100u);
    if (c.invalidArgument)
      EXPECT_THROW(pizza.Randomizza(c.dist, true), std::invalid_argument);
    else
      EXPECT_THROW(pizza.Randomizza(c.dist, true), std::out_of_range);
    EXPECT_EQ(Bits(*pizza.config), 0b1100u);
    EXPECT_EQ(ShownBits(pizza), 0b1100u);
  }
}

TEST_F(PizzaTest, PickUpJumpsIntoTheHandsStopsTheRackSlideAndFreesTheRackPlace) {
  Platform::SceneNode& hand = engine.CreateNode("hand");
  hand.SetPosition({0, 1, 0});
  Oven& oven = AddWired<Oven>(
      engine.CreateNode("oven"), [](Oven&) {}, /*enabled=*/false);
  Pizza& pizza = MakePizza(engine, 0b1u);
  Pizza& other = MakePizza(engine, 0b10u);
  // The pizza stands at index 1 and its order is 1. PickUp must empty that entry and leave its
  // neighbour at index 0 alone.
  oven.products = {&other, &pizza};
  pizza.oven = &oven;
  pizza.order = 1;
  pizza.pickable = true;
  pizza.Node().SetPosition({3, 0, 4});  // 5 units away horizontally: d = 1
  // The oven's slide makes the pizza pickable again when it completes.
  const Platform::Ref<Pizza> ref = pizza;
  Platform::Tweens::MoveTo(pizza.Node(), {3, 0, 6}, 0.2f).OnComplete([ref] { ref->pickable = true; });

  const Vector3 before = pizza.Node().Position();
  // The pizza changes parent but keeps its place in the world, so the jump starts where it was
  // seen last and ends at local zero, the hand itself.
  pizza.PickUp(hand);
  EXPECT_EQ(pizza.Node().Parent(), &hand);
  EXPECT_LT(Distance(pizza.Node().Position(), before), 1e-4f) << "the world position is kept";
  EXPECT_FALSE(pizza.pickable);
  EXPECT_FALSE(oven.products[1]);
  EXPECT_EQ(oven.products[0], &other);

  float highest = 0;
  // 58 frames are about 0.97 s, just short of the 1 s flight. That is also far beyond the 0.2 s
  // slide, whose completion would have made the pizza pickable again.
  for (int frame = 0; frame < 58; ++frame) {
    engine.RunFrames(1);
    highest = std::max(highest, pizza.Node().Position().y);
  }
  EXPECT_GT(Distance(pizza.Node().LocalPosition(), {0, 0, 0}), 1e-3f) << "still in flight before 1 s";
  engine.RunSeconds(0.05f);
  EXPECT_LT(Distance(pizza.Node().LocalPosition(), {0, 0, 0}), 1e-4f);
  // The line from height 0 to the hand at height 1 passes 0.5 halfway, and the jump adds 1.5 x 1
  // there, so the peak is near 2.
  EXPECT_NEAR(highest, 0.5f + 1.5f, 0.05f) << "jump power 1.5 x d above the line to the hand";
  EXPECT_FALSE(pizza.pickable) << "the slide was killed, not completed";
}

TEST_F(PizzaTest, PickingUpAPizzaWithoutAnOvenOnlyJumps) {
  Platform::SceneNode& hand = engine.CreateNode("hand");
  Pizza& pizza = MakePizza(engine, 0b1u);
  pizza.Node().SetPosition({1, 0, 0});
  pizza.PickUp(hand);
  // One unit takes a fifth of the time of five units, 0.2 s, so the jump is over by now.
  engine.RunSeconds(0.3f);
  EXPECT_LT(Distance(pizza.Node().LocalPosition(), {0, 0, 0}), 1e-4f);
}

TEST_F(PizzaTest, PutFromFiveUnitsFliesOneSecondOntoTheSlotAndLandsThere) {
  Platform::SceneNode& hand = engine.CreateNode("hand");
  hand.SetPosition({5, 1, 0});
  Pizza& pizza = MakePizza(engine, 0b11u, &hand);
  auto& slot = *engine.CreateNode("slot").AddComponent<LandingSlot>();
  engine.RunFrames(1);

  pizza.Put(slot);
  EXPECT_EQ(pizza.Node().Parent(), nullptr) << "let go of at once";
  EXPECT_LT(Distance(pizza.Node().Position(), {5, 1, 0}), 1e-4f);
  EXPECT_FALSE(pizza.pickable);
  for (Slice* slice : pizza.Slices()) EXPECT_FALSE(slice->slot->Node().ActiveFlag()) << "markers hidden in flight";
  EXPECT_EQ(ShownBits(pizza), 0b11u);

  float highest = 0;
  float mostTilt = 0;
  // 57 frames are about 0.95 s, so the pizza must still be in the air and OnAfterPut not yet
  // called.
  for (int frame = 0; frame < 57; ++frame) {
    engine.RunFrames(1);
    highest = std::max(highest, pizza.Node().Position().y);
    mostTilt = std::max(mostTilt, Platform::Angle(Platform::Quaternion(1, 0, 0, 0), pizza.Node().Rotation()));
  }
  EXPECT_TRUE(slot.landed.empty()) << "the flight lasts 1 s";
  engine.RunSeconds(0.1f);
  ASSERT_EQ(slot.landed.size(), 1u);
  EXPECT_EQ(slot.landed[0], &pizza);
  EXPECT_LT(Distance(slot.landedAt, {0, 0.25f, 0}), 1e-4f);
  // The flight goes from height 1 to 0.25, whose midpoint is 0.625. With d = 1 the jump adds 2.5,
  // so the peak is near 3.125.
  EXPECT_NEAR(highest, 0.625f + 2.5f, 0.05f) << "jump power d + 1.5 above the line to the landing point";
  EXPECT_NEAR(mostTilt, 75, 1.5f) << "a punch of 5 x 30 / 2 degrees";
  // The tilt belongs to the flight only: the pizza has to lie flat again once it has landed.
  EXPECT_LT(Platform::Angle(Platform::Quaternion(1, 0, 0, 0), pizza.Node().Rotation()), 0.01f);
}

TEST_F(PizzaTest, APutFromRightAboveTheSlotStillLandsPromptly) {
  Pizza& pizza = MakePizza(engine, 0b1u);
  auto& slot = *engine.CreateNode("slot").AddComponent<LandingSlot>();
  // This is the landing point itself, so the distance and with it the flight time are zero.
  // OnAfterPut must still be called, and the position must come out as a finite number.
  pizza.Node().SetPosition({0, 0.25f, 0});
  pizza.Put(slot);
  engine.RunSeconds(0.1f);
  ASSERT_EQ(slot.landed.size(), 1u);
  EXPECT_LT(Distance(slot.landedAt, {0, 0.25f, 0}), 1e-4f);
}

TEST_F(PizzaTest, WiggleHopsInPlaceWithoutStoppingOtherTweens) {
  Platform::SceneNode& hand = engine.CreateNode("hand");
  Pizza& pizza = MakePizza(engine, 0b1u, &hand);
  Platform::Tweens::ScaleTo(pizza.Node(), Vector3(2), 0.5f);
  pizza.Wiggle(Sounds::Refused);
  float highest = 0;
  // 17 frames are about 0.28 s, just before the end of the 0.3 s hop. The peak near 0.5 lies
  // halfway and is caught on the way.
  for (int frame = 0; frame < 17; ++frame) {
    engine.RunFrames(1);
    highest = std::max(highest, pizza.Node().LocalPosition().y);
  }
  EXPECT_GT(pizza.Node().LocalPosition().y, 0) << "still hopping before 0.3 s";
  engine.RunSeconds(0.05f);
  EXPECT_NEAR(highest, 0.5f, 0.02f);
  EXPECT_LT(Distance(pizza.Node().LocalPosition(), {0, 0, 0}), 1e-4f);
  // Together with the steps above this makes about 0.53 s, past the 0.5 s of the scale tween. Had
  // Wiggle stopped that tween, the scale would not have reached 2.
  engine.RunSeconds(0.2f);
  EXPECT_LT(Distance(pizza.Node().LocalScale(), Vector3(2)), 1e-4f) << "the scale tween went on";
}

}  // namespace
