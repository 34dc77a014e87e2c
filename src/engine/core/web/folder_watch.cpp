// A page's content is preloaded with it and never changes while the page runs: there is nothing to watch.
#include "engine/core/folder_watch.h"

namespace Platform {

std::unique_ptr<FolderWatch> FolderWatch::Open(const std::filesystem::path&, std::string* why) {
  if (why) *why = "a web page's content is preloaded with it and does not change";
  return nullptr;
}

}  // namespace Platform
