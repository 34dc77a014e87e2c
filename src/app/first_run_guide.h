#pragma once
// First-run guidance for a player who has never delivered a pizza: on level 1, an animated finger shows the
// drag that walks the cook to the rack, and while he carries a pizza, the drag to the station, with one line
// of text. It fades at the first put a station accepts, and once a delivery was made it never shows again (the
// store keeps that under a key of its own). It reads the game and changes nothing in it; the session makes
// it only for a player's own window, never under the autoplayer or in a replay.
#include <string_view>

#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

namespace Platform {
class Engine;
class UiImage;
class UiText;
}  // namespace Platform

class Carrier;

namespace FirstRunGuide {

// The store key that says a delivery was made: 1 once one was, missing or 0 before.
inline constexpr std::string_view kDeliveredKey = "Guide.Delivered";

enum class Step { Hidden, ToRack, ToStation };

// What the guide goes by in one frame.
struct Facts {
  int level = 0;               // the number of the level being played
  bool playing = false;        // its game state is Playing
  bool deliveredEver = false;  // the store says a delivery was made
  bool putAccepted = false;    // a station accepted a put of this player in this run
  bool carrying = false;       // the cook holds a pizza
};

// Which hint the facts ask for.
Step StepFor(const Facts& facts);

// The drag on screen (pixels, y up) that walks the cook from `from` to `to`, world positions: the kitchen camera
// looks along +z, so a drag moves the cook the same way on screen. length is the drag's length in pixels; (0, 0)
// when the two points meet.
Platform::Vector2 DragTowards(Platform::Vector3 from, Platform::Vector3 to, float length);

}  // namespace FirstRunGuide

class FirstRunGuideHud {
 public:
  explicit FirstRunGuideHud(Platform::Engine& engine) : engine_(engine) {}
  // Follows the game for this frame: shows the step the facts ask for, fading in and out.
  void Follow(float frameSeconds, bool shown);
  FirstRunGuide::Step Showing() const { return step_; }
  // How far the guide is shown, 0..1.
  float Opacity() const { return opacity_; }

 private:
  void Build();
  FirstRunGuide::Facts Gather(const Carrier* cook);
  void Draw(const Carrier& cook, float frameSeconds);

  Platform::Engine& engine_;
  Platform::Ref<Platform::SceneNode> root_;
  Platform::Ref<Platform::UiImage> ring_;
  Platform::Ref<Platform::UiImage> finger_;
  Platform::Ref<Platform::UiText> text_;
  Platform::Ref<Carrier> cook_;
  bool wasCarrying_ = false;
  bool putAccepted_ = false;
  FirstRunGuide::Step step_ = FirstRunGuide::Step::Hidden;
  FirstRunGuide::Step drawn_ = FirstRunGuide::Step::Hidden;
  float opacity_ = 0;
  float clock_ = 0;
};
