/*
 * Tests a dictionary that keeps its entries in an ordered list, which is what gets saved, plus an
 * index from key to list position. Changes made through the dictionary must keep the two in step,
 * so tests compare the traversal order as well as the lookups. Loading writes the list directly
 * and then calls OnAfterLoad to renew the index. That route can bring in duplicate keys, which Add
 * refuses, and the load tests pin how those behave.
 */
#include "foundation/serializable_dictionary.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using Dictionary = SerializableDictionary<std::string, int>;
using Entry = Dictionary::SerializableKeyValuePair;
using Pairs = std::vector<std::pair<std::string, int>>;

// The form without arguments is a common base, so dictionaries of different types can be handled
// through one type.
static_assert(std::is_base_of_v<SerializableDictionary<>, Dictionary>);

// Copies the entries in list order, which exposes gaps, leftovers and reordering that lookups by
// key would not show.
Pairs Traverse(const Dictionary& dictionary) {
  Pairs out;
  for (const auto& [key, value] : dictionary) out.emplace_back(key, value);
  return out;
}

// Every key reads back the value of its last entry in the list.
void ExpectIndexMatchesList(const Dictionary& dictionary) {
  std::map<std::string, int> lastValues;
  for (const auto& [key, value] : dictionary) lastValues[key] = value;
  for (const auto& [key, value] : lastValues) EXPECT_EQ(dictionary.at(key), value) << key;
}

// A dictionary as the content loader leaves it.
Dictionary Loaded(std::vector<Entry> entries) {
  Dictionary dictionary;
  // Writing to the list bypasses Add and its duplicate check, and the index knows nothing of the
  // new entries until OnAfterLoad runs.
  dictionary.SerializedEntries() = std::move(entries);
  dictionary.OnAfterLoad();
  return dictionary;
}

class SerializableDictionaryTest : public testing::Test {
 protected:
  SerializableDictionaryTest() {
    abc.Add("a", 1);
    abc.Add("b", 2);
    abc.Add("c", 3);
  }
  Dictionary abc;
};

TEST_F(SerializableDictionaryTest, RemovingClosesTheGapAndKeepsLookupsRight) {
  EXPECT_TRUE(abc.Remove("b"));
  EXPECT_EQ(abc.Count(), 2u);
  EXPECT_EQ(Traverse(abc), (Pairs{{"a", 1}, {"c", 3}}));
  // Removing b moves c from position 2 to position 1, so its index entry has to move down with it.
  EXPECT_EQ(abc.at("c"), 3);
  EXPECT_FALSE(abc.ContainsKey("b"));
  abc.Add("d", 4);
  EXPECT_EQ(abc.Keys(), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(abc.at("d"), 4);
  ExpectIndexMatchesList(abc);
}

TEST_F(SerializableDictionaryTest, RemovingTheLastOrTheOnlyEntry) {
  EXPECT_TRUE(abc.Remove("c"));
  EXPECT_EQ(Traverse(abc), (Pairs{{"a", 1}, {"b", 2}}));
  ExpectIndexMatchesList(abc);
  // Add refuses a known key, so this succeeds only if the removal also cleared c from the index.
  abc.Add("c", 30);
  EXPECT_EQ(abc.at("c"), 30);

  Dictionary single;
  single.Add("only", 1);
  EXPECT_TRUE(single.Remove("only"));
  EXPECT_EQ(single.Count(), 0u);
  EXPECT_FALSE(single.ContainsKey("only"));
  single.Add("only", 2);
  EXPECT_EQ(single.at("only"), 2);
}

TEST_F(SerializableDictionaryTest, RemovingAnAbsentKeyChangesNothing) {
  EXPECT_FALSE(abc.Remove("zzz"));
  EXPECT_FALSE(abc.Remove(std::pair<std::string, int>("zzz", 1)));
  EXPECT_EQ(Traverse(abc), (Pairs{{"a", 1}, {"b", 2}, {"c", 3}}));
}

TEST_F(SerializableDictionaryTest, PairOperationsLookAtTheKeyOnly) {
  // The value 999 does not match the stored 2, yet the pair counts as contained and can be
  // removed, because only the key is compared.
  EXPECT_TRUE(abc.Contains({"b", 999}));
  EXPECT_FALSE(abc.Contains({"x", 1}));
  EXPECT_TRUE(abc.Remove(std::pair<std::string, int>("b", 999)));
  EXPECT_FALSE(abc.ContainsKey("b"));
  abc.Add(std::pair<std::string, int>("e", 5));
  EXPECT_EQ(abc.at("e"), 5);
}

TEST_F(SerializableDictionaryTest, WritingAKeyKeepsItsPlaceOrAppends) {
  // Set on a known key overwrites in place, while an unknown key goes to the end of the list.
  abc.Set("a", 10);
  EXPECT_EQ(abc.Count(), 3u);
  EXPECT_EQ(Traverse(abc), (Pairs{{"a", 10}, {"b", 2}, {"c", 3}}));
  abc.Set("z", 26);
  EXPECT_EQ(Traverse(abc), (Pairs{{"a", 10}, {"b", 2}, {"c", 3}, {"z", 26}}));
  // at returns a reference into the stored entry, so assigning to it changes the dictionary.
  abc.at("b") = 20;
  EXPECT_EQ(abc.Item("b"), 20);
}

TEST_F(SerializableDictionaryTest, DuplicateAddIsRefusedWithoutChange) {
  try {
    abc.Add("b", 99);
    FAIL() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "An element with the same key already exists in the dictionary.");
  }
  EXPECT_THROW(abc.Add(std::pair<std::string, int>("a", 0)), std::invalid_argument);
  // The duplicate is detected before anything is written, so both refused calls leave the list as
  // it was.
  EXPECT_EQ(Traverse(abc), (Pairs{{"a", 1}, {"b", 2}, {"c", 3}}));
}

