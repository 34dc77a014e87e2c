/*
 * Exercises the key-value store in memory and on real SQLite files, including the ways a file can
 * be foreign, damaged, in use or out of reach. The file tests mostly go the same way: prepare a
 * file, capture the log, open the store, then compare values, warnings and the files left in the
 * folder. A store holds its file until it is destroyed, so scopes and temporaries decide when the
 * file may be opened again. The helpers read and write raw bytes or run SQL on a connection of
 * their own, so results can be checked without the store's help.
 */
#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;
using Platform::Store;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for both reading and writing keeps the bytes already there, so offset can point into the
// middle of a file and just that stretch is replaced. That mode fails on a missing file, and the
// second open then creates it.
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
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// Runs sql on file through a connection of its own; the first column of the last row, as text.
std::string Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  std::string result;
  char* error = nullptr;
  // SQLite calls the function once per row, and each call overwrites result, which leaves the last
  // row; no rows leave it empty. A NULL comes out as an empty string too.
  const int code = sqlite3_exec(
      db, sql.c_str(),
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] ? values[0] : "";
        return 0;
      },
      &result, &error);
  EXPECT_EQ(code, SQLITE_OK) << sql << ": " << (error ? error : "");
  // The message belongs to SQLite and must go back through its own free, which accepts null.
  sqlite3_free(error);
  sqlite3_close(db);
  return result;
}

// Gives each test an empty folder, named by process id and test name so that parallel runs do not
// meet. Whatever an earlier process with the same id left there is removed first.
class StoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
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
  // The explicit length 5 keeps the zero byte and what follows; a plain literal would end after
  // pi.
  store->SetString("name", std::string("pi\0za", 5));
  store->SetString("empty", "");
  EXPECT_EQ(store->GetInt("level", 1), -7);
  EXPECT_EQ(store->GetFloat("money"), 2.2f);
  EXPECT_EQ(store->GetString("name"), std::string("pi\0za", 5));
  // A stored empty string counts as a value, so the fallback is not used.
  EXPECT_EQ(store->GetString("empty", "unset"), "");

  store->SetInt("level", 8);
  EXPECT_EQ(store->GetInt("level"), 8);
}

