#include "engine/store/store.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/file_lock.h"
#include "engine/store/store_written.h"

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
constexpr const char* kReplace = "INSERT OR REPLACE INTO entries (key, value) VALUES (?1, ?2)";
constexpr const char* kDelete = "DELETE FROM entries WHERE key = ?1";

// Files the database keeps beside its own while a write is pending.
constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

struct NoValue {};  // the key is missing, or the read failed
// A value of a kind this store never writes (a blob or NULL), described for the warning that sets it aside.
struct OtherValue {
  std::string description;
};
using StoredValue = std::variant<NoValue, OtherValue, sqlite3_int64, double, std::string>;

// Why a file could not serve as the store; damaged means the file itself is at fault and may be replaced.
struct Problem {
  std::string reason;
  bool damaged = false;
};

Problem ProblemOf(sqlite3* connection, int code) {
  const int primary = code & 0xff;
  // A file that cannot be opened (permissions, a read-only place) is not at fault and is never replaced.
  return {connection ? sqlite3_errmsg(connection) : sqlite3_errstr(code),
          primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT};
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // An empty view may carry a null pointer, which would bind SQL NULL instead of "".
  return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

std::optional<Problem> Prepare(sqlite3* connection, const char* sql, Statement& statement) {
  sqlite3_stmt* raw = nullptr;
  const int code = sqlite3_prepare_v2(connection, sql, -1, &raw, nullptr);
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
  if (code != SQLITE_DONE) return ProblemOf(connection, code);
  return std::nullopt;
}

std::optional<Problem> Execute(sqlite3* connection, const char* sql) {
  const int code = sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) return ProblemOf(connection, code);
  return std::nullopt;
}

std::string TextColumn(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, sqlite3_column_bytes(statement, column)) : std::string();
}

