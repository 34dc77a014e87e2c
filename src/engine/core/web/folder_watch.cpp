// A page's content is packed into it: there is no folder to watch.
#include "engine/core/folder_watch.h"

namespace Platform {

std::unique_ptr<FolderWatch> FolderWatch::Open(const std::filesystem::path&, std::string* why) {
  if (why) *why = "a page's content cannot change while it runs";
  return nullptr;
}

}  // namespace Platform
