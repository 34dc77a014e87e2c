#pragma once
// The content folder read again while the game runs: once writes under it settle, the whole content is read and
// checked away from the frame loop, in a child process, so that a frame never waits for it and a bad file cannot
// touch the running game. What comes back is either content ready to use, with its sounds, or the loader's
// error line.
#include <sys/types.h>

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace Platform {
class Content;
class FolderWatch;
class SoundBank;
}  // namespace Platform

class ContentReload {
 public:
  // Quiet time after the last change before the folder is read: an editor's save is several writes.
  static constexpr double kSettleSeconds = 0.15;

  // sampleRate: the rate to render the new sounds at, or 0 when nothing plays them (they are still checked).
  ContentReload(std::filesystem::path folder, std::unique_ptr<Platform::FolderWatch> watch, int sampleRate);
  ~ContentReload();
  ContentReload(const ContentReload&) = delete;
  ContentReload& operator=(const ContentReload&) = delete;

  struct Ready {
    std::shared_ptr<const Platform::Content> content;
    std::shared_ptr<Platform::SoundBank> sounds;  // rendered when a sample rate was given
  };
  // Call once a frame with a steady clock's seconds. Returns the new content when a reload came out valid;
  // changes made while a reload runs are taken after it.
  std::optional<Ready> Poll(double now);
  // The error line of the last reload ("file: place: reason"), "" when it was valid or none failed.
  const std::string& Error() const { return error_; }
  // Whether a change is waiting to be read or a reload is under way.
  bool Busy() const { return stage_ != Stage::Idle; }

 private:
  enum class Stage { Idle, Settling, Checking, Rendering };
  void StartCheck();
  // Reads what the check has written so far; true once it is over, with its verdict in *verdict.
  bool CheckDone(std::string* verdict);
  void StopCheck();
  void Fail(const std::string& line);

  std::filesystem::path folder_;
  std::unique_ptr<Platform::FolderWatch> watch_;
  int sampleRate_;
  Stage stage_ = Stage::Idle;
  double lastChange_ = 0;
  bool changedDuringReload_ = false;
  pid_t checker_ = -1;
  int checkerOutput_ = -1;
  std::string checkerText_;
  std::shared_ptr<const Platform::Content> loaded_;
  std::future<std::shared_ptr<Platform::SoundBank>> rendering_;
  std::string error_;
};
