#pragma once
// The persistent key-value store: progress and settings that survive restarts, one typed value per key.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

class Store {
 public:
  // Opens the store file, creating it and its folders when missing. A damaged or unreadable file is moved aside
  // (with a warning) and replaced by an empty store; if no file can be used, the store lives in memory only.
  // Never returns null.
  static std::unique_ptr<Store> Open(const std::filesystem::path& file);
  // An empty store that lives in memory only. Never returns null.
  static std::unique_ptr<Store> OpenInMemory();

  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The integer under key; fallback when the key is missing or holds another type.
  int GetInt(std::string_view key, int fallback = 0) const;
  // The float under key; fallback when the key is missing or holds another type.
  float GetFloat(std::string_view key, float fallback = 0) const;
  // The string under key; fallback when the key is missing or holds another type.
  std::string GetString(std::string_view key, std::string fallback = "") const;

  // Each write replaces any value under key, whatever its type, and is on disk when the call returns.
  // A failed write is logged as an error; it never throws.
  void SetInt(std::string_view key, int value);
  // Stores a float under key (see SetInt).
  void SetFloat(std::string_view key, float value);
  // Stores a string under key (see SetInt).
  void SetString(std::string_view key, std::string_view value);

  // Whether key holds a value of any type.
  bool HasKey(std::string_view key) const;
  // Removes key and its value; a missing key is not an error.
  void DeleteKey(std::string_view key);

 private:
  struct Database;
  explicit Store(std::unique_ptr<Database> database);
  std::unique_ptr<Database> database_;
};

// The store game code reads and writes; an in-memory one is made on first use if none was installed.
Store& CurrentStore();
// Installs store as the current one (nullptr restores the default in-memory store). The caller keeps it alive.
void UseStore(Store* store);

}  // namespace Platform
