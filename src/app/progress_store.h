#pragma once
// The progress store a run plays on: the file the options or the data folder name, or memory.
#include <memory>

#include "app/options.h"
#include "engine/store/store.h"

struct ProgressStore {
  std::unique_ptr<Platform::Store> store;  // null when the run must stop
  int failureStatus = 0;                   // the exit status then, its reason already reported
};

// Opens the store for this run and stores --level in it. A folder in the file's place stops the run with status 2,
// a file another game holds with status 1; every other problem is a warning and the store lives in memory.
ProgressStore OpenProgressStore(const Options& options);
