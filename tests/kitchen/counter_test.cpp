/*
 * Checks how a Counter lays out its row of stations and segments, moves its floor and bottom to
 * match, and collects the slots that register with it. Scenes are put together from JSON text: a
 * test supplies the nodes, and Build adds the difficulty and the templates the counter spawns
 * from. A disabled counter leaves the layout to the test's own Setup call, while an enabled one
 * does it in the first frame from the level in the store. Log lines serve as evidence for the
 * order of the steps.
 */
#include "kitchen/counter.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/rotation.h"
#include "engine/engine_components.h"
#include "engine/store/store.h"
#include "flow/components.h"
#include "kitchen/components.h"
#include "kitchen/slot.h"
#include "pizza/components.h"
#include "pizza/pizza.h"
#include "support/engine_test.h"
#include "support/kitchen_content.h"

using Platform::SceneNode;
using Platform::Vector3;

namespace {

// A station without a box; its pizza is turned in the template.
const std::string kStation =
    R"({ "name": "Station", "components": [ { "type": "Slot", "pizza": "Pizza", "box": "Box", "value": "Value" } ],
                                      "children": [ { "template": "Pizza", "name": "Pizza", "rotation": [0, 30, 0] }, )" +
    std::string(kStationBoxAndLabel) + "] }";

// A counter node named name with its containers, end piece and floor as children.
std::string CounterNode(const std::string& name, bool enabled, float turn = 0) {
  // The name is part of each path, so two counters can share a scene without finding each other's
  // containers. Both containers stand off the counter's origin, which lets the tests tell
  // positions measured from the container from those measured from the counter. Doubled braces are
  // literal JSON braces to fmt.
  return fmt::format(R"({{ "name": "{0}", "position": [10, 0, 5], "rotation": [0, {1}, 0],
    "components": [ {{ "type": "Counter", "enabled": {2}, "slotTemplate": "Station", "counterTemplate": "Segment",
                      "slotContainer": "{0}/Slots", "counterContainer": "{0}/Segments",
                      "bottom": "{0}/Bottom", "floor": "{0}/Floor" }} ],
    "children": [ {{ "name": "Slots", "position": [1, 0, 0] }}, {{ "name": "Segments", "position": [-1, 0, 0] }},
                  {{ "name": "Bottom", "position": [0, 0, -1] }}, {{ "name": "Floor", "scale": [3, 1, 2] }} ] }})",
                     name, turn, enabled ? "true" : "false");
}

// The difficulty every counter reads its row from.
constexpr const char* kDifficulty = R"({ "name": "Level", "components": [ { "type": "Difficulty" } ] })";

class CounterTest : public EngineTest {
 protected:
  // The types must be known before Build reads any content. The store member is already open here,
  // because default member initializers run before the constructor's body.
  CounterTest() {
    auto& registry = Platform::ComponentRegistry::Global();
    Platform::RegisterEngineComponents(registry);
    RegisterFlowComponents(registry);
    RegisterPizzaComponents(registry);
    RegisterKitchenComponents(registry);
    Platform::UseStore(store.get());
  }
  // This body runs before the store member is destroyed, so the global pointer is cleared while
  // its target still exists.
  ~CounterTest() override { Platform::UseStore(nullptr); }

  // Builds a scene of the given nodes (JSON objects separated by commas) in the engine.
  static void Build(const std::string& nodes, Platform::Engine& engine) {
    // The difficulty is appended after a comma, so nodes must hold at least one object and must
    // not end in a comma of its own.
    engine.SetContent(
        Platform::Content::FromTexts(R"({ "scenes": ["Kitchen"] })",
                                     {{"scenes/Kitchen.json", R"({ "nodes": [ )" + nodes + ", " + kDifficulty + " ] }"},
                                      {"templates/Pizza.json", PizzaTemplate()},
                                      {"templates/Station.json", kStation},
                                      {"templates/Segment.json", R"({ "name": "Segment" })"}}));
    // Builds the nodes but runs no frame, so a test can still measure them or call Setup before
    // anything has updated.
    Platform::Content::Of(engine).BuildScene(engine, 0);
  }

  void Build(const std::string& nodes) { Build(nodes, engine); }

  // The node must exist and carry a Counter, since both pointers are followed directly.
  static Counter& CounterOn(const std::string& name, const Platform::Engine& engine) {
    return *engine.Find(name)->Get<Counter>();
  }
  Counter& CounterOn(const std::string& name) const { return CounterOn(name, engine); }
  // A line that was never logged yields the number of messages, which is past every real index. A
  // chain of less-than checks therefore needs a last one against the log's size to prove that its
  // final line is there too.
  int LogIndex(const std::string& line) {
    const auto lines = log.sink().Messages();
    return static_cast<int>(std::find(lines.begin(), lines.end(), line) - lines.begin());
  }

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
};

// Compares by distance and returns an AssertionResult, so a failed EXPECT_TRUE prints both
// vectors.
testing::AssertionResult Near(Vector3 actual, Vector3 expected) {
  if (glm::length(actual - expected) < 1e-4f) return testing::AssertionSuccess();
  return testing::AssertionFailure() << fmt::format("({}, {}, {}) expected ({}, {}, {})", actual.x, actual.y, actual.z,
                                                    expected.x, expected.y, expected.z);
}

