#pragma once
#include <array>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/ref.h"
#include "pizza/pizza_places.h"
#include "pizza/slice_config.h"

class Pizza;
class Slot;

// Bakes partial pizzas onto a short rack in front of it, weighting the first slice away from places the rack
// and the stations already hold.
class Oven : public PizzaRack {
 public:
  PLATFORM_COMPONENT_NAME("Oven")
  // Reads the difficulty before the first frame.
  int ExecutionOrder() const override { return -600; }

  // Rack places; the difficulty's oven capacity replaces it before the first frame.
  int capacity = 3;
  // The pizza template spawned for each bake.
  Platform::TemplateRef product;
  // A full rack: false stops baking, true discards the oldest pizza into the dumpster.
  bool continuous = false;
  Platform::Ref<Slot> dumpster;
  // The rack: index 0 is nearest the oven (the newest pizza); empty entries are free places.
  std::vector<Platform::Ref<Pizza>> products;

  // One bake (bound to the countdown timer in content).
  void Cook();
  // Frees rack place i; an index outside the rack is ignored.
  void Remove(int i) override;

  // Start-place weights of a bake: 1 per place, times 0.8 for each rack pizza and times matchProb for each
  // station pizza that fills it.
  static std::array<float, SliceConfig::kPlaces> Weights(std::span<const SliceConfig* const> rack,
                                                         std::span<const SliceConfig* const> stations, float matchProb);

 protected:
  void BeforeFirstFrame() override;
};
