#pragma once
// The live reload's error over the top of the screen, "file: place: reason" on a red strip, while the content
// on disk is broken and the game plays on with what it had loaded. Its nodes belong to no scene, so a rebuild of
// the scene leaves them alone.
#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

namespace Platform {
class Engine;
class UiText;
}  // namespace Platform

class ReloadBanner {
 public:
  explicit ReloadBanner(Platform::Engine& engine) : engine_(engine) {}
  ~ReloadBanner();
  ReloadBanner(const ReloadBanner&) = delete;
  ReloadBanner& operator=(const ReloadBanner&) = delete;

  // Shows the line (an empty one takes the banner away); call once a frame.
  void Show(const std::string& line);
  // The text shown, wrapped into lines; empty when hidden.
  std::string Text() const;

  // The line broken at spaces and slashes into lines of at most `width` characters (longer words are cut), at
  // most `lines` of them (the last one ends in "..." when there was more).
  static std::string Wrap(const std::string& line, size_t width, size_t lines);

 private:
  Platform::Engine& engine_;
  std::string line_;
  Platform::Ref<Platform::SceneNode> root_;
  Platform::Ref<Platform::UiText> label_;
};
