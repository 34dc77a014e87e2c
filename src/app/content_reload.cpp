#include "app/content_reload.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "engine/audio/sound_bank.h"
#include "engine/core/content.h"
#include "engine/core/folder_watch.h"
#include "engine/core/log.h"
#include "flow/sounds.h"

namespace {

class DiscardLog : public Platform::LogSink {
 public:
  void Write(Platform::LogLevel, std::string_view) override {}
};

// Everything the game checks of content at start-up: "" when it is good, else the line that says why not.
std::string CheckFolder(const std::filesystem::path& folder) {
  try {
    const auto content = Platform::Content::LoadFolder(folder);
    Platform::SoundBank::Read(*content)->Require(Sounds::All);
    return "";
  } catch (const std::exception& e) {
    const std::string why = e.what();
    return why.empty() ? "the content cannot be read" : why;
  }
}

std::shared_ptr<Platform::SoundBank> ReadSounds(const Platform::Content& content, int sampleRate) {
  auto bank = Platform::SoundBank::Read(content);
  bank->Require(Sounds::All);
  if (sampleRate > 0) bank->Render(sampleRate, /*waitForLoops=*/false);
  return bank;
}

}  // namespace

ContentReload::ContentReload(std::filesystem::path folder, std::unique_ptr<Platform::FolderWatch> watch, int sampleRate)
    : folder_(std::move(folder)), watch_(std::move(watch)), sampleRate_(sampleRate) {}

ContentReload::~ContentReload() {
  StopCheck();
  if (rendering_.valid()) rendering_.wait();
}

std::optional<ContentReload::Ready> ContentReload::Poll(double now) {
  if (watch_->Changed()) {
    lastChange_ = now;
    if (stage_ == Stage::Idle) stage_ = Stage::Settling;
    if (stage_ == Stage::Checking || stage_ == Stage::Rendering) changedDuringReload_ = true;
  }
  switch (stage_) {
    case Stage::Idle:
      return std::nullopt;
    case Stage::Settling:
      if (now - lastChange_ >= kSettleSeconds) StartCheck();
      return std::nullopt;
    case Stage::Checking: {
      std::string verdict;
      if (!CheckDone(&verdict)) return std::nullopt;
      if (changedDuringReload_) {
        // What was checked may be half of a save: read again once the new writes settle.
        changedDuringReload_ = false;
        stage_ = Stage::Settling;
        return std::nullopt;
      }
      if (!verdict.empty()) {
        Fail(verdict);
        return std::nullopt;
      }
      // The check passed: the game's own copy is read here (a few milliseconds) and its sounds rendered on
      // another thread, from content nothing else uses yet.
      try {
        loaded_ = Platform::Content::LoadFolder(folder_);
      } catch (const std::exception& e) {
        Fail(e.what());
        return std::nullopt;
      }
      rendering_ = std::async(std::launch::async, ReadSounds, std::cref(*loaded_), sampleRate_);
      stage_ = Stage::Rendering;
      return std::nullopt;
    }
    case Stage::Rendering: {
      if (rendering_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
      Ready ready{std::move(loaded_), nullptr};
      loaded_.reset();
      try {
        ready.sounds = rendering_.get();
      } catch (const std::exception& e) {
        Fail(e.what());
        return std::nullopt;
      }
      if (changedDuringReload_) {
        changedDuringReload_ = false;
        stage_ = Stage::Settling;
        return std::nullopt;
      }
      stage_ = Stage::Idle;
      error_.clear();
      return ready;
    }
  }
  return std::nullopt;
}

void ContentReload::StartCheck() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    Fail("cannot check the content: no pipe for the checker");
    return;
  }
  std::fflush(nullptr);  // nothing buffered may be written twice by the child
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    Fail("cannot check the content: no process for the checker");
    return;
  }
  if (pid == 0) {
    // The child: a copy of the game that only reads the folder, says what it found and leaves without any
    // of the game's exit work.
    close(fds[0]);
    DiscardLog quiet;
    Platform::Log::SetSink(&quiet);
    const std::string verdict = CheckFolder(folder_);
    size_t written = 0;
    while (written < verdict.size()) {
      const ssize_t n = write(fds[1], verdict.data() + written, verdict.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  checker_ = pid;
  checkerOutput_ = fds[0];
  checkerText_.clear();
  changedDuringReload_ = false;
  stage_ = Stage::Checking;
}

bool ContentReload::CheckDone(std::string* verdict) {
  char buffer[4096];
  while (true) {
    const ssize_t n = read(checkerOutput_, buffer, sizeof buffer);
    if (n > 0) {
      checkerText_.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;  // EAGAIN: still checking
    break;                    // the end: the checker is leaving
  }
  int status = 0;
  while (waitpid(checker_, &status, 0) < 0 && errno == EINTR) {
  }
  close(checkerOutput_);
  checker_ = checkerOutput_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    *verdict = checkerText_;
  else
    *verdict = folder_.string() + ": the content check stopped before it was done";
  return true;
}

void ContentReload::StopCheck() {
  if (checker_ < 0) return;
  kill(checker_, SIGKILL);
  int status = 0;
  while (waitpid(checker_, &status, 0) < 0 && errno == EINTR) {
  }
  close(checkerOutput_);
  checker_ = checkerOutput_ = -1;
}

void ContentReload::Fail(const std::string& line) {
  stage_ = changedDuringReload_ ? Stage::Settling : Stage::Idle;
  changedDuringReload_ = false;
  loaded_.reset();
  // Said once: saving the same mistake again does not repeat it.
  if (line != error_) Platform::Log::Error(line);
  error_ = line;
}
