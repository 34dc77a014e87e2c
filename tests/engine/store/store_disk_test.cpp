// The store on a real, small file system that fills up while the game plays. Mounting needs root; elsewhere
// the test is skipped and says why.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace {

namespace fs = std::filesystem;
using Platform::Store;

constexpr const char* kLevelKey = "Level.027!4#";

// The level in file as another program finds it, or -1.
int StoredLevel(const fs::path& file) {
  sqlite3* db = nullptr;
  int level = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = 'Level.027!4#'", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      level = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return level;
}

// Writes into file until the file system has no room left.
void FillUp(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  const std::string block(4096, 'x');
  while (out.write(block.data(), block.size()) && out.flush()) {
  }
}

class StoreOnASmallDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("store_disk_test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    if (mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=512k") != 0) {
      const std::string why = std::strerror(errno);
      fs::remove(dir_);
      GTEST_SKIP() << "no small file system to fill: mounting a tmpfs needs root (" << why << ")";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path dir_;
  bool mounted_ = false;
};

TEST_F(StoreOnASmallDiskTest, ADiskThatFillsMidSessionKeepsProgressInMemoryAndTheFileCatchesUpOnceThereIsRoom) {
  const fs::path file = dir_ / "progress.db";
  const fs::path filler = dir_ / "filler";
  Platform::ScopedLogCapture log;
  auto store = Store::Open(file);
  // What the game does at a level's end, and the last level it could tell the player was stored.
  int lastDurable = 0;
  auto levelEnd = [&](int level) {
    store->SetInt("checkpoint", -1);
    store->SetInt(kLevelKey, level);
    if (store->MakeDurable()) lastDurable = level;
    EXPECT_GE(StoredLevel(file), lastDurable) << "after level end " << level;
  };
  levelEnd(2);
  levelEnd(3);
  ASSERT_EQ(lastDurable, 3);
  EXPECT_EQ(store->Notice(), "");

  FillUp(filler);
  for (int level = 4; level <= 8; ++level) {
    levelEnd(level);
    store->SetFloat("Money", static_cast<float>(level));
    EXPECT_EQ(store->GetInt(kLevelKey), level) << "the session plays on from the level it reached";
  }
  EXPECT_EQ(lastDurable, 3) << "a full disk took a level end";
  EXPECT_EQ(store->Notice().rfind("Not saving progress: ", 0), 0u) << store->Notice();
  int warnings = 0;
  for (const auto& line : log.sink().Lines()) {
    EXPECT_NE(line.level, Platform::LogLevel::Error) << line.message;
    if (line.level == Platform::LogLevel::Warning) {
      ++warnings;
      EXPECT_NE(line.message.find(file.string()), std::string::npos) << line.message;
    }
  }
  EXPECT_EQ(warnings, 1) << "one warning for the whole failing stretch";

  fs::remove(filler);
  levelEnd(9);
  EXPECT_EQ(lastDurable, 9);
  EXPECT_EQ(store->Notice(), "Progress is saved again.");
  EXPECT_EQ(log.sink().Lines().back().message,
            "Store file \"" + file.string() + "\" can be written again; progress is saved to it.");
  store.reset();

  // Everything reached the file itself, the log is empty, and a new session starts where this one ended.
  EXPECT_EQ(fs::file_size(file.string() + "-wal"), 0u);
  EXPECT_EQ(StoredLevel(file), 9);
  EXPECT_EQ(Store::Open(file)->GetFloat("Money"), 8.0f);
}

TEST_F(StoreOnASmallDiskTest, TheLogStaysSmallOverManyLevelEnds) {
  const fs::path file = dir_ / "progress.db";
  Platform::ScopedLogCapture log;
  auto store = Store::Open(file);
  // Money, the sound switch and the level, as a level end writes them, many times over: 512 kB holds it all only
  // while the log is emptied as it goes.
  for (int level = 1; level <= 2000; ++level) {
    store->SetFloat("Money", static_cast<float>(level));
    store->SetInt("Sound", level % 2);
    store->SetInt(kLevelKey, level);
    ASSERT_TRUE(store->MakeDurable()) << "level " << level;
  }
  EXPECT_LE(fs::file_size(file.string() + "-wal"), 64u * 1024);
  EXPECT_TRUE(log.sink().Lines().empty());
}

}  // namespace