TEST_F(SerializableDictionaryTest, ReadingAnAbsentKey) {
  const Dictionary& constant = abc;
  EXPECT_THROW(static_cast<void>(constant.at("x")), std::out_of_range);
  EXPECT_THROW(static_cast<void>(abc.Item("x")), std::out_of_range);
  int value = 42;
  EXPECT_FALSE(constant.TryGetValue("x", value));
  // A failed lookup still writes to the output argument: the 42 is replaced by 0, so callers
  // cannot keep a fallback value there.
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(constant.TryGetValue("c", value));
  EXPECT_EQ(value, 3);
  // Reading an absent key must not insert it, unlike operator[] of std::map.
  EXPECT_EQ(abc.Count(), 3u);
}

TEST_F(SerializableDictionaryTest, KeysAndValuesAreSnapshots) {
  // Keys and Values return copies, so the later Add does not show up in them.
  const std::vector<std::string> keys = abc.Keys();
  const std::vector<int> values = abc.Values();
  abc.Add("d", 4);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
}

TEST_F(SerializableDictionaryTest, ClearForgetsEverything) {
  abc.Clear();
  EXPECT_EQ(abc.Count(), 0u);
  EXPECT_FALSE(abc.ContainsKey("a"));
  EXPECT_TRUE(Traverse(abc).empty());
  abc.Add("a", 7);
  EXPECT_EQ(abc.at("a"), 7);
  EXPECT_FALSE(abc.IsReadOnly());
}

TEST_F(SerializableDictionaryTest, CopyToNeedsRoomForEveryEntry) {
  Pairs exact(3);
  abc.CopyTo(exact, 0);
  EXPECT_EQ(exact, (Pairs{{"a", 1}, {"b", 2}, {"c", 3}}));

  Pairs tooSmall(3);
  try {
    // Three entries starting at index 1 need four places and only three exist.
    abc.CopyTo(tooSmall, 1);
    FAIL() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "arrayIndex");
  }
  // Room is checked before the first entry is copied, so a refused call leaves the target
  // untouched.
  EXPECT_EQ(tooSmall, Pairs(3));

  Pairs roomy(6, {"-", 0});
  abc.CopyTo(roomy, 2);
  EXPECT_EQ(roomy, (Pairs{{"-", 0}, {"-", 0}, {"a", 1}, {"b", 2}, {"c", 3}, {"-", 0}}));
  // A negative index is a range error, while an index beyond the end is reported as lack of room.
  EXPECT_THROW(abc.CopyTo(roomy, -1), std::out_of_range);
  EXPECT_THROW(abc.CopyTo(roomy, 7), std::invalid_argument);
}

TEST(SerializableDictionaryLoadTest, DuplicateKeysFromSavedDataResolveToTheLastEntry) {
  Dictionary loaded = Loaded({{"k", 1}, {"m", 2}, {"k", 3}});
  EXPECT_EQ(loaded.Count(), 3u);
  EXPECT_EQ(loaded.at("k"), 3);
  EXPECT_EQ(loaded.Values(), (std::vector<int>{1, 2, 3}));
  // The index points at the last k, so that is the entry removed. The first k stays in the list
  // but is not indexed again, so it is still traversed although ContainsKey denies it.
  EXPECT_TRUE(loaded.Remove("k"));
  EXPECT_FALSE(loaded.ContainsKey("k"));
  EXPECT_EQ(Traverse(loaded), (Pairs{{"k", 1}, {"m", 2}}));
  EXPECT_EQ(loaded.at("m"), 2);
}

TEST(SerializableDictionaryLoadTest, RemovalBeforeADuplicateReindexesItsLastEntry) {
  Dictionary loaded = Loaded({{"k", 1}, {"a", 2}, {"m", 3}, {"a", 4}});
  // Every later entry moves down by one, so the last a goes from position 3 to 2. The index must
  // follow that entry and not fall back to the earlier a, now at position 0.
  EXPECT_TRUE(loaded.Remove("k"));
  EXPECT_EQ(loaded.at("a"), 4);
  EXPECT_EQ(loaded.at("m"), 3);
  // Set writes through the index, so it changes the last a and leaves the first one at 2.
  loaded.Set("a", 40);
  EXPECT_EQ(Traverse(loaded), (Pairs{{"a", 2}, {"m", 3}, {"a", 40}}));
}

TEST(SerializableDictionaryLoadTest, ReloadingDiscardsTheOldIndex) {
  Dictionary dictionary;
  dictionary.Add("old", 1);
  dictionary.Add("kept", 2);
  ASSERT_TRUE(dictionary.ContainsKey("old"));  // the index is built now

  dictionary.OnBeforeSave();
  EXPECT_EQ(dictionary.SerializedEntries().size(), 2u);
  dictionary.SerializedEntries() = {{"new", 10}, {"kept", 20}, {"extra", 30}};
  dictionary.OnAfterLoad();

  // Position 0 now belongs to new, so an index that survived the reload would answer for old with
  // the wrong entry.
  EXPECT_FALSE(dictionary.ContainsKey("old"));
  EXPECT_EQ(dictionary.at("new"), 10);
  EXPECT_EQ(dictionary.at("kept"), 20);
  EXPECT_EQ(dictionary.at("extra"), 30);
  ExpectIndexMatchesList(dictionary);
}

TEST(SerializableKeyValuePairTest, SetValueReplacesTheValue) {
  Entry entry("key", 1);
  entry.SetValue(5);
  EXPECT_EQ(entry.Key, "key");
  EXPECT_EQ(entry.Value, 5);
}

}  // namespace
