/*
 * Picks the store's path, --store before the default, opens it or falls back to memory, and then
 * writes --level over the stored level, so that the option wins over saved progress.
 */
#include "app/progress_store.h"

#include "app/failure_report.h"
#include "engine/core/log.h"
#include "flow/loader.h"

ProgressStore OpenProgressStore(const Options& options) {
  const std::string path = options.store.empty() ? DefaultStorePath() : options.store;
  ProgressStore opened;
  if (path.empty()) {
    Platform::Log::Warning(
        "Neither HOME nor XDG_DATA_HOME names an absolute folder: progress is kept in memory for this session "
        "(give --store PATH to keep it).");
    opened.store = Platform::Store::OpenInMemory();
  } else {
    try {
      // The data folder is made when missing; a folder the player named must be there.
      opened.store = Platform::Store::Open(path, /*makeFolders=*/options.store.empty());
    } catch (const Platform::StoreError& e) {
      ReportFailure(e.what());
      opened.failureStatus = e.kind() == Platform::StoreError::Kind::IsAFolder ? 2 : 1;
      return opened;
    }
  }
  // A failed open has returned above with a null store, so it never gets this far.
  if (options.level) opened.store->SetInt(Loader::kDefaultLevelStoreKey, *options.level);
  return opened;
}
