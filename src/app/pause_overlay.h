#pragma once
// "Paused — tap to resume" over a dimmed screen while the player's pause holds: widgets the renderer draws like
// the HUD's. Made when the pause begins, as the last root so that it covers the scene's own widgets. The
// end-of-level header and button would show through under the text, so they are hidden while it shows.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

namespace Platform {
class Engine;
}

class PauseOverlay {
 public:
  static constexpr const char* kText = "Paused \u2014 tap to resume";

  explicit PauseOverlay(Platform::Engine& engine) : engine_(engine) {}
  // Shows the overlay while paused and takes it away once not; call once a frame.
  void Follow(bool paused);
  // The overlay's root while it is shown, else nullptr.
  Platform::SceneNode* Shown() const { return shown_.get(); }

 private:
  // Hides the HUD's end-of-level texts that are showing, to show them again when the pause ends.
  void HideLevelOverlay();
  void RestoreLevelOverlay();

  Platform::Engine& engine_;
  Platform::Ref<Platform::SceneNode> shown_;
  std::vector<Platform::Ref<Platform::SceneNode>> hidden_;
};
