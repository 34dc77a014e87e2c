// The folder watch on Linux's inotify: one watch per folder of the tree, read without blocking.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

#include "engine/core/folder_watch.h"

namespace Platform {
namespace {

// Everything an editor's save can do to a file or folder: write in place, write a new file and move it over
// the old one, delete and remake.
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

class InotifyFolderWatch : public FolderWatch {
 public:
  explicit InotifyFolderWatch(int fd) : fd_(fd) {}
  ~InotifyFolderWatch() override { close(fd_); }

  bool AddTree(const std::filesystem::path& folder, std::string* why) {
    if (!Add(folder, why)) return false;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
      if (it->is_directory(error) && !Add(it->path(), why)) return false;
    if (error && why) *why = folder.string() + ": " + error.message();
    return !error;
  }

  bool Changed() override {
    bool changed = false;
    alignas(inotify_event) char buffer[16384];
    while (true) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EAGAIN: nothing more for now
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        changed = true;
        const auto folder = folders_.find(event->wd);
        if (folder == folders_.end()) continue;
        if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0)
          AddTree(folder->second / event->name, nullptr);  // a folder made or moved in is watched too
        if (event->mask & IN_IGNORED) folders_.erase(folder);
      }
    }
    return changed;
  }

 private:
  bool Add(const std::filesystem::path& folder, std::string* why) {
    const int wd = inotify_add_watch(fd_, folder.c_str(), kEvents | IN_ONLYDIR);
    if (wd < 0) {
      if (why) *why = folder.string() + ": " + std::strerror(errno);
      return false;
    }
    folders_[wd] = folder;
    return true;
  }

  int fd_;
  std::map<int, std::filesystem::path> folders_;
};

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::Open(const std::filesystem::path& folder, std::string* why) {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    if (why) *why = std::string("cannot watch files: ") + std::strerror(errno);
    return nullptr;
  }
  auto watch = std::make_unique<InotifyFolderWatch>(fd);
  if (!watch->AddTree(folder, why)) return nullptr;
  return watch;
}

}  // namespace Platform
