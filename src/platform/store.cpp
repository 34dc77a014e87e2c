/*
 * Keeps the game's progress as typed key-value pairs in an SQLite file. Opening checks the file
 * before use; a damaged one is moved aside and replaced by an empty store, and other failures fall
 * back to a store in memory. Getters return the caller's fallback when a key is missing,
 * unreadable or of another type, and failed writes are logged, not thrown. CurrentStore gives the
 * installed store, or a shared one in memory when none is installed.
 */
#include "platform/store.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/log.h"

namespace Platform {
namespace {

namespace fs = std::filesystem;

struct CloseConnection {
  void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The value column has no declared type, so every value keeps the storage class it was written with
// (integer, real or text); that is how a read tells the three types apart.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value)";
constexpr const char* kSelect = "SELECT value FROM entries WHERE key = ?1";
// The key is the primary key, so writing an existing key replaces its row, whatever type the old
// value had.
constexpr const char* kReplace = "INSERT OR REPLACE INTO entries (key, value) VALUES (?1, ?2)";
constexpr const char* kDelete = "DELETE FROM entries WHERE key = ?1";

// Files the database keeps beside its own while a write is pending.
constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

struct NoValue {};     // the key is missing, or the read failed
struct OtherValue {};  // a value of a kind this store never writes
using StoredValue = std::variant<NoValue, OtherValue, sqlite3_int64, double, std::string>;

// Why a file could not serve as the store; damaged means the file itself is at fault and may be replaced.
struct Problem {
  std::string reason;
  bool damaged = false;
};

// The low byte of an SQLite result code is its primary code, so extended codes are classed with
// their family: 267 (a kind of SQLITE_CORRUPT) & 0xff is 11, SQLITE_CORRUPT itself. Without a
// connection only the general text for the code is available. The message is copied, so it
// outlives the connection.
Problem ProblemOf(sqlite3* connection, int code) {
  const int primary = code & 0xff;
  return {connection ? sqlite3_errmsg(connection) : sqlite3_errstr(code),
          primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_CANTOPEN};
}

// SQLITE_STATIC makes SQLite keep the pointer without copying the text, so the text must stay
// alive until the binding is cleared. Read, Write and Delete meet this by stepping and clearing
// before they return.
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // An empty view may carry a null pointer, which would bind SQL NULL instead of "".
  return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

std::optional<Problem> Prepare(sqlite3* connection, const char* sql, Statement& statement) {
  sqlite3_stmt* raw = nullptr;
  const int code = sqlite3_prepare_v2(connection, sql, -1, &raw, nullptr);
  // Ownership is taken before the code is checked; after a failure raw is null and the statement
  // ends up empty.
  statement.reset(raw);
  if (code != SQLITE_OK) return ProblemOf(connection, code);
  return std::nullopt;
}

// Runs a query without parameters, handing each result row to onRow.
std::optional<Problem> ForEachRow(sqlite3* connection, const char* sql,
                                  const std::function<void(sqlite3_stmt*)>& onRow) {
  Statement statement;
  if (auto problem = Prepare(connection, sql, statement)) return problem;
  int code;
  while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) onRow(statement.get());
  // The loop stops at the first code that is not a row. Only SQLITE_DONE means that all rows were
  // seen; any other code is an error partway, after onRow may already have run.
  if (code != SQLITE_DONE) return ProblemOf(connection, code);
  return std::nullopt;
}

std::optional<Problem> Execute(sqlite3* connection, const char* sql) {
  const int code = sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) return ProblemOf(connection, code);
  return std::nullopt;
}

std::string TextColumn(sqlite3_stmt* statement, int column) {
  // The text is fetched before its size, because fetching may convert the value and the byte count
  // must be that of the converted text. A null pointer, as for SQL NULL, gives an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, sqlite3_column_bytes(statement, column)) : std::string();
}

std::optional<Problem> CheckIntegrity(sqlite3* connection) {
  std::vector<std::string> verdict;
  if (auto problem = ForEachRow(connection, "PRAGMA quick_check",
                                [&](sqlite3_stmt* row) { verdict.push_back(TextColumn(row, 0)); })) {
    return problem;
  }
  // quick_check answers with the single row "ok" for a sound database and otherwise with rows
  // describing the damage, of which the first goes into the reason.
  if (verdict.size() == 1 && verdict.front() == "ok") return std::nullopt;
  return Problem{fmt::format("integrity check failed: {}", verdict.empty() ? "no verdict" : verdict.front()), true};
}

// A database holding anything but the store's one table, as the store makes it, is not a store file.
std::optional<Problem> CheckSchema(sqlite3* connection) {
  std::vector<std::string> tables;
  if (auto problem = ForEachRow(connection, "SELECT name FROM sqlite_master WHERE type = 'table'",
                                [&](sqlite3_stmt* row) { tables.push_back(TextColumn(row, 0)); })) {
    return problem;
  }
  // A newly created database has no tables yet and passes; Setup creates the table afterwards.
  if (tables.empty()) return std::nullopt;
  if (tables != std::vector<std::string>{"entries"}) return Problem{"not a store: unexpected tables", true};

  std::vector<std::string> columns;
  if (auto problem = ForEachRow(
          connection, "SELECT name, type, pk FROM pragma_table_info('entries') ORDER BY cid", [&](sqlite3_stmt* row) {
            // Each column becomes "name type pk". The value column has no type, which leaves two
            // spaces in "value  0"; "key TEXT 1" is the first and only primary key column.
            columns.push_back(
                fmt::format("{} {} {}", TextColumn(row, 0), TextColumn(row, 1), sqlite3_column_int(row, 2)));
          })) {
    return problem;
  }
  if (columns != std::vector<std::string>{"key TEXT 1", "value  0"}) {
    return Problem{"not a store: unexpected columns", true};
  }
  return std::nullopt;
}

// Tells whether the path or one of its journal names is in use. symlink_status does not follow
// links, so a dangling link also counts as taken.
bool NameTaken(const fs::path& path) {
  std::error_code ignored;
  if (fs::exists(fs::symlink_status(path, ignored))) return true;
  for (const char* suffix : kJournalSuffixes) {
    fs::path journal = path;
    journal += suffix;
    if (fs::exists(fs::symlink_status(journal, ignored))) return true;
  }
  return false;
}

// Renames file to "<file>.corrupt-<UTC time>" (adding "-2", "-3"... when that name is taken) and takes its
// journal files along: left behind, a journal would be replayed into the new store made at the same path.
std::optional<fs::path> MoveAside(const fs::path& file, std::error_code& error) {
  const std::string stamp = fmt::format("{:%Y%m%dT%H%M%SZ}", fmt::gmtime(std::time(nullptr)));
  for (int attempt = 1; attempt <= 1000; ++attempt) {
    fs::path target = file;
    target += ".corrupt-" + stamp + (attempt > 1 ? fmt::format("-{}", attempt) : "");
    // The journal names of the target are checked as well, since the journals are renamed to them
    // below and could overwrite the files of an earlier move.
    if (NameTaken(target)) continue;
    // The main file goes first: if it cannot be moved, the journals are still untouched beside it.
    fs::rename(file, target, error);
    if (error) return std::nullopt;
    for (const char* suffix : kJournalSuffixes) {
      fs::path journal = file;
      journal += suffix;
      fs::path journalTarget = target;
      journalTarget += suffix;
      std::error_code journalError;
      if (!fs::exists(fs::symlink_status(journal, journalError))) continue;
      fs::rename(journal, journalTarget, journalError);
      // A journal that cannot be moved is deleted, because it must not stay beside the new store.
      if (journalError) fs::remove(journal, journalError);
    }
    return target;
  }
  // All 1000 names were taken; the error is set so that the caller has a reason to log.
  error = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

}  // namespace

struct Store::Database {
  // Members are destroyed in reverse order, so the statements below are finalized before the
  // connection closes. sqlite3_close refuses to close a connection that still has statements, so
  // the connection must stay the first member.
  Connection connection;
  Statement select;
  Statement replace;
  Statement remove;