std::optional<Problem> CheckIntegrity(sqlite3* connection) {
  std::vector<std::string> verdict;
  if (auto problem = ForEachRow(connection, "PRAGMA quick_check",
                                [&](sqlite3_stmt* row) { verdict.push_back(TextColumn(row, 0)); })) {
    return problem;
  }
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
  if (tables.empty()) return std::nullopt;
  if (tables != std::vector<std::string>{"entries"}) return Problem{"not a store: unexpected tables", true};

  std::vector<std::string> columns;
  if (auto problem = ForEachRow(
          connection, "SELECT name, type, pk FROM pragma_table_info('entries') ORDER BY cid", [&](sqlite3_stmt* row) {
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
    if (NameTaken(target)) continue;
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
      if (journalError) fs::remove(journal, journalError);
    }
    return target;
  }
  error = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

// A log whose own file is gone or empty belongs to no store: played into a new file it would bring back
// whatever was deleted. It is moved aside, not removed.
void SetAsideOrphanedLog(const fs::path& file) {
  std::error_code error;
  fs::path log = file;
  log += "-wal";
  if (!fs::exists(fs::symlink_status(log, error)) || fs::file_size(file, error) != 0 || error) return;
  fs::path aside = log;
  aside += fmt::format(".orphaned-{:%Y%m%dT%H%M%SZ}", fmt::gmtime(std::time(nullptr)));
  fs::rename(log, aside, error);
  fs::path shared = file;
  shared += "-shm";
  std::error_code ignored;
  fs::remove(shared, ignored);
  if (!error)
    Log::Warning(
        fmt::format("Store log \"{}\" had no store file beside it; moved it to \"{}\".", log.string(), aside.string()));
}

void ReportClosed(std::string_view action, std::string_view key) {
  Log::Error(fmt::format("Store could not {} \"{}\": the store is not open", action, key));
}

}  // namespace

struct Store::Holder {
  FileLock lock;
};

struct Store::Database {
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
    Opened opened = Connect(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!opened.database) return opened;
    if (auto problem = opened.database->Check()) return {nullptr, *problem};
    if (auto problem = opened.database->Setup()) return {nullptr, *problem};
    return opened;
  }

  // Opens name for reading only and checks it: as it stands with its log, or else, when the log cannot be used,
  // the file alone without looking for or making any file beside it (this process holds the file's lock).
  static Opened OpenToRead(const std::string& name) {
    std::string uri = "file:";
    for (const char c : name) {
      if (c == '%' || c == '?' || c == '#')
        uri += fmt::format("%{:02x}", static_cast<unsigned char>(c));
      else
        uri += c;
    }
    Opened opened;
    for (const char* mode : {"?mode=ro", "?mode=ro&immutable=1"}) {
      opened = Connect(uri + mode, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
      if (!opened.database) continue;
      if (auto problem = opened.database->Check())
        opened = {nullptr, *problem};
      else
        break;
    }
    return opened;
  }

  // An empty in-memory store, or one holding a copy of source.
  static Opened InMemory(sqlite3* source = nullptr) {
    Opened opened = Connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!opened.database) return opened;
    sqlite3* db = opened.database->connection.get();
    if (source) {
      sqlite3_backup* backup = sqlite3_backup_init(db, "main", source, "main");
      const int code = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(db);
      sqlite3_backup_finish(backup);
      if (code != SQLITE_DONE) return {nullptr, ProblemOf(db, code)};
    }
    if (auto problem = opened.database->Setup()) return {nullptr, *problem};
    return opened;
  }

  static Opened Connect(const std::string& name, int flags) {
    // No block of page-cache lines set up ahead for each open file (SQLite writes through the whole block as it
    // takes it): a progress file is a few pages. Only possible before SQLite's first use; later it is refused.
    [[maybe_unused]] static const int noBulkCache = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    auto database = std::make_unique<Database>();
    database->connection.reset(raw);
    if (code != SQLITE_OK) return {nullptr, ProblemOf(raw, code)};
    sqlite3_busy_timeout(raw, 1000);
    return {std::move(database), {}};
  }

  std::optional<Problem> Check() const {
    if (auto problem = CheckIntegrity(connection.get())) return problem;
    return CheckSchema(connection.get());
  }

  std::optional<Problem> Setup() {
    sqlite3* db = connection.get();
    // A write-ahead log with NORMAL syncing: a commit is in the log file (in the system's cache) when it returns,
    // which survives a killed process; only a crash of the whole system may lose the commits since the last
    // flush, never the file's soundness. That spares a start and each write the disk flushes: the log is flushed
    // and copied into the file when a moment must last (MakeDurable, at a level's end) and at a clean exit, not
    // when the connection closes (a store that closes after a failed flush must not flush then). Where no log can
    // be kept the rollback journal stays, flushed at every commit.
    std::string mode;
    ForEachRow(db, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* row) { mode = TextColumn(row, 0); });
    const bool logged = mode == "wal";
    if (logged) {
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      // A log left long by a run of writes without a flush is cut back at the next one.
      Execute(db, "PRAGMA journal_size_limit = 65536");
    }
    if (auto problem =
            Execute(db, logged || mode == "memory" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL"))
      return problem;
    if (auto problem = Execute(db, kCreateTable)) return problem;
    if (auto problem = Prepare(db, kSelect, select)) return problem;
    if (auto problem = Prepare(db, kReplace, replace)) return problem;
    return Prepare(db, kDelete, remove);
  }

  // Whether a write would reach the file: a change that is rolled back at once, so the file stays as it was.
  std::optional<Problem> CheckWritable() const {
    sqlite3* db = connection.get();
    if (sqlite3_db_readonly(db, "main") == 1) return Problem{"it may only be read"};
    if (auto problem = Execute(db, "BEGIN IMMEDIATE")) return problem;
    std::optional<Problem> problem = Execute(db, "CREATE TABLE write_check (x)");
    Execute(db, "ROLLBACK");
    return problem;
  }

  std::string Error() const { return sqlite3_errmsg(connection.get()); }

  StoredValue Read(std::string_view key) const {
    sqlite3_stmt* statement = select.get();
    const ResetAfterUse reset{statement};
    int code = BindText(statement, 1, key);
    if (code == SQLITE_OK) code = sqlite3_step(statement);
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
      case SQLITE_BLOB:
        return OtherValue{fmt::format("a blob of {} bytes", sqlite3_column_bytes(statement, 0))};
      default:
        return OtherValue{"NULL"};
    }
  }

  // Each statement runs in its own implicit transaction, so every write is committed on its own.
  std::optional<Problem> Write(std::string_view key, const std::function<int(sqlite3_stmt*)>& bindValue) {
    sqlite3_stmt* statement = replace.get();
    const ResetAfterUse reset{statement};
    int code = BindText(statement, 1, key);
    if (code == SQLITE_OK) code = bindValue(statement);
    if (code == SQLITE_OK) code = sqlite3_step(statement);
    if (code != SQLITE_DONE) return ProblemOf(connection.get(), code);
    StoreWritten();
    return std::nullopt;
  }

  std::optional<Problem> Delete(std::string_view key) {
    sqlite3_stmt* statement = remove.get();
    const ResetAfterUse reset{statement};
    int code = BindText(statement, 1, key);
    if (code == SQLITE_OK) code = sqlite3_step(statement);
    if (code != SQLITE_DONE) return ProblemOf(connection.get(), code);
    StoreWritten();
    return std::nullopt;
  }

  // Gives key the value it has in source, exactly as stored there, or removes it when source has none.
  std::optional<Problem> CopyFrom(const Database& source, std::string_view key) {
    sqlite3_stmt* read = source.select.get();
    const ResetAfterUse reset{read};
    int code = BindText(read, 1, key);
    if (code == SQLITE_OK) code = sqlite3_step(read);
    if (code == SQLITE_DONE) return Delete(key);
    if (code != SQLITE_ROW) return ProblemOf(source.connection.get(), code);
    sqlite3_value* value = sqlite3_column_value(read, 0);
    return Write(key, [value](sqlite3_stmt* statement) { return sqlite3_bind_value(statement, 2, value); });
  }

  // Copies the log into the file and empties it, flushing both to the disk first and last. Without a log (the
  // rollback journal) every commit was flushed already and this does nothing.
  std::optional<Problem> Checkpoint() {
    sqlite3* db = connection.get();
    const int code = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (code != SQLITE_OK) return ProblemOf(db, code);
    return std::nullopt;
  }

  // Renames key to aside in one transaction, keeping the value exactly as stored.
  std::optional<Problem> Rename(std::string_view key, std::string_view aside) {
    sqlite3* db = connection.get();
    Statement statement;
    if (auto problem = Prepare(db, "UPDATE entries SET key = ?2 WHERE key = ?1", statement)) return problem;
    int code = BindText(statement.get(), 1, key);
    if (code == SQLITE_OK) code = BindText(statement.get(), 2, aside);
    if (code == SQLITE_OK) code = sqlite3_step(statement.get());
    if (code != SQLITE_DONE) return ProblemOf(db, code);
    return std::nullopt;
  }

  // Leaves a cached statement ready for its next use however this one ended.
  struct ResetAfterUse {
    sqlite3_stmt* statement;
    ~ResetAfterUse() {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  };
};

Store::Store(std::unique_ptr<Database> database, std::string fileName)
    : holder_(std::make_unique<Holder>()), database_(std::move(database)), fileName_(std::move(fileName)) {}

Store::~Store() {
  // A clean exit leaves every value in the file itself, on the disk, and no log behind to replay.
  if (refusedFile_) {
    if (!WriteBackToFile())
      Log::Warning(
          fmt::format("Store file \"{}\" still cannot be written; this session's progress since it failed "
                      "is lost.",
                      fileName_));
  } else if (!fileName_.empty() && database_) {
    if (auto problem = database_->Checkpoint())
      Log::Warning(
          fmt::format("Store file \"{}\" could not be flushed to the disk at exit ({}).", fileName_, problem->reason));
  }
}

void Store::SetNotice(std::string line) {
  notice_ = std::move(line);
  ++noticeVersion_;
}

void Store::KeepInMemory(const std::string& reason) {
  // Reads still work where writes fail (a full disk, a file system turned read-only): the copy starts from
  // everything the file holds, so the session plays on from the same level.
  Database::Opened copy = Database::InMemory(database_->connection.get());
  if (!copy.database) {
    Log::Error(fmt::format("Store file \"{}\" could not be saved ({}), nor copied to memory ({}).", fileName_, reason,
                           copy.problem.reason));
    return;
  }
  refusedFile_ = std::move(database_);
  database_ = std::move(copy.database);
  Log::Warning(
      fmt::format("Store file \"{}\" could not be saved ({}); progress is kept in memory and saved to the file again "
                  "at the next level end.",
                  fileName_, reason));
  SetNotice(fmt::format("Not saving progress: {}. Trying again at the next level end.", reason));
}

bool Store::WriteBackToFile() {
  Database& file = *refusedFile_;
  sqlite3* db = file.connection.get();
  std::optional<Problem> problem = Execute(db, "BEGIN IMMEDIATE");
  for (auto key = unsaved_.begin(); !problem && key != unsaved_.end(); ++key) problem = file.CopyFrom(*database_, *key);
  if (!problem) problem = Execute(db, "COMMIT");
  if (problem) {
    if (!sqlite3_get_autocommit(db)) Execute(db, "ROLLBACK");
    return false;
  }
  // The file holds every value now; what is left is flushing it.
  unsaved_.clear();
  if (file.Checkpoint()) return false;
  database_ = std::move(refusedFile_);
  Log::Info(fmt::format("Store file \"{}\" can be written again; progress is saved to it.", fileName_));
  SetNotice("Progress is saved again.");
  return true;
}

bool Store::MakeDurable() {
  if (refusedFile_) return WriteBackToFile();
  if (fileName_.empty() || !database_) return false;
  if (auto problem = database_->Checkpoint()) {
    // The values are in the log; flushing it is retried at the next level end.
    KeepInMemory(problem->reason);
    return false;
  }
  return true;
}

void Store::Write(std::string_view key, bool remove, const std::function<int(sqlite3_stmt*)>& bindValue) {
  const char* action = remove ? "delete" : "save";
  if (!database_) return ReportClosed(action, key);
  auto write = [&] { return remove ? database_->Delete(key) : database_->Write(key, bindValue); };
  std::optional<Problem> problem = write();
  if (problem && !refusedFile_ && !fileName_.empty()) {
    KeepInMemory(problem->reason);
    if (refusedFile_) problem = write();
  }
  if (problem) {
    Log::Error(fmt::format("Store could not {} \"{}\": {}", action, key, problem->reason));
    return;
  }
  if (refusedFile_) unsaved_.emplace(key);
}

namespace {

void WarnInMemory(const std::string& name, const std::string& reason) {
  Log::Warning(
      fmt::format("Store file \"{}\" could not be opened ({}); keeping progress in memory only.", name, reason));
}

}  // namespace

std::unique_ptr<Store> Store::InMemoryAfterWarning(const std::string& name, const std::string& reason) {
  WarnInMemory(name, reason);
  auto store = OpenInMemory();
  store->SetNotice(fmt::format("Progress is kept for this session only: {}.", reason));
  return store;
}

std::unique_ptr<Store> Store::Open(const std::filesystem::path& file, bool makeFolders) {
  const std::string name = file.string();
  std::error_code ignored;
  if (fs::is_directory(file, ignored))
    throw StoreError(StoreError::Kind::IsAFolder, fmt::format("progress file \"{}\" is a folder", name));
  if (file.has_parent_path()) {
    const fs::path folder = file.parent_path();
    // A failure here shows up, with a better reason, when the file is opened.
    if (makeFolders) fs::create_directories(folder, ignored);
    if (!makeFolders && !fs::exists(folder, ignored)) {
      // The first folder of the path that is missing: the place the path went wrong.
      fs::path missing = folder;
      while (missing.has_parent_path() && missing.parent_path() != missing &&
             !fs::exists(missing.parent_path(), ignored))
        missing = missing.parent_path();
      return InMemoryAfterWarning(name, fmt::format("there is no folder \"{}\"", missing.string()));
    }
  }

  FileLock lock;
  std::string lockProblem;
  switch (lock.Acquire(file, lockProblem)) {
    case FileLock::Outcome::HeldElsewhere:
      throw StoreError(StoreError::Kind::InUse,
                       fmt::format("progress file \"{}\" is in use by another running game", name));
    case FileLock::Outcome::Unavailable: {
      return InMemoryAfterWarning(name, lockProblem);
    }
    case FileLock::Outcome::Locked:
      break;
  }
  SetAsideOrphanedLog(file);
  auto keep = [&lock](std::unique_ptr<Store> store) {
    store->holder_->lock = std::move(lock);
    return store;
  };
  // A sound file that this process may not change: play on a copy of it, leaving it as it is.
  auto copyToMemory = [&](sqlite3* source, const std::string& why) {
    Database::Opened copy = Database::InMemory(source);
    if (!copy.database) {
      return keep(InMemoryAfterWarning(name, why));
    }
    Log::Warning(fmt::format(
        "Store file \"{}\" cannot be written ({}); it is left as it is, and progress is kept in memory for this "
        "session.",
        name, why));
    auto store = keep(std::unique_ptr<Store>(new Store(std::move(copy.database))));
    store->SetNotice(fmt::format("Progress is kept for this session only: {}.", why));
    return store;
  };

  Database::Opened first = Database::Open(name);
  if (first.database) {
    if (auto problem = first.database->CheckWritable()) {
      return copyToMemory(first.database->connection.get(), problem->reason);
    }
    return keep(std::unique_ptr<Store>(new Store(std::move(first.database), name)));
  }
  const std::string& reason = first.problem.reason;
  if (!first.problem.damaged) {
    Database::Opened readable = Database::OpenToRead(name);
    if (readable.database) return copyToMemory(readable.database->connection.get(), reason);
    return keep(InMemoryAfterWarning(name, reason));
  }

  std::error_code moveError;
  const std::optional<fs::path> moved = MoveAside(file, moveError);
  if (!moved) {
    Log::Warning(fmt::format(
        "Store file \"{}\" is unusable ({}) and could not be moved aside ({}); keeping progress in memory only.", name,
        reason, moveError.message()));
    return keep(OpenInMemory());
  }
  // The lock went with the damaged file; the new file is locked before it is made a store.
  if (lock.Acquire(file, lockProblem) != FileLock::Outcome::Locked) {
    Log::Warning(fmt::format(
        "Store file \"{}\" was unusable ({}) and was moved to \"{}\", but no new store could be made there; "
        "keeping progress in memory only.",
        name, reason, moved->string()));
    return OpenInMemory();
  }
  Database::Opened fresh = Database::Open(name);
  if (!fresh.database) {
    Log::Warning(fmt::format(
        "Store file \"{}\" was unusable ({}) and was moved to \"{}\", but no new store could be made there ({}); "
        "keeping progress in memory only.",
        name, reason, moved->string(), fresh.problem.reason));
    return keep(OpenInMemory());
  }
  Log::Warning(fmt::format("Store file \"{}\" was unusable ({}); moved it to \"{}\" and started an empty store.", name,
                           reason, moved->string()));
  return keep(std::unique_ptr<Store>(new Store(std::move(fresh.database), name)));
}

std::unique_ptr<Store> Store::OpenInMemory() {
  Database::Opened opened = Database::InMemory();
  if (!opened.database) {
    Log::Error(fmt::format("Store could not be made in memory ({}); nothing will be kept.", opened.problem.reason));
  }
  return std::unique_ptr<Store>(new Store(std::move(opened.database)));
}

namespace {

StoredValue ReadFrom(const auto& database, std::string_view key) {
  return database ? database->Read(key) : StoredValue{NoValue{}};
}

}  // namespace

void Store::SetAside(std::string_view key, std::string_view reason) const {
  if (!database_ || std::holds_alternative<NoValue>(database_->Read(key))) return;
  const std::string stamp = fmt::format("{:%Y%m%dT%H%M%SZ}", fmt::gmtime(std::time(nullptr)));
  std::string aside;
  for (int attempt = 1;; ++attempt) {
    aside = fmt::format("{}.unreadable-{}{}", key, stamp, attempt > 1 ? fmt::format("-{}", attempt) : "");
    if (std::holds_alternative<NoValue>(database_->Read(aside))) break;
  }
  if (auto problem = database_->Rename(key, aside)) {
    Log::Warning(fmt::format("Store value under \"{}\" {}, and it could not be set aside ({}); using the default.", key,
                             reason, problem->reason));
    return;
  }
  if (refusedFile_) unsaved_.insert({std::string(key), aside});
  Log::Warning(
      fmt::format("Store value under \"{}\" {}; kept it under \"{}\" and used the default.", key, reason, aside));
}

namespace {

std::string Describe(const StoredValue& value) {
  struct {
    std::string operator()(const NoValue&) const { return "nothing"; }
    std::string operator()(const OtherValue& v) const { return v.description; }
    std::string operator()(sqlite3_int64 v) const { return fmt::format("the integer {}", v); }
    std::string operator()(double v) const { return fmt::format("the real {}", v); }
    std::string operator()(const std::string& v) const { return fmt::format("the text \"{}\"", v); }
  } describe;
  return std::visit(describe, value);
}

// The whole of text as a number of type T, or nothing.
template <class T>
std::optional<T> NumberIn(const std::string& text) {
  T number{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, number);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return number;
}

std::optional<int> AsInt(const StoredValue& value) {
  std::optional<double> real;
  if (const auto* i = std::get_if<sqlite3_int64>(&value)) {
    if (*i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max()) return static_cast<int>(*i);
    return std::nullopt;
  }
  if (const auto* d = std::get_if<double>(&value)) real = *d;
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (auto whole = NumberIn<long long>(*text)) {
      if (*whole >= std::numeric_limits<int>::min() && *whole <= std::numeric_limits<int>::max())
        return static_cast<int>(*whole);
      return std::nullopt;
    }
    real = NumberIn<double>(*text);
  }
  if (real && std::trunc(*real) == *real && *real >= std::numeric_limits<int>::min() &&
      *real <= std::numeric_limits<int>::max())
    return static_cast<int>(*real);
  return std::nullopt;
}

// The value as a float, or why it cannot be one.
std::variant<float, std::string> AsFloat(const StoredValue& value) {
  std::optional<double> real;
  if (const auto* i = std::get_if<sqlite3_int64>(&value)) {
    // Only integers a float holds exactly. 2^63 rounds up from the largest integer, so a float at or past it
    // is no integer of this type.
    const auto f = static_cast<float>(*i);
    if (f < 9223372036854775808.0f && static_cast<sqlite3_int64>(f) == *i) return f;
    return std::string("is an integer no float holds exactly");
  }
  if (const auto* d = std::get_if<double>(&value)) real = *d;
  if (const auto* text = std::get_if<std::string>(&value)) {
    real = NumberIn<double>(*text);
    if (!real) return std::string("is not a number");
  }
  if (!real) return std::string("is not a number");
  if (!std::isfinite(*real)) return std::string("is not a finite number");
  if (std::abs(*real) > std::numeric_limits<float>::max()) return std::string("is beyond any float");
  return static_cast<float>(*real);
}

}  // namespace

