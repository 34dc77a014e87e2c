// Writes the store fuzzer's seeds into a corpus folder: store files as the game leaves them, empty, after a
// few levels, and with values of the wrong type.
//
//   store_corpus CORPUS_DIR
#include <sqlite3.h>

#include <filesystem>
#include <iostream>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: store_corpus CORPUS_DIR\n";
    return 2;
  }
  const fs::path corpus = argv[1];
  fs::create_directories(corpus);
  Platform::ScopedLogCapture quiet;
  auto seed = [&](const char* name, auto fill, const char* sql = nullptr) {
    const fs::path file = corpus / name;
    fs::remove(file);
    {
      auto store = Platform::Store::Open(file);
      fill(*store);
    }
    // The seed is the main file alone: what the write-ahead log still holds goes into it first.
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
      // Values the store never writes itself.
      if (sql) sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
      sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(file.string() + suffix);
  };
  seed("empty.db", [](Platform::Store&) {});
  seed("after-levels.db", [](Platform::Store& s) {
    s.SetInt("checkpoint", -1);
    s.SetInt("Level.027!4#", 7);
    s.SetFloat("Money", 64);
    s.SetInt("Sound", 0);
  });
  seed("wrong-types.db", [](Platform::Store& s) {
    s.SetString("Level.027!4#", "seven");
    s.SetFloat("checkpoint", 0.5f);
    s.SetString("Money.9.5.1", "lots");
  });
  seed("many-keys.db", [](Platform::Store& s) {
    for (int i = 0; i < 200; ++i) s.SetInt("key " + std::to_string(i), i);
    s.DeleteKey("key 7");
  });
  seed(
      "huge-numbers.db", [](Platform::Store& s) { s.SetInt("Level.027!4#", 2); },
      "INSERT OR REPLACE INTO entries VALUES ('Money.9.5.1', 9223372036854775807), ('checkpoint', -9.9e307), "
      "('Money', '1e39')");
  std::cout << "5 seeds\n";
  return 0;
}