  struct Opened {
    std::unique_ptr<Database> database;  // null when opening failed
    Problem problem;
  };

  // Opens (or creates) the database name, checks that it is a sound store and prepares the statements.
  static Opened Open(const std::string& name) {
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto database = std::make_unique<Database>();
    // SQLite usually returns a handle even when opening fails, and it must be closed too, so it is
    // owned before the code is checked. ProblemOf then reads the message while the connection is
    // still open.
    database->connection.reset(raw);
    if (code != SQLITE_OK) return {nullptr, ProblemOf(raw, code)};
    // Waits up to 1000 ms for a lock held by another connection before giving up with a busy
    // error.
    sqlite3_busy_timeout(raw, 1000);
    if (auto problem = database->Setup()) return {nullptr, *problem};
    return {std::move(database), {}};
  }

  // The order matters. SQLite opens a file without reading it, so the integrity check is where a
  // file that is not a database shows up. Both checks run before the table is created, so that a
  // foreign database is not changed, and the statements come last because preparing them needs the
  // table.
  std::optional<Problem> Setup() {
    sqlite3* db = connection.get();
    if (auto problem = CheckIntegrity(db)) return problem;
    if (auto problem = CheckSchema(db)) return problem;
    if (auto problem = Execute(db, "PRAGMA synchronous = FULL")) return problem;
    if (auto problem = Execute(db, kCreateTable)) return problem;
    if (auto problem = Prepare(db, kSelect, select)) return problem;
    if (auto problem = Prepare(db, kReplace, replace)) return problem;
    return Prepare(db, kDelete, remove);
  }

