/*
 * Checks how an Oven bakes: which slices it picks, how a new pizza pushes the rack outwards, and
 * what happens when the rack is full. Open stores the level and the money, builds the scene and
 * runs one frame, after which the rack has its size and the stations are registered. Tests then
 * call Cook, directly or through a timer, and read products, where index 0 is the newest pizza and
 * null is an empty place. Tests about slice choice empty the rack after each bake, so that only
 * the stations influence the next one.
 */
#include "kitchen/oven.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/registration.h"
#include "engine/core/content.h"
#include "engine/core/random.h"
#include "engine/store/store.h"
#include "kitchen/counter.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"
#include "support/engine_test.h"
#include "support/kitchen_content.h"

namespace {

using Platform::Vector3;

constexpr const char* kLevelKey = "Level.027!4#";
// Where the oven stands; it faces +x, so the rack runs along x from 3.
constexpr Vector3 kOvenPosition{1, 0, 2};

const std::string kStation =
    R"({ "name": "Station", "components": [ { "type": "Slot", "pizza": "Pizza", "box": "Box", "value": "Value" } ],
                                      "children": [ { "template": "Pizza", "name": "Pizza" }, )" +
    std::string(kStationBoxAndLabel) + "] }";

// What a test can vary about the scene. The level and the money reach the game through the store,
// the other three change the JSON; the defaults let a test name just what it cares about.
struct Kitchen {
  int level = 1;
  bool continuous = false;
  bool counter = true;
  bool timer = false;
  float money = 10;
};

// The level spine, the oven with its dumpster, the register the dumpster charges, and optionally a counter
// (whose stations the oven steers by) and a countdown timer bound to the oven's bake.
std::string KitchenScene(const Kitchen& k) {
  // The oven's capacity of 5 is there to be overridden by the difficulty. Its turn of 90 makes the
  // rack run along +x, so a rack laid out without regard to the turn would miss the expected
  // places.
  std::string nodes = R"(
    { "name": "Flow", "components": [ { "type": "Channel" }, { "type": "Loader", "enabled": false },
                                      { "type": "Level", "state": "Playing" }, { "type": "Difficulty" } ] },
    { "name": "Oven", "position": [1, 0, 2], "rotation": [0, 90, 0],
      "components": [ { "type": "Oven", "capacity": 5, "product": "Pizza", "dumpster": "Dumpster",
                        "continuous": )" +
                      std::string(k.continuous ? "true" : "false") + R"( } ] },
    { "name": "Dumpster", "position": [1, 0, -3],
      "components": [ { "type": "Dumpster", "value": "Dumpster/Value", "body": "Dumpster/Body",
                        "lid0": "Dumpster/Body/Lid0", "lid1": "Dumpster/Body/Lid1" } ],
      "children": [
        { "name": "Value", "components": [ { "type": "RaiseThenDissolve", "label": "Dumpster/Value/Text" } ],
          "children": [ { "name": "Text", "components": [ { "type": "TextLabel3D" } ] } ] },
        { "name": "Body", "children": [ { "name": "Lid0" }, { "name": "Lid1" } ] } ] },
    { "name": "Register", "components": [ { "type": "Register", "oven": "Oven", "moneyLabel": "Register/Label" } ],
      "children": [ { "name": "Label", "components": [ { "type": "TextLabel3D" } ] } ] })";
  // Each optional part opens with a comma because it follows a complete node.
  if (k.counter)
    nodes += R"(,
    { "name": "Counter",
      "components": [ { "type": "Counter", "slotTemplate": "Station", "counterTemplate": "Segment",
                        "slotContainer": "Counter/Slots", "counterContainer": "Counter/Segments",
                        "bottom": "Counter/Bottom", "floor": "Counter/Floor" } ],
      "children": [ { "name": "Slots", "position": [-5, 0, -10] }, { "name": "Segments" }, { "name": "Bottom" },
                    { "name": "Floor" } ] })";
  // The timer reaches Cook by name through its event binding, the same way a scene would call it.
  if (k.timer)
    nodes += R"(,
    { "name": "Clock", "components": [ { "type": "UiImage" },
                                       { "type": "Timer", "fill": "Clock",
                                         "OnTimer": [ { "target": "Oven", "component": "Oven", "call": "Cook" } ] } ] })";
  return R"({ "nodes": [ )" + nodes + " ] }";
}

