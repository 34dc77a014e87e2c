/*
 * Exercises Platform::Store, a typed key-value store, in memory and on disk. The in-memory cases
 * cover values, fallbacks, types and odd keys. The file cases work in a private folder per test,
 * where a store is written, dropped at the end of its scope and opened again; broken files are
 * made by writing raw bytes beneath it, and the captured log shows whether opening gave a warning.
 * The last case swaps the current store and puts the default back.
 */
#include "platform/store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/log.h"

namespace {

namespace fs = std::filesystem;
using Platform::Store;

// Binary mode leaves the bytes untranslated, so two results can be compared exactly. A file that
// can't be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites part of a file in place. Opening with both in and out keeps the existing content but
// fails when the file is missing, so the second open, with out alone, creates it. Bytes outside
// the written range stay as they were.
void WriteBytes(const fs::path& file, const std::string& bytes, std::streamoff offset = 0) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) out.open(file, std::ios::binary | std::ios::out);
  out.seekp(offset);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files in dir whose name starts with prefix.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // With start position 0, rfind can match only at the front, which makes this a prefix test.
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

class StoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep test processes running in parallel out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("store_test-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST(StoreTest, RoundTripsEachTypeAndGivesFallbacksForMissingKeys) {
  auto store = Store::OpenInMemory();
  EXPECT_EQ(store->GetInt("level"), 0);
  EXPECT_EQ(store->GetInt("level", 1), 1);
  EXPECT_EQ(store->GetFloat("money"), 0.0f);
  EXPECT_EQ(store->GetFloat("money", -2.5f), -2.5f);
  EXPECT_EQ(store->GetString("name"), "");
  EXPECT_EQ(store->GetString("name", "cook"), "cook");

  store->SetInt("level", -7);
  store->SetFloat("money", 2.2f);
  // The explicit length 5 keeps the zero byte in the middle; built from the literal alone, the
  // string would end after "pi".
  store->SetString("name", std::string("pi\0za", 5));
  store->SetString("empty", "");
  EXPECT_EQ(store->GetInt("level", 1), -7);
  EXPECT_EQ(store->GetFloat("money"), 2.2f);
  EXPECT_EQ(store->GetString("name"), std::string("pi\0za", 5));
  // A stored empty string counts as a value, so the fallback isn't used.
  EXPECT_EQ(store->GetString("empty", "unset"), "");

  store->SetInt("level", 8);
  EXPECT_EQ(store->GetInt("level"), 8);
}

TEST(StoreTest, AValueOfAnotherTypeReadsAsTheFallback) {
  auto store = Store::OpenInMemory();
  store->SetInt("int", 3);
  store->SetFloat("float", 3.0f);
  store->SetString("string", "3");

  // No conversion takes place: the float 3.0 isn't read as 3, nor is the string "3" parsed.
  EXPECT_EQ(store->GetInt("float", -1), -1);
  EXPECT_EQ(store->GetInt("string", -1), -1);
  EXPECT_EQ(store->GetFloat("int", -1), -1);
  EXPECT_EQ(store->GetFloat("string", -1), -1);
  EXPECT_EQ(store->GetString("int", "none"), "none");
  EXPECT_EQ(store->GetString("float", "none"), "none");

  // A write of another type replaces the value and its type.
  store->SetString("int", "three");
  EXPECT_EQ(store->GetInt("int", -1), -1);
  EXPECT_EQ(store->GetString("int"), "three");
}

TEST(StoreTest, HasKeyAndDeleteKey) {
  auto store = Store::OpenInMemory();
  EXPECT_FALSE(store->HasKey("checkpoint"));
  store->SetInt("checkpoint", -1);
  store->SetInt("other", 5);
  EXPECT_TRUE(store->HasKey("checkpoint"));
  store->DeleteKey("checkpoint");
  store->DeleteKey("never stored");
  EXPECT_FALSE(store->HasKey("checkpoint"));
  EXPECT_EQ(store->GetInt("checkpoint", 9), 9);
  EXPECT_EQ(store->GetInt("other"), 5);
}

TEST(StoreTest, KeysWithQuotesAndSqlAreStoredVerbatim) {
  auto store = Store::OpenInMemory();
  // Quotes, SQL fragments, the wildcards % and _, the empty key and a parameter name all have to
  // act as plain text.
  const std::vector<std::string> keys = {
      "Level.027!4#", "it's", "say \"hi\"", "x'); DROP TABLE entries; --", "a' OR '1'='1", "%", "_", "", "?1"};
  // The values run from 100 to 108 and are read back after all the writes, so two keys that fell
  // together would show up as a wrong number.
  for (std::size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i) + 100);
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store->GetInt(keys[i]), static_cast<int>(i) + 100) << keys[i];
  // These would be found if a key were cut off at its quote or its dot.
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_FALSE(store->HasKey("Level"));

  // Matched as a pattern, % would delete _ as well.
  store->DeleteKey("%");
  EXPECT_FALSE(store->HasKey("%"));
  EXPECT_TRUE(store->HasKey("_"));
}