  std::string Error() const { return sqlite3_errmsg(connection.get()); }

  StoredValue Read(std::string_view key) const {
    sqlite3_stmt* statement = select.get();
    // The reset runs when the function returns, after the result has been built and any error
    // logged. Text must be copied out before then, since a reset invalidates the column's pointer.
    const ResetAfterUse reset{statement};
    int code = BindText(statement, 1, key);
    if (code == SQLITE_OK) code = sqlite3_step(statement);
    // The key is unique, so one step decides: SQLITE_ROW carries the value and SQLITE_DONE means
    // there is no such key, which is not logged as an error.
    if (code == SQLITE_DONE) return NoValue{};
    if (code != SQLITE_ROW) {
      Log::Error(fmt::format("Store could not read \"{}\": {}", key, Error()));
      return NoValue{};
    }
    switch (sqlite3_column_type(statement, 0)) {
      case SQLITE_INTEGER:
        return sqlite3_column_int64(statement, 0);
      case SQLITE_FLOAT:
        return sqlite3_column_double(statement, 0);
      case SQLITE_TEXT:
        return TextColumn(statement, 0);
      default:
        return OtherValue{};
    }
  }

  // Each statement runs in its own implicit transaction, so every write is committed on its own.
  void Write(std::string_view key, const std::function<int(sqlite3_stmt*)>& bindValue) {
    sqlite3_stmt* statement = replace.get();
    const ResetAfterUse reset{statement};
    int code = BindText(statement, 1, key);
    if (code == SQLITE_OK) code = bindValue(statement);
    if (code == SQLITE_OK) code = sqlite3_step(statement);
    if (code != SQLITE_DONE) Log::Error(fmt::format("Store could not save \"{}\": {}", key, Error()));
  }

  void Delete(std::string_view key) {
    sqlite3_stmt* statement = remove.get();
    const ResetAfterUse reset{statement};
    int code = BindText(statement, 1, key);
    if (code == SQLITE_OK) code = sqlite3_step(statement);
    // Deleting a key that does not exist also ends in SQLITE_DONE, so it is not reported.
    if (code != SQLITE_DONE) Log::Error(fmt::format("Store could not delete \"{}\": {}", key, Error()));
  }

