#pragma once
#include <memory>

#include "engine/animation/tween.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/render.h"

// One of the 8 slice places of a pizza model: shows either the slice or the empty-place marker, and can flash
// the slice with the shared highlight material when it collides with another pizza's slice.
class Slice : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Slice")

  // The shader property of the highlight material that the flash fades.
  static constexpr const char* kIndicatorAlpha = "_IndicatorAlpha";

  Platform::Ref<Platform::MeshRenderer> slice;
  Platform::Ref<Platform::MeshRenderer> slot;
  std::shared_ptr<Platform::Material> normal;
  // Shared by every slice that flashes with it, so slices flashing together fade together.
  std::shared_ptr<Platform::Material> overlap;
  // Fade time of the flash, in seconds.
  float overlapDecay = 0.5f;

  // Whether the slice (rather than the marker) is shown.
  bool isActive() const { return _isActive; }

  // Shows the slice when a, the marker otherwise: always exactly one of the two.
  void SetActive(bool a);
  // Flips isActive and shows accordingly.
  void Toggle();
  // Shows or hides the marker alone.
  void ShowSlot(bool a);
  // Shows or hides the slice alone.
  void ShowSlice(bool a);
  // Starts the collision flash (o) or cancels a running one (not o); a new flash restarts from full strength.
  void Overlap(bool o);

 private:
  void UseNormal();

  bool _isActive = false;
  Platform::Tween overlay;
};
