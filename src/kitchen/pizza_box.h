#pragma once
#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"
#include "engine/render/render.h"

// The box of one station: grows around the finished pizza and closes its lid (Pack), then flies off the counter
// and comes back to rest under the station (Send). While it is busy the station takes no pizzas.
class PizzaBox : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("PizzaBox")

  Platform::Ref<Platform::SceneNode> lid;
  Platform::Ref<Platform::ParticleEffect> money;
  // Subsequence durations, in seconds.
  float appear = 0.45f;
  float delay = 0.1f;
  float lidClose = 0.25f;
  float send = 0.5f;

  // True from the start of a pack until the box has been sent and is back at rest.
  bool packing() const { return _packing; }

  // Puts the box at rest under its station: small, lid open, not packing, no callback.
  void Initialize();
  // Grows the box and closes the lid, then runs the callback given to Then; ignored while packing.
  PizzaBox& Pack();
  // The callback run once the pack has finished.
  void Then(std::function<void()> t) { then = std::move(t); }
  // Flies the box 4 units along world +x with a jump, a spin and a shrink, then puts it back at rest.
  void Send();

 private:
  bool _packing = false;
  std::function<void()> then;
};