// Values written by hand or by an older build: read when the number is the same in the asked type, otherwise set
// aside under a key of their own with one warning, and the default is used.
TEST_F(StoreFileTest, ValuesOfAnotherTypeReadLosslesslyOrAreSetAside) {
  // One stored value and what each typed read should give; nullopt means the read fails and the
  // caller's default comes back.
  struct Case {
    std::string sql;  // the stored value, as an SQL literal
    std::optional<int> asInt;
    std::optional<float> asFloat;
    // When left empty it is found in any warning, so no reason is checked.
    const char* floatReason = "";  // in the warning when the float read fails
  };
  // The edges come from the types. A float has 24 significant bits, so 16777217, which is 2^24 +
  // 1, fits an int but no float, while -2^63 is a power of two and fits a float but not an int.
  // Text counts when the whole of it is a number: '7.0' does, ' 7' with its leading space does
  // not.
  const Case cases[] = {
      {"7", 7, 7.0f},
      {"7.0", 7, 7.0f},
      {"'7'", 7, 7.0f},
      {"'-12'", -12, -12.0f},
      {"'7.0'", 7, 7.0f},
      {"7.5", std::nullopt, 7.5f},
      {"'2.5'", std::nullopt, 2.5f},
      {"'seven'", std::nullopt, std::nullopt},
      {"' 7'", std::nullopt, std::nullopt},
      {"''", std::nullopt, std::nullopt},
      {"x'07'", std::nullopt, std::nullopt},
      {"NULL", std::nullopt, std::nullopt},
      {"99999999999", std::nullopt, std::nullopt, "is an integer no float holds exactly"},  // beyond int too
      {"16777217", 16777217, std::nullopt, "is an integer no float holds exactly (the integer 16777217)"},
      {"9223372036854775807", std::nullopt, std::nullopt, "is an integer no float holds exactly"},
      {"-9223372036854775808", std::nullopt, -9223372036854775808.0f},
      {"'seventy'", std::nullopt, std::nullopt, "is not a number (the text \"seventy\")"},
      {"1e300", std::nullopt, std::nullopt, "is beyond any float (the real 1e+300)"},
      {"9e999", std::nullopt, std::nullopt, "is not a finite number (the real inf)"},  // an infinity
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Each read gets a fresh file, because a failed read moves the value away and would leave the
    // other type nothing to find.
    for (const bool asInt : {true, false}) {
      const fs::path file = dir_ / "progress.db";
      fs::remove(file);
      auto store = Store::Open(file);
      store->SetInt("other", 1);
      // Written on a second connection while the store is open, as the store's typed setters used
      // here give no blob or NULL.
      Sql(file, "INSERT INTO entries VALUES ('key', " + c.sql + ")");
      // Capture starts once the store is open and the row is in, so the lines counted come from
      // the reads.
      Platform::ScopedLogCapture log;
      const std::optional<float> expected =
          asInt ? (c.asInt ? std::optional<float>(static_cast<float>(*c.asInt)) : std::nullopt) : c.asFloat;
      // No case holds -1, so getting it means the fallback was used.
      const float got = asInt ? static_cast<float>(store->GetInt("key", -1)) : store->GetFloat("key", -1);
      if (expected) {
        EXPECT_EQ(got, *expected);
        EXPECT_TRUE(log.sink().Lines().empty());
        EXPECT_TRUE(store->HasKey("key"));
        continue;
      }
      EXPECT_EQ(got, -1);
      ASSERT_EQ(log.sink().Lines().size(), 1u);
      const Platform::LogLine& warning = log.sink().Lines().front();
      EXPECT_EQ(warning.level, Platform::LogLevel::Warning);
      EXPECT_NE(warning.message.find("\"key\""), std::string::npos) << warning.message;
      if (!asInt) EXPECT_NE(warning.message.find(c.floatReason), std::string::npos) << warning.message;
      // The value moved, unchanged, to a key beside it; the original key is free for the game to write.
      EXPECT_FALSE(store->HasKey("key"));
      // IS is needed in place of =, since NULL = NULL is not true in SQL and the NULL case would
      // never be found.
      const std::string aside =
          Sql(file, "SELECT key FROM entries WHERE key LIKE 'key.unreadable-%' AND value IS " + c.sql);
      EXPECT_NE(aside, "") << warning.message;
      EXPECT_NE(warning.message.find(aside), std::string::npos) << warning.message;
      // The key is gone by now, so a second read falls back without a second warning.
      EXPECT_EQ(store->GetInt("key", -1), -1);
      EXPECT_EQ(log.sink().Lines().size(), 1u);
      EXPECT_EQ(store->GetInt("other"), 1);
    }
  }
}

TEST(StoreTest, NumbersReadAsTextAndAWriteReplacesTheType) {
  auto store = Store::OpenInMemory();
  store->SetInt("int", 3);
  store->SetFloat("float", 2.5f);
  EXPECT_EQ(store->GetString("int"), "3");
  EXPECT_EQ(store->GetString("float"), "2.5");
  store->SetString("int", "three");
  Platform::ScopedLogCapture log;
  EXPECT_EQ(store->GetInt("int", -1), -1);
  EXPECT_EQ(log.sink().Lines().size(), 1u);
  store->SetInt("int", 4);
  EXPECT_EQ(store->GetInt("int"), 4);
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
  // The keys hold quotes, SQL, the LIKE wildcards % and _, an empty key and a parameter name. Each
  // must be treated as plain data, never as part of a statement or as a pattern.
  const std::vector<std::string> keys = {
      "Level.027!4#", "it's", "say \"hi\"", "x'); DROP TABLE entries; --", "a' OR '1'='1", "%", "_", "", "?1"};
  // Starting at 100 keeps every value apart from the fallback 0.
  for (std::size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i) + 100);
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store->GetInt(keys[i]), static_cast<int>(i) + 100) << keys[i];
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_FALSE(store->HasKey("Level"));

  // Taken as a pattern, % would match every key; _ must still be there afterwards.
  store->DeleteKey("%");
  EXPECT_FALSE(store->HasKey("%"));
  EXPECT_TRUE(store->HasKey("_"));
}

