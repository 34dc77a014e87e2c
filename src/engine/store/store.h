#pragma once
// The persistent key-value store: progress and settings that survive restarts, one typed value per key.
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace Platform {

// A store file that must not be used at all: the game says why and stops rather than play on it.
class StoreError : public std::runtime_error {
 public:
  enum class Kind {
    IsAFolder,  // the path names a folder
    InUse,      // another running game holds the file
  };
  StoreError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class Store {
 public:
  // Opens the store file, creating it when missing, and holds it for as long as the store lives. With
  // makeFolders the folders above it are made too; without, a missing folder (a mistyped path) is named in one
  // warning and the store lives in memory.
  // A damaged file (not a store, or failing its integrity check) is moved aside with a warning and replaced by
  // an empty store. A sound file that cannot be read or written, for want of permission or a read-only place,
  // is left untouched: with one warning, the store lives in memory (starting from the file's values when they
  // can be read). Throws StoreError for a folder and for a file another game holds; never returns null.
  static std::unique_ptr<Store> Open(const std::filesystem::path& file, bool makeFolders = false);
  // An empty store that lives in memory only. Never returns null.
  static std::unique_ptr<Store> OpenInMemory();

  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Reads give the value under key as the type asked for when it holds that type or one that converts without
  // loss (an integer stored as 7.0 or "7", a float stored as 2 or "2.5", a number read as text); fallback when
  // the key is missing.
  // A value that cannot be read so is set aside (see SetAside) with a warning, and the read gives fallback.
  // The integer under key.
  int GetInt(std::string_view key, int fallback = 0) const;
  // The float under key (finite values only).
  float GetFloat(std::string_view key, float fallback = 0) const;
  // The string under key.
  std::string GetString(std::string_view key, std::string fallback = "") const;
  // Moves the value under key, untouched, to a new key "<key>.unreadable-<UTC time>" and logs a warning with
  // the reason; later reads of key find nothing until it is written again. Nothing happens when key is missing.
  void SetAside(std::string_view key, std::string_view reason) const;

  // Each write replaces any value under key, whatever its type, and has reached the file when the call returns:
  // a killed process loses none of it. It never throws. When the file refuses a write (a full disk, a file
  // system turned read-only), the store warns once and from then on keeps its values in memory, starting from
  // what the file held, until MakeDurable manages to write them to the file again.
  void SetInt(std::string_view key, int value);
  // Stores a float under key (see SetInt).
  void SetFloat(std::string_view key, float value);
  // Stores a string under key (see SetInt).
  void SetString(std::string_view key, std::string_view value);

  // Whether key holds a value of any type.
  bool HasKey(std::string_view key) const;
  // Removes key and its value; a missing key is not an error.
  void DeleteKey(std::string_view key);

  // Forces every write so far to the disk and into the main file (the log is emptied), for a moment that must
  // survive a power cut, such as a level's end. After writes failed, first tries to write the values kept in
  // memory to the file again, and says so when that works. True when the file holds every value on the disk;
  // false for a store that lives in memory.
  bool MakeDurable();

  // One short line for the player about saving, or empty: why progress is not being saved, or that it is saved
  // again. NoticeVersion changes whenever the line does.
  const std::string& Notice() const { return notice_; }
  int NoticeVersion() const { return noticeVersion_; }

 private:
  struct Database;
  struct Holder;
  explicit Store(std::unique_ptr<Database> database, std::string fileName = {});
  void Write(std::string_view key, bool remove, const std::function<int(sqlite3_stmt*)>& bindValue);
  // Moves the values to memory after the file refused a write, with one warning.
  void KeepInMemory(const std::string& reason);
  // Writes what changed in memory to the file; true when the file took all of it.
  bool WriteBackToFile();
  void SetNotice(std::string line);

  std::unique_ptr<Holder> holder_;  // the file's lock; released after the database is closed
  std::unique_ptr<Database> database_;  // where reads and writes go: the file, or memory
  std::string fileName_;                 // the file's name; empty for a store that never had one
  std::unique_ptr<Database> refusedFile_;  // the file while its values are kept in memory
  mutable std::set<std::string, std::less<>> unsaved_;  // keys changed in memory since the file refused a write
  std::string notice_;
  int noticeVersion_ = 0;
};

// The store game code reads and writes; an in-memory one is made on first use if none was installed.
Store& CurrentStore();
// Installs store as the current one (nullptr restores the default in-memory store). The caller keeps it alive.
void UseStore(Store* store);

}  // namespace Platform
