/*
 * Tests the set of eight slice places that pizzas share through a pointer: counting, combining,
 * bounds checks and loading from content. Two helpers translate between a configuration and a list
 * of places, so that expected results read as place numbers and not as masks. The content tests go
 * through a small component with one configuration field, where a preset can be a list of truth
 * values, a bit number or null.
 */
#include "pizza/slice_config.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "support/engine_test.h"

namespace {

std::shared_ptr<SliceConfig> Filled(std::initializer_list<std::size_t> places) {
  auto config = std::make_shared<SliceConfig>();
  // The places are set one by one through the index operator, so the tests that use this helper do
  // not rely on the constructor that takes an integer.
  for (std::size_t i : places) (*config)[i] = true;
  return config;
}

std::vector<std::size_t> PlacesOf(const SliceConfig& config) {
  std::vector<std::size_t> places;
  // Places come out in rising order, so expected lists must be written in that order too.
  for (std::size_t i = 0; i < SliceConfig::kPlaces; ++i)
    if (config[i]) places.push_back(i);
  return places;
}

TEST(SliceConfigTest, CountsFilledPlacesNotBits) {
  // Converting to unsigned gives the number of filled places, not the mask. Code that needs the
  // bits cannot use this conversion.
  EXPECT_EQ(static_cast<unsigned>(SliceConfig()), 0u);
  EXPECT_EQ(static_cast<unsigned>(*Filled({0, 1, 2, 3, 4, 5, 6, 7})), 8u) << "a whole pizza is 8, not 255";
  EXPECT_EQ(Filled({7})->Count(), 1u);
  EXPECT_EQ(Filled({3, 5})->Count(), 2u);
}

TEST(SliceConfigTest, AndKeepsSharedPlacesAndOrUnitesWithoutTouchingTheOperands) {
  struct Case {
    std::initializer_list<std::size_t> a, b;
    std::vector<std::size_t> both, either;
  };
  // The rows cover a partial overlap, no overlap, an empty operand and a full one. In the first,
  // {0, 1, 2} and {2, 3} share only place 2 and unite to 0 to 3.
  const Case cases[] = {
      {{0, 1, 2}, {2, 3}, {2}, {0, 1, 2, 3}},
      {{0, 1}, {2, 3}, {}, {0, 1, 2, 3}},
      {{}, {4, 7}, {}, {4, 7}},
      {{0, 1, 2, 3, 4, 5, 6, 7}, {5}, {5}, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    const auto a = Filled(c.a);
    const auto b = Filled(c.b);
    const std::vector<std::size_t> aBefore = PlacesOf(*a), bBefore = PlacesOf(*b);

    const std::shared_ptr<SliceConfig> both = *a & *b;
    const std::shared_ptr<SliceConfig> either = *a | *b;

    EXPECT_EQ(PlacesOf(*both), c.both);
    EXPECT_EQ(both->Count(), c.both.size());
    EXPECT_EQ(PlacesOf(*either), c.either);
    EXPECT_EQ(either->Count(), c.either.size());
    EXPECT_EQ(PlacesOf(*a), aBefore);
    EXPECT_EQ(PlacesOf(*b), bBefore);
    // The results must be new objects. If one were an operand, a later write to it would also
    // change the pizza that holds that operand.
    EXPECT_NE(both, a);
    EXPECT_NE(either, a);
    EXPECT_NE(either, b);
  }
}

TEST(SliceConfigTest, EveryHolderSeesAChangeMadeInPlace) {
  const auto pizzaConfig = Filled({1});
  // Copying the pointer shares the object, so the write to place 6 below shows up through both
  // names.
  const std::shared_ptr<SliceConfig> stationView = pizzaConfig;
  (*pizzaConfig)[6] = true;
  EXPECT_EQ(PlacesOf(*stationView), (std::vector<std::size_t>{1, 6}));
}

TEST(SliceConfigTest, PlacesOutsideZeroToSevenAreAnIndexFailure) {
  SliceConfig config;
  const SliceConfig& read = config;
  EXPECT_THROW(config[8], std::out_of_range);
  EXPECT_THROW(read[8], std::out_of_range);
  // Converting -1 to an unsigned type gives the largest index there is, so a negative place is
  // caught by the same upper bound check.
  EXPECT_THROW(read[static_cast<std::size_t>(-1)], std::out_of_range);
  EXPECT_NO_THROW(config[7] = true);
  EXPECT_TRUE(read[7]);
}

TEST(SliceConfigTest, BitIOfTheIntegerFillsPlaceI) {
  // Bits 0, 2 and 7 are set: 1 + 4 + 128 = 133, the number the content test uses for the same
  // places.
  EXPECT_EQ(PlacesOf(SliceConfig(0b1000'0101u)), (std::vector<std::size_t>{0, 2, 7}));
  EXPECT_EQ(SliceConfig(0xFFu).Count(), 8u);
  EXPECT_EQ(SliceConfig(0u).Count(), 0u);
  // 0x100 sets bit 8, one past the last place, and is refused instead of being cut down to an
  // empty configuration.
  EXPECT_THROW(SliceConfig(0x100u), std::out_of_range);
}

struct Preset : Platform::Component {
  std::shared_ptr<SliceConfig> config;
};

class SliceConfigContentTest : public EngineTest {
 protected:
  SliceConfigContentTest() {
    // The type must be registered before Content runs, since the scene text refers to it by name
    // and its field is checked while the text is read.
    Platform::ComponentRegistry::Global().Register<Preset>("Preset").Field("config", &Preset::config);
  }

  // A scene with one node "P<i>" per preset, written as content writes it.
  static std::shared_ptr<const Platform::Content> Content(const std::vector<std::string>& presets) {
    std::string nodes;
    // Each preset is pasted in as raw JSON, so a text value has to bring its own quotes, as
    // "\"all\"" does below.
    for (std::size_t i = 0; i < presets.size(); ++i)
      nodes += (i ? ", " : "") + std::string(R"({ "name": "P)") + std::to_string(i) +
               R"(", "components": [ { "type": "Preset", "config": )" + presets[i] + " } ] }";
    return Platform::Content::FromTexts(R"({ "scenes": ["Main"] })",
                                        {{"scenes/Main.json", R"({ "nodes": [ )" + nodes + " ] }"}});
  }
  // Works only after the engine has started with a scene that has node P<i>, because the result of
  // Find is used without a check.
  std::shared_ptr<SliceConfig> ConfigOf(int i) { return engine.Find("P" + std::to_string(i))->Get<Preset>()->config; }
};

TEST_F(SliceConfigContentTest, ContentPresetsAConfigAsTruthValuesOrABitNumber) {
  // Two nodes get the same number, so that equal presets can be shown to produce separate objects.
  engine.SetContent(Content({"[true, false, true, false, false, false, false, true]", "133", "null", "133"}));
  engine.Start();
  const std::vector<std::size_t> places{0, 2, 7};
  EXPECT_EQ(PlacesOf(*ConfigOf(0)), places);
  EXPECT_EQ(PlacesOf(*ConfigOf(1)), places);
  ASSERT_NE(ConfigOf(2), nullptr) << "null gives an empty configuration, not none";
  EXPECT_EQ(ConfigOf(2)->Count(), 0u);
  EXPECT_NE(ConfigOf(1), ConfigOf(3)) << "every field owns its configuration";
}

TEST_F(SliceConfigContentTest, AMalformedPresetIsAContentError) {
  // A list needs eight truth values, so two entries or numbers in place of them fail. 256 is the
  // first number past 0xFF, and the rest are negative, text or a fraction. The error comes while
  // the text is read, before an engine sees the content.
  for (const char* bad : {"[true, false]", "[1, 0, 0, 0, 0, 0, 0, 0]", "256", "-1", "\"all\"", "0.5"})
    EXPECT_THROW(Content({bad}), Platform::ContentError) << bad;
}

}  // namespace