TEST_F(StoreFileTest, ValuesSurviveReopeningAndMissingFoldersAreCreatedWhenAskedFor) {
  const fs::path file = dir_ / "save" / "slot" / "progress.db";
  Platform::ScopedLogCapture log;
  {
    // The inner scope closes the store, as a second one on the same file would be refused.
    auto store = Store::Open(file, /*makeFolders=*/true);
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

TEST_F(StoreFileTest, AMistypedFolderIsNamedOnceAndNotMade) {
  Platform::ScopedLogCapture log;
  auto store = Store::Open(dir_ / "missing" / "deep" / "progress.db");
  store->SetInt("Level.027!4#", 3);
  EXPECT_EQ(store->GetInt("Level.027!4#"), 3) << "progress goes on in memory";
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  ASSERT_EQ(log.sink().Lines().size(), 1u);
  // The message names missing, the outermost folder that is not there, and not deep below it,
  // which points at the mistyped part.
  EXPECT_EQ(log.sink().Lines().front().message,
            fmt::format("Store file \"{}\" could not be opened (there is no folder \"{}\"); keeping progress in "
                        "memory only.",
                        (dir_ / "missing" / "deep" / "progress.db").string(), (dir_ / "missing").string()));
}

// A file that is no database at all, and a sound store whose pages were later overwritten.
TEST_F(StoreFileTest, AnUnusableFileIsMovedAsideAndReplacedByAnEmptyStore) {
  const fs::path garbage = dir_ / "garbage.db";
  WriteBytes(garbage, std::string("not a database at all \x01\x02\x03", 25) + std::string(5000, '\xA7'));

  const fs::path damaged = dir_ / "damaged.db";
  {
    auto store = Store::Open(damaged);
    // 80 values of 100 bytes make 8000, more than one 4096-byte block, so the overwriting below
    // hits real content.
    for (int i = 0; i < 80; ++i) store->SetString(fmt::format("key {}", i), std::string(100, 'v'));
  }
  // Pages still in the write-ahead log would be read in place of those in the file and would hide
  // the damage.
  Sql(damaged, "PRAGMA wal_checkpoint(TRUNCATE)");  // every page in the file itself
  // The first 4096 bytes stay, with the file header in them, so the file still looks like a
  // database.
  WriteBytes(damaged, std::string(4096, '\xA7'), 4096);

  for (const fs::path& file : {garbage, damaged}) {
    SCOPED_TRACE(file.string());
    const std::string original = ReadBytes(file);
    Platform::ScopedLogCapture log;
    {
      auto store = Store::Open(file);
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
    EXPECT_EQ(log.sink().Lines().size(), 1u);
  }
}

TEST_F(StoreFileTest, MovingAsideNeverOverwritesAnEarlierMovedFile) {
  const fs::path file = dir_ / "progress.db";
  Platform::ScopedLogCapture log;
  for (const std::string bytes : {"first garbage file", "second garbage file"}) {
    WriteBytes(file, bytes + std::string(2000, '\x01'));
    // The temporary store closes at the end of this statement, which lets the next line remove its
    // files.
    Store::Open(file)->SetInt("written", 1);
    // SQLite's -wal and -shm side files go too, or the second round would start with a log left by
    // the first. Names that do not exist are skipped.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  }
  std::vector<std::string> kept;
  for (const auto& moved : FilesStartingWith(dir_, "progress.db.corrupt-"))
    kept.push_back(ReadBytes(moved).substr(0, 6));
  // Folder order is unspecified, so the contents are sorted before comparing.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first ", "second"}));
}

TEST_F(StoreFileTest, FallsBackToMemoryWhenNoFileCanBeMade) {
  const fs::path blocker = dir_ / "not-a-folder";
  WriteBytes(blocker, "a plain file where a folder should be");
  Platform::ScopedLogCapture log;
  // The parent is a plain file, so the folder can be neither found nor made.
  auto store = Store::Open(blocker / "progress.db");
  store->SetFloat("Money", 20.0f);
  EXPECT_EQ(store->GetFloat("Money"), 20.0f);
  ASSERT_EQ(log.sink().Lines().size(), 1u);
  EXPECT_EQ(log.sink().Lines().front().level, Platform::LogLevel::Warning);
  EXPECT_NE(log.sink().Lines().front().message.find((blocker / "progress.db").string()), std::string::npos);
  EXPECT_EQ(ReadBytes(blocker), "a plain file where a folder should be");
}

TEST_F(StoreFileTest, ALogLeftWithoutItsFileIsSetAsideNotPlayedIntoANewStore) {
  const fs::path file = dir_ / "progress.db";
  Store::Open(file)->SetInt("Level.027!4#", 9);
  // The closed store leaves its write-ahead log beside the file, which this case depends on.
  ASSERT_TRUE(fs::exists(file.string() + "-wal"));
  fs::remove(file);  // a player starting over
  Platform::ScopedLogCapture log;
  EXPECT_FALSE(Store::Open(file)->HasKey("Level.027!4#"));
  EXPECT_EQ(FilesStartingWith(dir_, "progress.db-wal.orphaned-").size(), 1u);
  EXPECT_EQ(log.sink().Lines().size(), 1u);
}

TEST_F(StoreFileTest, AFolderIsRefusedAndLeftAsItIs) {
  const fs::path folder = dir_ / "saves";
  fs::create_directories(folder);
  WriteBytes(folder / "notes.txt", "mine");
  try {
    // Refusal is an exception here, unlike the unusable files above, which end in a warning and a
    // store that works.
    Store::Open(folder);
    ADD_FAILURE() << "a folder was opened as a store";
  } catch (const Platform::StoreError& e) {
    EXPECT_EQ(e.kind(), Platform::StoreError::Kind::IsAFolder);
    EXPECT_NE(std::string(e.what()).find("is a folder"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadBytes(folder / "notes.txt"), "mine");
  EXPECT_TRUE(FilesStartingWith(dir_, "saves.corrupt-").empty());
}

TEST_F(StoreFileTest, ASecondGameOnTheSameFileIsRefusedWhileTheFirstRuns) {
  const fs::path file = dir_ / "progress.db";
  {
    auto first = Store::Open(file);
    first->SetInt("Level.027!4#", 5);
    try {
      // Must throw while first is alive, without disturbing it: the write after it still has to
      // land in the file.
      Store::Open(file);
      ADD_FAILURE() << "two stores opened one file";
    } catch (const Platform::StoreError& e) {
      EXPECT_EQ(e.kind(), Platform::StoreError::Kind::InUse);
    }
    first->SetInt("Level.027!4#", 6);
    EXPECT_EQ(first->GetInt("Level.027!4#"), 6);
  }
  EXPECT_EQ(Store::Open(file)->GetInt("Level.027!4#"), 6);
}

// Files this process may not read or write are not damage: they are left exactly as they are, one warning says
// so, and the session plays on in memory, from the file's values when it can read them. Root may do anything, so
// as root each case runs in a child process that has become "nobody".
TEST_F(StoreFileTest, AFileThatMayNotBeReadOrWrittenIsLeftAloneAndProgressGoesOnInMemory) {
  const uid_t nobody = 65534;
  const bool root = geteuid() == 0;
  struct Case {
    const char* name;
    fs::perms file, folder;  // the player's (owner's) permissions
    // Whether the session can start from the stored level 7; otherwise it starts from the fallback
    // 1.
    bool readable;
  };
  const auto rw = fs::perms::owner_read | fs::perms::owner_write;
  const Case cases[] = {
      {"unreadable file", fs::perms::none, fs::perms::owner_all, false},
      {"read-only file", fs::perms::owner_read, fs::perms::owner_all, true},
      {"writable file in a read-only folder", rw, fs::perms::owner_read | fs::perms::owner_exec, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / "saves";
    const fs::path file = folder / "progress.db";
    fs::create_directories(folder);
    Store::Open(file)->SetInt("Level.027!4#", 7);
    // The store leaves its write-ahead log beside the file; a log this process may write lets it save on in a
    // read-only folder. The file goes alone, with the log folded into it, so each case is what it says for any
    // user (as root, the log would stay root's and out of the player's reach).
    ASSERT_EQ(Sql(file, "PRAGMA journal_mode = DELETE"), "delete");
    ASSERT_FALSE(fs::exists(fs::path(file.string() + "-wal")));
    const std::string before = ReadBytes(file);
    // As root, the player "nobody" owns both, so the owner's permissions are the player's.
    if (root) {
      // The bitwise or makes both calls run and gives 0 only when both succeeded.
      ASSERT_EQ(chown(file.c_str(), nobody, nobody) | chown(folder.c_str(), nobody, nobody), 0);
    }
    fs::permissions(file, c.file);
    fs::permissions(folder, c.folder);

    // What the player's session sees: the problems found, "" when all is well.
    auto play = [&]() -> std::string {
      // Problems are gathered in a string and not in EXPECT calls, because as root this runs in a
      // child process whose recorded failures would be lost when it exits.
      std::string problems;
      Platform::ScopedLogCapture log;
      {
        auto store = Store::Open(file);
        if (store->GetInt("Level.027!4#", 1) != (c.readable ? 7 : 1)) problems += "wrong starting level; ";
        store->SetInt("Level.027!4#", 8);
        if (store->GetInt("Level.027!4#") != 8) problems += "progress did not advance in memory; ";
      }
      int warnings = 0;
      for (const auto& line : log.sink().Lines()) {
        if (line.level == Platform::LogLevel::Error) problems += "error line: " + line.message + "; ";
        if (line.level == Platform::LogLevel::Warning) ++warnings;
        if (line.message.find(file.string()) == std::string::npos) problems += "unnamed file: " + line.message + "; ";
      }
      if (warnings != 1) problems += fmt::format("{} warnings; ", warnings);
      return problems;
    };
    std::string problems;
    if (root) {
      int channel[2];
      ASSERT_EQ(pipe(channel), 0);
      const pid_t child = fork();
      if (child == 0) {
        close(channel[0]);
        // The group goes first: once the user is no longer root, the group cannot be changed.
        std::string result = setgid(nobody) == 0 && setuid(nobody) == 0 ? play() : "could not become nobody";
        if (write(channel[1], result.data(), result.size()) < 0) _exit(2);
        // _exit leaves without running the child's copy of the test framework's and fixture's
        // clean-up, which is the parent's job.
        _exit(0);
      }
      // Until the parent gives up its own write end, the read loop would never see the end of the
      // data.
      close(channel[1]);
      char buffer[4096];
      for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) problems.append(buffer, n);
      close(channel[0]);
      int status = 0;
      waitpid(child, &status, 0);
      // A child that crashed may also send nothing, which looks like no problems, so its exit
      // status is checked as well.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
      problems = play();
    }
    EXPECT_EQ(problems, "");
    // Write access to the folder comes back before remove_all needs it, and read access to the
    // file before its bytes are compared with those from before the session.
    fs::permissions(folder, fs::perms::owner_all);
    fs::permissions(file, rw);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_TRUE(FilesStartingWith(folder, "progress.db.corrupt-").empty());
    fs::remove_all(folder);
  }
}

TEST(CurrentStoreTest, UsesTheInstalledStoreAndRestoresTheDefault) {
  Store& standard = Platform::CurrentStore();
  standard.SetInt("shared", 1);
  auto mine = Store::OpenInMemory();
  // UseStore gets a bare pointer, so mine must stay alive until the default is put back.
  Platform::UseStore(mine.get());
  EXPECT_EQ(&Platform::CurrentStore(), mine.get());
  EXPECT_FALSE(Platform::CurrentStore().HasKey("shared"));
  Platform::UseStore(nullptr);
  EXPECT_EQ(&Platform::CurrentStore(), &standard);
  EXPECT_EQ(Platform::CurrentStore().GetInt("shared"), 1);
  // The default store outlives this test, so the key is taken out again.
  standard.DeleteKey("shared");
}

}  // namespace
