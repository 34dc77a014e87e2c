#pragma once
// The store's line for the player about saving (progress not being saved, or saved again): on stderr each time
// it changes, and in a small line at the foot of the window while it holds. A line that all is well again goes
// after a few seconds.
#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

namespace Platform {
class Engine;
class Store;
}  // namespace Platform

class StoreNotice {
 public:
  // How long "saved again" stays on screen, in frames.
  static constexpr int kGoodNewsFrames = 240;

  // engine: where the line is drawn; nullptr for a run without a window (stderr only).
  explicit StoreNotice(Platform::Engine* engine) : engine_(engine) {}
  ~StoreNotice();
  StoreNotice(const StoreNotice&) = delete;
  StoreNotice& operator=(const StoreNotice&) = delete;

  // Takes up the store's notice when it changed; call once a frame.
  void Follow(const Platform::Store& store);
  // The line on screen, or empty.
  const std::string& Shown() const { return shownLine_; }

 private:
  void Show(const std::string& line);

  Platform::Engine* engine_;
  int version_ = 0;
  int framesLeft_ = -1;  // frames until the line goes; -1 while it stays
  Platform::Ref<Platform::SceneNode> shown_;
  std::string shownLine_;
};
