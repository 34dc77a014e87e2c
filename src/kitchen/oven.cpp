#include "kitchen/oven.h"

#include <algorithm>
#include <stdexcept>

#include "engine/animation/tween.h"
#include "engine/audio/audio.h"
#include "engine/core/scene_node.h"
#include "flow/difficulty.h"
#include "flow/level.h"
#include "flow/sounds.h"
#include "kitchen/counter.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"

namespace Tweens = Platform::Tweens;
using Platform::Vector3;

namespace {

// Each rack pizza holding a place makes it this much less likely as the next start place.
constexpr float kRackFactor = 0.8f;
// One rack place further out, and how long the slide there takes.
constexpr float kSlideDistance = 2;
constexpr float kSlideDuration = 0.2f;

// Slides a pizza one rack place outwards. A slide still under way is finished first, so that pizzas baked in
// quick succession keep their distance instead of sliding from a point halfway.
Platform::Tween SlideOut(Pizza& pizza, Vector3 forward) {
  Platform::SceneNode& node = pizza.Node();
  Tweens::KillAll(node, /*complete=*/true);
  return Tweens::MoveTo(node, node.Position() + kSlideDistance * forward, kSlideDuration)
      .SetEase(Platform::Ease::OutSine);
}

}  // namespace

void Oven::BeforeFirstFrame() {
  capacity = Difficulty::manager->ovenCapacity();
  products.assign(static_cast<size_t>(std::max(capacity, 0)), nullptr);
}

void Oven::Remove(int i) {
  if (i < 0 || i >= static_cast<int>(products.size())) return;
  products[static_cast<size_t>(i)].reset();
}

std::array<float, SliceConfig::kPlaces> Oven::Weights(std::span<const SliceConfig* const> rack,
                                                      std::span<const SliceConfig* const> stations, float matchProb) {
  std::array<float, SliceConfig::kPlaces> w;
  w.fill(1);
  auto scale = [&w](const SliceConfig& config, float factor) {
    for (size_t k = 0; k < SliceConfig::kPlaces; ++k)
      if (config[k]) w[k] *= factor;
  };
  for (const SliceConfig* config : rack) scale(*config, kRackFactor);
  for (const SliceConfig* config : stations) scale(*config, matchProb);
  return w;
}

void Oven::Cook() {
  if (!Enabled() || products.empty()) return;

  std::vector<const SliceConfig*> rack;
  for (const auto& pizza : products)
    if (pizza) rack.push_back(pizza->config.get());
  // A level without a counter simply has no stations to steer away from.
  std::vector<const SliceConfig*> stations;
  if (Counter::manager)
    for (const auto& slot : Counter::manager->slots)
      if (slot && slot->pizza) stations.push_back(slot->pizza->config.get());
  const auto weights = Weights(rack, stations, Difficulty::manager->matchProb());

  if (rack.size() == products.size()) {
    // A full rack: stop, or make room by throwing the oldest pizza away (the dumpster charges for it).
    if (!continuous || !dumpster) return;
    const int oldest = static_cast<int>(products.size()) - 1;
    products.back()->Put(*dumpster);
    Remove(oldest);
  }

  const Vector3 forward = Node().Forward();
  Platform::SceneNode& spawned = product.Spawn(Node().Position(), Platform::Quaternion(1, 0, 0, 0));
  Pizza& fresh = *spawned.Get<Pizza>();
  const bool multi = Level::current->number != 1;
  try {
    fresh.Randomizza(weights, multi);
  } catch (const std::out_of_range&) {
    // The weighted pick hit its rare rounding inconsistency (already logged): bake anyway, from a start place
    // drawn uniformly, so that the player still gets a pizza on this tick.
    fresh.Randomizza({}, multi);
  }
  Platform::Audio::Play(Sounds::Bake);
  fresh.oven = this;
  fresh.pickable = true;
  fresh.order = 0;
  const Platform::Ref<Pizza> freshRef = fresh;
  SlideOut(fresh, forward).OnComplete([freshRef] {
    if (freshRef) freshRef->pickable = true;
  });

  // Push the pizzas in front of the first free place one place outwards; the rest stay where they are.
  Pizza* carry = &fresh;
  for (size_t j = 0; j < products.size(); ++j) {
    Pizza* current = products[j].get();
    if (current) SlideOut(*current, forward);
    products[j] = carry;
    carry->order = static_cast<int>(j);
    if (!current) break;
    carry = current;
  }
}