class OvenTest : public EngineTest {
 protected:
  // The startup operations are cleared after RegisterGame and before any Start, so Open begins
  // with none of them. The store is in place before a scene can read the level from it.
  OvenTest() {
    RegisterGame();
    Platform::StartupOperations::Clear();
    Platform::UseStore(store.get());
  }
  // The store member goes before the engine in the base class does, so the global pointer must be
  // cleared first.
  ~OvenTest() override { Platform::UseStore(nullptr); }

  // Loads the kitchen and runs its first frame.
  void Open(const Kitchen& k) {
    // Both values have to be stored before Start and the first frame, when the scene takes its
    // level and balance from them.
    store->SetInt(kLevelKey, k.level);
    store->SetFloat("Money.9.5.1", k.money);
    engine.SetContent(Platform::Content::FromTexts(R"({ "scenes": ["Kitchen"] })",
                                                   {{"scenes/Kitchen.json", KitchenScene(k)},
                                                    {"templates/Pizza.json", PizzaTemplate()},
                                                    {"templates/Station.json", kStation},
                                                    {"templates/Segment.json", R"({ "name": "Segment" })"}}));
    engine.Start();
    engine.RunFrames(1);
  }

  Oven& TheOven() const { return *engine.Find("Oven")->Get<Oven>(); }
  // Every live pizza the oven has baked, on the rack or not.
  std::vector<Pizza*> Baked() const {
    // The stations hold pizzas as well; only those that came from a bake have their oven set.
    std::vector<Pizza*> baked;
    for (Pizza* p : engine.FindComponents<Pizza>())
      if (p->oven) baked.push_back(p);
    return baked;
  }
  // Keeps empty places as null, so a comparison checks the size of the rack and the position of
  // each gap too.
  std::vector<Pizza*> Rack() const {
    std::vector<Pizza*> rack;
    for (const auto& p : TheOven().products) rack.push_back(p.get());
    return rack;
  }
  // Bakes and lets the slides finish.
  Pizza* Bake() {
    // The newest pizza is at index 0 straight after Cook, so it is picked up before time passes.
    // The 0.3 s is enough for both its own slide and the push it gives the others.
    TheOven().Cook();
    Pizza* fresh = TheOven().products.at(0).get();
    engine.RunSeconds(0.3f);
    return fresh;
  }
  // The world position of rack place j.
  static Vector3 Place(int j) { return kOvenPosition + Vector3(2.0f * static_cast<float>(j + 1), 0, 0); }
  // Compares world positions axis by axis. With the oven at x = 1 and places 2 apart, place 0 is
  // at x = 3 and place 1 at x = 5.
  static void ExpectAt(const Pizza& p, Vector3 at, const char* which) {
    const Vector3 pos = p.Node().Position();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pos[i], at[i], 1e-4f) << which << ", axis " << i;
  }

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
};