TEST_F(StoreFileTest, ValuesSurviveReopeningAndMissingFoldersAreCreated) {
  const fs::path file = dir_ / "save" / "slot" / "progress.db";
  Platform::ScopedLogCapture log;
  {
    // The inner scope drops this store before the file is opened again, so the values below come
    // from the file.
    auto store = Store::Open(file);
    store->SetInt("Level.027!4#", 12);
    store->SetFloat("Money.9.5.1", 0.1f);
    store->SetString("it's \"quoted\"", "value; with 'quotes'");
  }
  ASSERT_TRUE(fs::exists(file));
  auto reopened = Store::Open(file);
  EXPECT_EQ(reopened->GetInt("Level.027!4#"), 12);
  EXPECT_EQ(reopened->GetFloat("Money.9.5.1"), 0.1f);
  EXPECT_EQ(reopened->GetString("it's \"quoted\""), "value; with 'quotes'");
  EXPECT_TRUE(log.sink().Lines().empty());
}

// A file that is no database at all, and a sound store whose pages were later overwritten.
TEST_F(StoreFileTest, AnUnusableFileIsMovedAsideAndReplacedByAnEmptyStore) {
  const fs::path garbage = dir_ / "garbage.db";
  WriteBytes(garbage, std::string("not a database at all \x01\x02\x03", 25) + std::string(5000, '\xA7'));

  const fs::path damaged = dir_ / "damaged.db";
  {
    auto store = Store::Open(damaged);
    // 80 values of 100 bytes are 8000 bytes of content, so the data reaches past byte 4096, where
    // the damage begins.
    for (int i = 0; i < 80; ++i) store->SetString(fmt::format("key {}", i), std::string(100, 'v'));
  }
  // Replaces bytes 4096 to 8191. The first 4096 remain, so the file still begins like a sound
  // store.
  WriteBytes(damaged, std::string(4096, '\xA7'), 4096);

  for (const fs::path& file : {garbage, damaged}) {
    SCOPED_TRACE(file.string());
    const std::string original = ReadBytes(file);
    // A new capture per file, so the count of one warning holds for each.
    Platform::ScopedLogCapture log;
    {
      auto store = Store::Open(file);
      // The damaged file did hold this key; nothing is carried over from it.
      EXPECT_EQ(store->GetInt("key 1", -1), -1);
      EXPECT_FALSE(store->HasKey("key 1"));
      store->SetInt("Level.027!4#", 3);
      EXPECT_EQ(store->GetInt("Level.027!4#"), 3);
    }

    const auto moved = FilesStartingWith(dir_, file.filename().string() + ".corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadBytes(moved.front()), original);
    ASSERT_EQ(log.sink().Lines().size(), 1u);
    const Platform::LogLine& warning = log.sink().Lines().front();
    EXPECT_EQ(warning.level, Platform::LogLevel::Warning);
    EXPECT_NE(warning.message.find(file.string()), std::string::npos) << warning.message;
    EXPECT_NE(warning.message.find(moved.front().string()), std::string::npos) << warning.message;

    // The new file at the original path is a working store.
    auto reopened = Store::Open(file);
    EXPECT_EQ(reopened->GetInt("Level.027!4#"), 3);
    // Still the one warning from before: the replacement opens without another.
    EXPECT_EQ(log.sink().Lines().size(), 1u);
  }
}

TEST_F(StoreFileTest, MovingAsideNeverOverwritesAnEarlierMovedFile) {
  const fs::path file = dir_ / "progress.db";
  Platform::ScopedLogCapture log;
  for (const std::string bytes : {"first garbage file", "second garbage file"}) {
    WriteBytes(file, bytes + std::string(2000, '\x01'));
    // The returned store is dropped at once; opening is enough to move the garbage aside.
    Store::Open(file);
    // Removes the replacement store. WriteBytes would otherwise overwrite just its beginning and
    // leave any longer tail in place.
    fs::remove(file);
  }
  std::vector<std::string> kept;
  for (const auto& moved : FilesStartingWith(dir_, "progress.db.corrupt-"))
    kept.push_back(ReadBytes(moved).substr(0, 6));
  // Directory order is unspecified, so the results are sorted before comparing.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first ", "second"}));
}

TEST_F(StoreFileTest, FallsBackToMemoryWhenNoFileCanBeMade) {
  const fs::path blocker = dir_ / "not-a-folder";
  WriteBytes(blocker, "a plain file where a folder should be");
  Platform::ScopedLogCapture log;
  // The parent of this path is a plain file, so no folder can be made there.
  auto store = Store::Open(blocker / "progress.db");
  store->SetFloat("Money", 20.0f);
  EXPECT_EQ(store->GetFloat("Money"), 20.0f);
  ASSERT_EQ(log.sink().Lines().size(), 1u);
  EXPECT_EQ(log.sink().Lines().front().level, Platform::LogLevel::Warning);
  EXPECT_NE(log.sink().Lines().front().message.find((blocker / "progress.db").string()), std::string::npos);
  EXPECT_EQ(ReadBytes(blocker), "a plain file where a folder should be");
}

TEST(CurrentStoreTest, UsesTheInstalledStoreAndRestoresTheDefault) {
  Store& standard = Platform::CurrentStore();
  standard.SetInt("shared", 1);
  auto mine = Store::OpenInMemory();
  // Takes a raw pointer: mine stays the owner and has to live until the default is restored.
  Platform::UseStore(mine.get());
  EXPECT_EQ(&Platform::CurrentStore(), mine.get());
  EXPECT_FALSE(Platform::CurrentStore().HasKey("shared"));
  Platform::UseStore(nullptr);
  EXPECT_EQ(&Platform::CurrentStore(), &standard);
  EXPECT_EQ(Platform::CurrentStore().GetInt("shared"), 1);
  // The default store outlives this test, so the key is removed for later tests in the same
  // process.
  standard.DeleteKey("shared");
}

}  // namespace
