// Checks a progress file the way the crash trials need: it is there, SQLite's integrity check passes, and the
// stored level reads as a whole number. Prints "level N" (1 when no level is stored yet) or one line saying
// what is wrong, with exit status 1.
//
//   store_check FILE
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

int Fail(const std::string& reason) {
  std::printf("%s\n", reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: store_check FILE\n");
    return 2;
  }
  const std::string file = argv[1];
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return Fail("missing: " + file);
  sqlite3* db = nullptr;
  // Read-write, as the game opens it: a write-ahead log left by a killed game is taken in on opening.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return Fail("cannot open " + file + ": " + why);
  }
  sqlite3_busy_timeout(db, 2000);
  std::string verdict, level = "1";
  bool found = false, whole = true;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      if (!verdict.empty()) verdict += "; ";
      verdict += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
  } else {
    verdict = sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  if (verdict == "ok" && sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = 'Level.027!4#'", -1, &statement,
                                            nullptr) == SQLITE_OK) {
    if (sqlite3_step(statement) == SQLITE_ROW) {
      found = true;
      whole = sqlite3_column_type(statement, 0) == SQLITE_INTEGER;
      level = std::to_string(sqlite3_column_int64(statement, 0));
    }
  } else if (verdict == "ok") {
    verdict = std::string("no entries table: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  if (verdict != "ok") return Fail("integrity check of " + file + " failed: " + verdict);
  if (found && !whole) return Fail("the stored level of " + file + " is not a whole number");
  std::printf("level %s\n", level.c_str());
  return 0;
}
