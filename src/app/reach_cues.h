#pragma once
// Shows the cook's reach: a glow under the rack pizza he would take if he walked on, a glow round the station a
// put would try while he carries, and a fading ring in front of him when a put found nothing to put on. They are
// nodes of their own that only show: they read the kitchen and change nothing in it.
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

namespace Platform {
class Engine;
class MeshRenderer;
}  // namespace Platform

class Carrier;
class Pizza;
class Slot;

// How far beyond the pick-up reach a pizza is already shown as the one he would take.
inline constexpr float kReachCueMargin = 0.4f;

// The horizontal distance from the centre of the pizza's trigger at which the cook's collider meets it; 0 when
// either shape is missing.
float PickUpReach(const Carrier& carrier, const Pizza& pizza);
// How far the cook stands (horizontally) from the centre of the pizza's trigger.
float DistanceToTrigger(const Carrier& carrier, const Pizza& pizza);
// The pickable pizza the cook would take next: the nearest (by DistanceToTrigger) within its reach plus margin;
// none while he carries one.
Pizza* PizzaToTake(const Carrier& carrier, float margin = kReachCueMargin);
// The slot a put would try now, by the put's own test; none while empty-handed.
Slot* SlotToTry(const Carrier& carrier);

class ReachCues {
 public:
  explicit ReachCues(Platform::Engine& engine) : engine_(engine) {}
  // Places the cues for this frame (hidden while paused or when the level is not being played).
  void Follow(float frameSeconds, bool shown);

 private:
  Platform::SceneNode& Cue(Platform::Ref<Platform::SceneNode>& node, const char* name, const char* material,
                           float radius, float height);
  void PlacePizzaCue(Pizza* pizza, float seconds);
  void PlaceSlotCue(Slot* slot);
  void PlaceMissCue(const Carrier* carrier, float frameSeconds);

  Platform::Engine& engine_;
  Platform::Ref<Platform::SceneNode> pizzaCue_;
  Platform::Ref<Platform::SceneNode> slotCue_;
  Platform::Ref<Platform::SceneNode> missCue_;
  Platform::Ref<Carrier> carrier_;
  int missesSeen_ = 0;
  float missShown_ = 0;
  float clock_ = 0;
};