  // Leaves a cached statement ready for its next use however this one ended.
  struct ResetAfterUse {
    sqlite3_stmt* statement;
    ~ResetAfterUse() {
      // Clearing the bindings drops the pointers to the caller's text, which may be gone by the
      // next use; sqlite3_reset alone would keep them.
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  };
};

Store::Store(std::unique_ptr<Database> database) : database_(std::move(database)) {}
Store::~Store() = default;

// Returns a store in every case. A good file is used as it is, a damaged one is moved aside and
// opened afresh, and any other failure leaves the file alone and gives a store in memory.
std::unique_ptr<Store> Store::Open(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::error_code ignored;
  // A failure here shows up, with a better reason, when the file is opened.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ignored);

  Database::Opened first = Database::Open(name);
  if (first.database) {
    // SQLite falls back to read-only access when it may not write the file. An existing store
    // still passes Setup that way, because creating a table that is already there does nothing.
    if (sqlite3_db_readonly(first.database->connection.get(), "main") == 1) {
      Log::Warning(fmt::format("Store file \"{}\" is read-only; changes will not be kept.", name));
    }
    return std::unique_ptr<Store>(new Store(std::move(first.database)));
  }
  const std::string& reason = first.problem.reason;
  // A file that is merely locked, for example, may hold good progress and must not be moved. A
  // missing file, as when its directory could not be created, leaves nothing to move.
  if (!first.problem.damaged || !fs::exists(fs::symlink_status(file, ignored))) {
    Log::Warning(
        fmt::format("Store file \"{}\" could not be opened ({}); keeping progress in memory only.", name, reason));
    return OpenInMemory();
  }

  std::error_code moveError;
  // The failed connection was closed when Database::Open returned, so it no longer holds the file
  // being renamed.
  const std::optional<fs::path> moved = MoveAside(file, moveError);
  if (!moved) {
    Log::Warning(fmt::format(
        "Store file \"{}\" is unusable ({}) and could not be moved aside ({}); keeping progress in memory only.", name,
        reason, moveError.message()));
    return OpenInMemory();
  }
  // The path is free now, so the same call creates a new, empty database there.
  Database::Opened fresh = Database::Open(name);
  if (!fresh.database) {
    Log::Warning(fmt::format(
        "Store file \"{}\" was unusable ({}) and was moved to \"{}\", but no new store could be made there ({}); "
        "keeping progress in memory only.",
        name, reason, moved->string(), fresh.problem.reason));
    return OpenInMemory();
  }
  Log::Warning(fmt::format("Store file \"{}\" was unusable ({}); moved it to \"{}\" and started an empty store.", name,
                           reason, moved->string()));
  return std::unique_ptr<Store>(new Store(std::move(fresh.database)));
}

std::unique_ptr<Store> Store::OpenInMemory() {
  Database::Opened opened = Database::Open(":memory:");
  if (!opened.database) {
    Log::Error(fmt::format("Store could not be made in memory ({}); nothing will be kept.", opened.problem.reason));
  }
  // The database may be null here. Such a store still works as an object: reads give fallbacks and
  // writes are logged as not open.
  return std::unique_ptr<Store>(new Store(std::move(opened.database)));
}

namespace {

StoredValue ReadFrom(const auto& database, std::string_view key) {
  return database ? database->Read(key) : StoredValue{NoValue{}};
}

void ReportClosed(std::string_view action, std::string_view key) {
  Log::Error(fmt::format("Store could not {} \"{}\": the store is not open", action, key));
}

}  // namespace

// Takes only values stored as integers, so a key written with SetFloat gives the fallback even for
// 2.0. SQLite integers have 64 bits; one outside int, such as 2147483648 where int has 32 bits,
// gives the fallback and is not cut down.
int Store::GetInt(std::string_view key, int fallback) const {
  const StoredValue value = ReadFrom(database_, key);
  const auto* stored = std::get_if<sqlite3_int64>(&value);
  if (!stored || *stored < std::numeric_limits<int>::min() || *stored > std::numeric_limits<int>::max()) {
    return fallback;
  }
  return static_cast<int>(*stored);
}

float Store::GetFloat(std::string_view key, float fallback) const {
  const StoredValue value = ReadFrom(database_, key);
  // Only a real matches: 3 written with SetInt gives the fallback. SetFloat widens to double,
  // which holds every finite float exactly, so the cast back returns the number that was saved.
  const auto* stored = std::get_if<double>(&value);
  return stored ? static_cast<float>(*stored) : fallback;
}

std::string Store::GetString(std::string_view key, std::string fallback) const {
  // Not const, unlike in the other getters, so that the string can be moved out.
  StoredValue value = ReadFrom(database_, key);
  auto* stored = std::get_if<std::string>(&value);
  return stored ? std::move(*stored) : std::move(fallback);
}

void Store::SetInt(std::string_view key, int value) {
  if (!database_) return ReportClosed("save", key);
  database_->Write(key, [value](sqlite3_stmt* statement) { return sqlite3_bind_int64(statement, 2, value); });
}

void Store::SetFloat(std::string_view key, float value) {
  if (!database_) return ReportClosed("save", key);
  database_->Write(key, [value](sqlite3_stmt* statement) { return sqlite3_bind_double(statement, 2, value); });
}

void Store::SetString(std::string_view key, std::string_view value) {
  if (!database_) return ReportClosed("save", key);
  database_->Write(key, [value](sqlite3_stmt* statement) { return BindText(statement, 2, value); });
}

// A value of a kind the getters cannot return still counts as present, while a failed read counts
// as absent.
bool Store::HasKey(std::string_view key) const { return !std::holds_alternative<NoValue>(ReadFrom(database_, key)); }

void Store::DeleteKey(std::string_view key) {
  if (!database_) return ReportClosed("delete", key);
  database_->Delete(key);
}

namespace {
// Not owned: whoever installs a store must keep it alive until another one or null is installed.
Store* installedStore = nullptr;
}  // namespace

Store& CurrentStore() {
  if (installedStore) return *installedStore;
  // Made at the first call without an installed store and then kept, so its entries are still
  // there when UseStore(nullptr) returns to it. Nothing is copied between it and an installed
  // store.
  static const std::unique_ptr<Store> defaultStore = Store::OpenInMemory();
  return *defaultStore;
}

void UseStore(Store* store) { installedStore = store; }

}  // namespace Platform
