#pragma once
// An exclusive advisory lock on a file for as long as the lock object lives, so that two running games never
// share one progress file.
#include <filesystem>
#include <string>

namespace Platform {

class FileLock {
 public:
  enum class Outcome {
    Locked,         // this process now holds the file
    HeldElsewhere,  // another open of the file holds it
    Unavailable,    // the file can be neither opened nor made (the reason says why)
  };

  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;

  // Opens (creating it when missing) and locks file without waiting; reason explains Unavailable.
  Outcome Acquire(const std::filesystem::path& file, std::string& reason);
  // Lets go of the lock and the file.
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace Platform
