#pragma once
// --watch: the running game follows the content folder. A valid save rebuilds the world from the new content at
// the same level, drawing what the level drew when it began, with the stored progress untouched, the new
// sounds, materials, animations and cameras; a broken one leaves the game running on what it had and shows the
// error in a banner until the next valid save.
#include <filesystem>
#include <memory>
#include <string>

#include "app/content_reload.h"
#include "app/reload_banner.h"
#include "engine/core/random.h"

namespace Platform {
class Content;
class Engine;
class FolderWatch;
}  // namespace Platform

class GameAudio;

class LiveReload {
 public:
  // content: what the engine runs now, read from folder. scene: the --scene the session started (empty: the
  // build's list). audio may be null. Make it before the game starts: it keeps the random state each scene load
  // begins with.
  LiveReload(Platform::Engine& engine, std::shared_ptr<const Platform::Content> content, std::filesystem::path folder,
             std::unique_ptr<Platform::FolderWatch> watch, std::string scene, GameAudio* audio);
  ~LiveReload();
  LiveReload(const LiveReload&) = delete;
  LiveReload& operator=(const LiveReload&) = delete;

  // Between two frames: takes in a finished reload (rebuilding the world) and shows or hides the banner. now is a
  // steady clock's seconds.
  void BetweenFrames(double now);

  // How many times the world was rebuilt from new content.
  int Rebuilds() const { return rebuilds_; }
  const ContentReload& reload() const { return reload_; }
  const ReloadBanner& banner() const { return banner_; }

  // Whether --watch is on by default for this content folder: when it is a source checkout's content/ (beside the
  // build's CMakeLists.txt and src/), where a level designer edits it.
  static bool IsSourceContent(const std::filesystem::path& folder);

 private:
  void Rebuild(std::shared_ptr<const Platform::Content> content);

  Platform::Engine& engine_;
  std::shared_ptr<const Platform::Content> current_;
  std::shared_ptr<const Platform::Content> previous_;  // kept until the nodes made from it are freed
  ContentReload reload_;
  ReloadBanner banner_;
  std::string scene_;
  GameAudio* audio_;
  Platform::RandomStream levelStart_;  // the game's random state as the current scene began to be built
  bool restoreAtLoad_ = false;
  int rebuilds_ = 0;
  std::string rebuildError_;  // a valid-looking save whose scene failed as it was built
};
