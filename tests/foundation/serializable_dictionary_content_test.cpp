/*
 * Loads a dictionary component from JSON scene text, once with valid entries and once with a value
 * of the wrong type. The component type is registered with its field name before the text is
 * parsed, since the loader matches JSON fields by that name.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/content.h"
#include "foundation/serializable_dictionary.h"
#include "support/engine_test.h"

namespace {

struct Prices : Platform::Component {
  SerializableDictionary<std::string, int> table;
};

// The loader fills the entry list from content and runs the after-load hook, so lookups see the loaded list,
// duplicate keys included.
TEST_F(EngineTest, ContentFillsASerializableDictionaryAndRebuildsItsIndex) {
  Platform::ComponentRegistry::Global().Register<Prices>("Prices").Field("table", &Prices::table);
  const char* scene = R"({ "nodes": [ { "name": "Shop", "components": [
      { "type": "Prices", "table": [["k", 1], ["m", 2], ["k", 3]] } ] } ] })";
  engine.SetContent(Platform::Content::FromTexts(R"({ "scenes": ["Shop"] })", {{"scenes/Shop.json", scene}}));
  engine.Start();
  auto& table = engine.Find("Shop")->Get<Prices>()->table;
  // Count includes the duplicate, so two distinct keys give 3. Looking up "k" finds the later
  // value, 3 and not 1. Remove lowers the count by one, and the key is no longer found.
  EXPECT_EQ(table.Count(), 3);
  EXPECT_EQ(table.at("k"), 3);
  EXPECT_EQ(table.at("m"), 2);
  EXPECT_TRUE(table.Remove("k"));
  EXPECT_FALSE(table.ContainsKey("k"));
  EXPECT_EQ(table.Count(), 2);
}

TEST_F(EngineTest, ADictionaryEntryOfTheWrongTypeIsAContentError) {
  Platform::ComponentRegistry::Global().Register<Prices>("Prices").Field("table", &Prices::table);
  const char* scene = R"({ "nodes": [ { "components": [ { "type": "Prices", "table": [["k", "one"]] } ] } ] })";
  try {
    // The type check happens during parsing, before an engine starts. The error path names the
    // file and the table field, not the entry inside it.
    Platform::Content::FromTexts(R"({ "scenes": ["Shop"] })", {{"scenes/Shop.json", scene}});
    ADD_FAILURE() << "accepted a string price";
  } catch (const Platform::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("scenes/Shop.json: /nodes/0/components/0/table: expected a number"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
