#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"
#include "pizza/pizza_places.h"
#include "pizza/slice_config.h"

class Slice;

// One pizza model: a base with 8 slice places. Holds which places are filled and keeps the slices in step;
// fills itself at random when baked, and jumps into the cook's hands or onto a slot.
class Pizza : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Pizza")

  // Which places are filled; shared, replaced only by the pizza itself.
  std::shared_ptr<SliceConfig> config = SliceConfig::Make();
  // The container whose 8 children, in order, carry the Slice of each place.
  Platform::Ref<Platform::SceneNode> slices;
  // The carrier may take the pizza only while this is set.
  bool pickable = false;
  // Index in the oven's rack.
  int order = 0;
  // The oven that baked it; empty for a station's own pizza.
  Platform::Ref<PizzaRack> oven;

  // Adopts newConf (the object itself) and shows it on the 8 slices.
  void SetSlices(std::shared_ptr<SliceConfig> newConf);
  // Redraws the current configuration.
  void SetSlices();
  // A new, empty configuration.
  void Reset();
  // Fills a run of 1 to 3 places at random: the first place by the weights dist (uniform when they add up to 0),
  // the run length 1 unless multi. Throws the weighted pick's errors, leaving the configuration unchanged.
  void Randomizza(std::span<const float> dist, bool multi);
  // Jumps into the hold point hand and frees the pizza's rack place.
  void PickUp(Platform::SceneNode& hand);
  // Flies onto slot; the slot merges or discards the pizza when it lands.
  void Put(PizzaPlace& slot);
  // A little hop in place in the hands: a put that did not happen, with the sound that says why.
  void Wiggle(std::string_view sound);
  // The Slice of each place, in place order, in the list itself (no heap: a put asks for them).
  struct SliceList {
    std::array<Slice*, SliceConfig::kPlaces> items{};
    std::size_t count = 0;
    Slice* const* begin() const { return items.data(); }
    Slice* const* end() const { return items.data() + count; }
    std::size_t size() const { return count; }
    Slice* operator[](std::size_t i) const { return items[i]; }
  };
  SliceList Slices() const;

  // Length of a random run for the draw v in 0..1: 1 below about 0.773, 2 up to about 0.922, 3 above.
  static int RunLength(float v);

 protected:
  void OnCreated() override;
};