int Store::GetInt(std::string_view key, int fallback) const {
  const StoredValue value = ReadFrom(database_, key);
  if (std::holds_alternative<NoValue>(value)) return fallback;
  if (auto number = AsInt(value)) return *number;
  SetAside(key, fmt::format("is not a whole number the game can use ({})", Describe(value)));
  return fallback;
}

float Store::GetFloat(std::string_view key, float fallback) const {
  const StoredValue value = ReadFrom(database_, key);
  if (std::holds_alternative<NoValue>(value)) return fallback;
  const auto number = AsFloat(value);
  if (const float* f = std::get_if<float>(&number)) return *f;
  SetAside(key, fmt::format("{} ({})", std::get<std::string>(number), Describe(value)));
  return fallback;
}

std::string Store::GetString(std::string_view key, std::string fallback) const {
  StoredValue value = ReadFrom(database_, key);
  if (std::holds_alternative<NoValue>(value)) return fallback;
  if (auto* stored = std::get_if<std::string>(&value)) return std::move(*stored);
  if (const auto* i = std::get_if<sqlite3_int64>(&value)) return fmt::format("{}", *i);
  if (const auto* d = std::get_if<double>(&value)) return fmt::format("{}", *d);  // the shortest exact form
  SetAside(key, fmt::format("is not text ({})", Describe(value)));
  return fallback;
}

void Store::SetInt(std::string_view key, int value) {
  Write(key, false, [value](sqlite3_stmt* statement) { return sqlite3_bind_int64(statement, 2, value); });
}

void Store::SetFloat(std::string_view key, float value) {
  Write(key, false, [value](sqlite3_stmt* statement) { return sqlite3_bind_double(statement, 2, value); });
}

void Store::SetString(std::string_view key, std::string_view value) {
  Write(key, false, [value](sqlite3_stmt* statement) { return BindText(statement, 2, value); });
}

bool Store::HasKey(std::string_view key) const { return !std::holds_alternative<NoValue>(ReadFrom(database_, key)); }

void Store::DeleteKey(std::string_view key) { Write(key, true, {}); }

namespace {
Store* installedStore = nullptr;
}  // namespace

Store& CurrentStore() {
  if (installedStore) return *installedStore;
  static const std::unique_ptr<Store> defaultStore = Store::OpenInMemory();
  return *defaultStore;
}

void UseStore(Store* store) { installedStore = store; }

}  // namespace Platform
