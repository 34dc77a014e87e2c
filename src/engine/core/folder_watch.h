#pragma once
// Hears of changes to the files under a folder (written, made, removed, renamed), for the live reload of
// content. Asking never waits.
#include <filesystem>
#include <memory>
#include <string>

namespace Platform {

class FolderWatch {
 public:
  virtual ~FolderWatch() = default;
  // Whether anything under the folder changed since the last call.
  virtual bool Changed() = 0;

  // Watches the folder and every folder below it, those made later included; nullptr, with the reason in
  // *why, when the system refuses.
  static std::unique_ptr<FolderWatch> Open(const std::filesystem::path& folder, std::string* why);
};

}  // namespace Platform