TEST_F(CounterTest, SetupLaysTheRowAlongItsDirectionAndStretchesTheFloorInTheCountersOwnAxes) {
  struct Case {
    float turn;
    Vector3 floorScaleChange;
  };
  // The row always runs along world -z; turned a quarter about y, the counter sees that as its own +x.
  for (const Case c : {Case{0, {0, 0, -4}}, Case{90, {4, 0, 0}}}) {
    SCOPED_TRACE(testing::Message() << "counter turned " << c.turn);
    // Each turn gets its own engine and an emptied log; otherwise LogIndex would find the lines of
    // the first turn during the second.
    Platform::Engine local;
    log.sink().Clear();
    Build(CounterNode("Kitchen", /*enabled=*/false, c.turn), local);
    Counter& counter = CounterOn("Kitchen", local);
    SceneNode& segments = *counter.counterContainer;
    SceneNode& stations = *counter.slotContainer;
    // Taken before Setup, which moves the floor and the bottom and would spoil the reference.
    const Vector3 floorAt = counter.floor->Position();
    const Vector3 floorScale = counter.floor->LocalScale();
    const Vector3 bottomAt = counter.bottom->Position();

    counter.Setup(4, 2);
    EXPECT_LT(LogIndex("slotCount: 4"), LogIndex("counterLength: 2"));
    EXPECT_LT(LogIndex("counterLength: 2"), static_cast<int>(log.sink().Lines().size()));
    ASSERT_EQ(segments.Children().size(), 2u);
    ASSERT_EQ(stations.Children().size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
      // The segment template's root is called "Segment", so this name shows that the counter
      // renames what it spawns.
      EXPECT_EQ(segments.Children()[i]->Name(), "Counter");
      // The step of 2 is along world -z from the container, whatever the counter's turn: the
      // second segment is at -2 and the fourth station at -6.
      EXPECT_TRUE(Near(segments.Children()[i]->Position(), segments.Position() + Vector3(0, 0, -2.0f * i)));
    }
    for (size_t i = 0; i < 4; ++i) {
      const SceneNode& station = *stations.Children()[i];
      EXPECT_EQ(station.Name(), "Station");
      EXPECT_TRUE(Near(station.Position(), stations.Position() + Vector3(0, 0, -2.0f * i)));
      // Stations do take the container's turn, although the direction of the row does not.
      EXPECT_LT(Platform::Angle(station.Rotation(), stations.Rotation()), 0.01f);
    }
    EXPECT_TRUE(Near(counter.floor->Position(), floorAt + Vector3(0, 0, -4)));
    // The change is added with its sign, along the axis the row has in the counter's own frame.
    // Unturned, z goes from 2 to -2; turned by 90, x goes from 3 to 7.
    EXPECT_TRUE(Near(counter.floor->LocalScale(), floorScale + c.floorScaleChange));
    EXPECT_TRUE(Near(counter.bottom->Position(), bottomAt + Vector3(0, 0, -8)));

    local.RunFrames(1);
    ASSERT_EQ(counter.slots.size(), 4u) << "stations register after the layout, in the order they were spawned";
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(&counter.slots[i]->Node(), stations.Children()[i]);
      // The pizza ends up upright in the world, although its template is turned by 30 and the
      // station may be turned by 90.
      EXPECT_LT(Platform::Angle(counter.slots[i]->pizza->Node().Rotation(), Platform::Quaternion(1, 0, 0, 0)), 0.01f);
    }
  }
}

TEST_F(CounterTest, TheFirstFrameLaysOutTheRowForTheStoredLevelsDifficulty) {
  // Stored before the first frame, in which the difficulty reads the level and the counter then
  // asks for its row.
  store->SetInt("Level.027!4#", 27);  // 4 stations and 4 rack places
  Build(R"({ "name": "Flow", "components": [ { "type": "Loader", "enabled": false }, { "type": "Difficulty" } ] },)" +
        CounterNode("Kitchen", /*enabled=*/true));
  engine.RunFrames(1);
  EXPECT_LT(LogIndex("Setting difficulty for: 27"), LogIndex("slotCount: 4"));
  EXPECT_LT(LogIndex("slotCount: 4"), LogIndex("counterLength: 4"));
  EXPECT_LT(LogIndex("counterLength: 4"), static_cast<int>(log.sink().Lines().size()));
  const Counter& counter = CounterOn("Kitchen");
  EXPECT_EQ(counter.counterContainer->Children().size(), 4u);
  EXPECT_EQ(counter.slots.size(), 4u) << "stations spawned in the first frame register in that frame";
}

TEST_F(CounterTest, TheFirstCounterStaysManagerAndOnlySlotsWithAPizzaRegister) {
  // Both counters are disabled, so neither spawns stations and the one placed in the scene is the
  // only candidate. The bin names no pizza of its own and must not show up in slots.
  Build(CounterNode("First", false) + "," + CounterNode("Second", false) + R"(,
    { "template": "Station", "name": "Station" },
    { "name": "Bin", "components": [ { "type": "Dumpster", "value": "Bin/Value", "body": "Bin" } ],
      "children": [ { "name": "Value", "components": [ { "type": "RaiseThenDissolve", "label": "Bin/Value/Text" } ],
                      "children": [ { "name": "Text", "components": [ { "type": "TextLabel3D" } ] } ] } ] })");
  engine.RunFrames(1);
  // Being disabled does not keep the first counter from becoming manager, and the second must not
  // replace it.
  EXPECT_EQ(Counter::manager.get(), &CounterOn("First"));
  ASSERT_EQ(CounterOn("First").slots.size(), 1u);
  EXPECT_EQ(&CounterOn("First").slots[0]->Node(), engine.Find("Station"));
  EXPECT_TRUE(CounterOn("Second").slots.empty());
}

}  // namespace