TEST(OvenWeights, EachRackPizzaAndEachStationHoldingAPlaceScaleItsWeight) {
  // Bit k of a mask stands for place k, so 0b1000 holds place 3 alone.
  const SliceConfig place0(0b1), places01(0b11), place3(0b1000), all(0xFF);
  struct Case {
    const char* name;
    std::vector<const SliceConfig*> rack, stations;
    float matchProb;
    std::array<float, 8> expected;
  };
  // Each rack pizza holding a place multiplies its weight by 0.8 and each station by matchProb. In
  // the first case place 3 gets 0.8 * 0.25 * 0.25 = 0.05; in the second, place 0 is held twice and
  // gets 0.8 * 0.8 = 0.64. With matchProb 0 and all places held, all the weights are 0.
  const Case cases[] = {
      {"one rack and two stations at place 3", {&place3}, {&place3, &place3}, 0.25f, {1, 1, 1, 0.05f, 1, 1, 1, 1}},
      {"two rack pizzas, no stations", {&place0, &places01}, {}, 0.25f, {0.64f, 0.8f, 1, 1, 1, 1, 1, 1}},
      {"every place on a station, matchProb 0", {&place3}, {&all}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"nothing held", {}, {}, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    const auto w = Oven::Weights(c.rack, c.stations, c.matchProb);
    for (size_t k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(w[k], c.expected[k]) << c.name << ", place " << k;
  }
}

TEST_F(OvenTest, TheRackTakesItsSizeFromTheDifficultyAndStartsEmpty) {
  Open({.level = 2});  // the content says 5, the difficulty 2
  EXPECT_EQ(TheOven().capacity, 2);
  EXPECT_EQ(Rack(), (std::vector<Pizza*>{nullptr, nullptr}));
}

TEST_F(OvenTest, ABakeSpawnsAPickablePizzaAtTheOvenAndPushesTheRackOutUpToTheFirstGap) {
  Open({.level = 8});  // capacity 3
  Oven& oven = TheOven();
  oven.Cook();
  Pizza& first = *oven.products.at(0);
  // No frame has run since Cook, so the pizza is still where it was spawned.
  ExpectAt(first, kOvenPosition, "spawned");
  // The pizza must not inherit the oven's turn of 90. The absolute value is needed because a
  // quaternion and its negative are the same rotation.
  EXPECT_NEAR(std::abs(first.Node().Rotation().w), 1, 1e-6f) << "identity rotation";
  EXPECT_TRUE(first.pickable);
  EXPECT_EQ(first.oven.get(), &oven);
  engine.RunSeconds(0.3f);
  ExpectAt(first, Place(0), "slid out");

  Pizza* taken = Bake();
  Pizza* second = Bake();
  ASSERT_EQ(Rack(), (std::vector<Pizza*>{second, taken, &first}));
  oven.Remove(1);  // the cook picks up the middle one
  // With three places, -1 and 3 lie just outside the rack on either side; both calls must leave it
  // unchanged.
  oven.Remove(-1);
  oven.Remove(3);
  ASSERT_EQ(Rack(), (std::vector<Pizza*>{second, nullptr, &first}));

  Pizza* newest = Bake();
  // The gap at index 1 absorbs the push: second moves from 0 to 1, and first keeps index 2.
  EXPECT_EQ(Rack(), (std::vector<Pizza*>{newest, second, &first}));
  // The order stored on each pizza has to follow its index after a push.
  for (int j = 0; j < 3; ++j) EXPECT_EQ(Rack()[j]->order, j);
  ExpectAt(*newest, Place(0), "newest");
  ExpectAt(*second, Place(1), "pushed out one place");
  ExpectAt(first, Place(2), "beyond the gap, stays");
}

TEST_F(OvenTest, BakesInTheSameFrameStillEndTwoUnitsApart) {
  Open({.level = 8});
  // The second bake pushes a pizza whose own slide has not begun. The push must add to the target
  // of that slide and not to the current position, or the older one would stop short of x = 5.
  TheOven().Cook();
  TheOven().Cook();
  engine.RunSeconds(0.3f);
  ExpectAt(*TheOven().products.at(0), Place(0), "newer");
  ExpectAt(*TheOven().products.at(1), Place(1), "older");
}

// The bake rules that follow the level number, on both sides of each level where one changes: only level 1
// bakes single slices; up to level 3 a place filled on a station is never a start place, from level 4 it may
// be; the rack grows to 2 places at level 2 and to 3 at level 8.
struct BakeRules {
  int level;
  int rackPlaces;
  bool longerRuns;
  bool startsOnStationPlaces;
};

// GoogleTest finds this through the type's namespace and prints the level when a case fails, in
// place of raw bytes.
void PrintTo(const BakeRules& rules, std::ostream* os) { *os << "level " << rules.level; }

class OvenLevelTest : public OvenTest, public ::testing::WithParamInterface<BakeRules> {};

TEST_P(OvenLevelTest, BakesFollowTheRulesOfTheirLevel) {
  const BakeRules rules = GetParam();
  Open({.level = rules.level});
  Platform::Random::Seed(1);  // a fixed run; each rule shows in far fewer bakes than these
  EXPECT_EQ(TheOven().capacity, rules.rackPlaces);
  auto bakeOne = [this] {
    TheOven().Cook();
    // Read before Remove, after which the pizza is no longer at index 0.
    auto config = TheOven().products.at(0)->config;
    TheOven().Remove(0);  // an empty rack every time, so only the stations weigh
    return config;
  };
  // Only the longest of 100 bakes matters: a single one with two slices proves that longer runs
  // occur, while level 1 must never get past 1.
  unsigned longest = 0;
  for (int bake = 0; bake < 100; ++bake) longest = std::max(longest, static_cast<unsigned>(bakeOne()->Count()));
  EXPECT_EQ(longest > 1, rules.longerRuns) << "longest run " << longest;

  // A station holding every place but 7.
  Counter::manager->slots.at(0)->pizza->SetSlices(std::make_shared<SliceConfig>(0b0111'1111u));
  // Place 7 is the only free one, so a bake without it must have started on a filled place. A bake
  // that starts on a filled place and reaches 7 is not counted, so the number is a lower bound,
  // which is enough for a check against 0.
  int onStationPlaces = 0;
  for (int bake = 0; bake < 100; ++bake)
    if (!(*bakeOne())[7]) ++onStationPlaces;
  EXPECT_EQ(onStationPlaces > 0, rules.startsOnStationPlaces) << onStationPlaces << " of 100 bakes";
}

// The levels come in pairs around each change: 1 and 2 for the run length and the second rack
// place, 3 and 4 for starting on station places, 7 and 8 for the third rack place. Test names are
// built from the level, so a level may appear only once.
INSTANTIATE_TEST_SUITE_P(LevelsWhereARuleChanges, OvenLevelTest,
                         ::testing::Values(BakeRules{1, 1, false, false}, BakeRules{2, 2, true, false},
                                           BakeRules{3, 2, true, false}, BakeRules{4, 2, true, true},
                                           BakeRules{7, 2, true, true}, BakeRules{8, 3, true, true}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(OvenTest, AFullRackStopsBakingWithoutAContinuousOvenAndWithoutACounter) {
  // Without a counter there are no stations to weigh by, and Cook has to manage with the rack
  // alone.
  Open({.level = 1, .counter = false});  // capacity 1
  Pizza* only = Bake();
  TheOven().Cook();
  engine.RunSeconds(0.3f);
  // Baked also sees pizzas that are off the rack, so one that was baked and then pushed out or
  // dropped would show up here.
  EXPECT_EQ(Baked(), std::vector<Pizza*>{only});
  EXPECT_EQ(Rack(), std::vector<Pizza*>{only});
  ExpectAt(*only, Place(0), "not pushed");
}

TEST_F(OvenTest, AFullContinuousRackThrowsTheOldestIntoTheDumpsterWhichCharges) {
  Open({.level = 1, .continuous = true, .money = 10});
  // Held as a Ref because the dumpster destroys this pizza later in the test, and the Ref then
  // turns false.
  const Platform::Ref<Pizza> oldest = Bake();
  Pizza* newest = Bake();
  EXPECT_EQ(Rack(), std::vector<Pizza*>{newest});
  EXPECT_EQ(newest->order, 0);
  ASSERT_TRUE(oldest);
  EXPECT_FALSE(oldest->pickable) << "on its way to the dumpster";
  engine.RunSeconds(2);
  EXPECT_FALSE(oldest) << "the dumpster destroyed it";
  // Level 1 bakes single slices, so the charge is 2 and the stored 10 becomes 8.
  EXPECT_EQ(Register::main->Money(), 8) << "2 money for its single slice";
}

TEST_F(OvenTest, StationSlicesSteerTheFirstSliceAwayFromThem) {
  Open({.level = 2});  // match factor 0: a place filled on a station is never a start place
  ASSERT_EQ(Counter::manager->slots.size(), 2u);
  // The mask fills places 0 to 6. A factor of 0 removes their weight completely and leaves 7 as
  // the only possible start, so the result does not depend on the random draw and no seed is
  // needed.
  Counter::manager->slots[0]->pizza->SetSlices(std::make_shared<SliceConfig>(0b0111'1111u));
  for (int bake = 0; bake < 12; ++bake) {
    TheOven().Cook();
    const SliceConfig& baked = *TheOven().products.at(0)->config;
    // The count must be 1 although level 2 allows longer runs: the bake does not extend onto the
    // filled places next to 7.
    EXPECT_TRUE(baked[7] && baked.Count() == 1) << "bake " << bake << " starts at the only free place, 7";
    TheOven().Remove(0);
  }
}

TEST_F(OvenTest, ADisabledOvenIgnoresItsTimer) {
  Open({.level = 1, .timer = true});  // a bake every 3.2 s
  engine.RunSeconds(3.3f);
  ASSERT_EQ(Baked().size(), 1u) << "the timer's callback bakes";
  // Empties the only rack place, so that a full rack cannot be the reason why the second interval
  // brings no bake. The removed pizza stays alive and is still counted, which is why the expected
  // number remains 1.
  TheOven().Remove(0);
  // Only the oven is disabled here, not the timer that is bound to its Cook.
  TheOven().SetEnabled(false);
  engine.RunSeconds(3.3f);
  EXPECT_EQ(Baked().size(), 1u);
}

}  // namespace
