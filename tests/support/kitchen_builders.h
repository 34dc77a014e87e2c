#pragma once
// Pizzas, stations, labels and a register built in code the way their templates lay them out, for tests that
// run frames without level content.
#include <memory>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "kitchen/pizza_box.h"
#include "kitchen/raise_then_dissolve.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"
#include "pizza/slice.h"
#include "pizza/slice_config.h"

namespace KitchenBuilders {

// Adds a component whose fields init sets before its creation hook runs. A disabled component is created but
// never gets its first frame, which keeps a register or a customer out of the level start-up.
template <class T, class Init>
T& AddWired(Platform::SceneNode& node, Init init, bool enabled = true) {
  auto component = std::make_unique<T>();
  component->SetEnabled(enabled);
  init(*component);
  return *static_cast<T*>(node.AddComponent(std::move(component)));
}

// A pizza model: the Pizza on its node and 8 places under its "Slices" child, each a Slice with a slice and a
// marker renderer. Bit i of bits fills place i.
inline Pizza& MakePizza(Platform::Engine& engine, unsigned bits = 0, Platform::SceneNode* parent = nullptr) {
  auto normal = std::make_shared<Platform::Material>("Crust");
  auto overlap = std::make_shared<Platform::Material>("Overlap");
  Platform::SceneNode& node = engine.CreateNode("Pizza", parent);
  Platform::SceneNode& slices = engine.CreateNode("Slices", &node);
  for (std::size_t i = 0; i < SliceConfig::kPlaces; ++i) {
    Platform::SceneNode& place = engine.CreateNode("Slice " + std::to_string(i), &slices);
    auto* slice = place.AddComponent<Slice>();
    slice->slice = engine.CreateNode("slice", &place).AddComponent<Platform::MeshRenderer>();
    slice->slot = engine.CreateNode("slot", &place).AddComponent<Platform::MeshRenderer>();
    slice->normal = normal;
    slice->overlap = overlap;
    slice->slice->SetSharedMaterial(normal);
  }
  Pizza& pizza = AddWired<Pizza>(node, [&slices](Pizza& p) { p.slices = &slices; });
  if (bits) pizza.SetSlices(std::make_shared<SliceConfig>(bits));
  return pizza;
}

// The filled places of a configuration as bits, place i as bit i.
inline unsigned Bits(const SliceConfig& config) {
  unsigned bits = 0;
  for (std::size_t i = 0; i < SliceConfig::kPlaces; ++i)
    if (config[i]) bits |= 1u << i;
  return bits;
}

// The places whose slice (not marker) the pizza shows, as bits.
inline unsigned ShownBits(const Pizza& pizza) {
  unsigned bits = 0;
  const auto slices = pizza.Slices();
  for (std::size_t i = 0; i < slices.size(); ++i)
    if (slices[i]->isActive() && slices[i]->slice->Node().ActiveFlag()) bits |= 1u << i;
  return bits;
}

// The places whose slice flashes the collision highlight, as bits.
inline unsigned FlashingBits(const Pizza& pizza) {
  unsigned bits = 0;
  const auto slices = pizza.Slices();
  for (std::size_t i = 0; i < slices.size(); ++i)
    if (slices[i]->slice->SharedMaterial() == slices[i]->overlap) bits |= 1u << i;
  return bits;
}

// A floating money label on its own node under parent.
inline RaiseThenDissolve& MakeLabel(Platform::Engine& engine, Platform::SceneNode& parent) {
  Platform::SceneNode& node = engine.CreateNode("value", &parent);
  auto* text = engine.CreateNode("label", &node).AddComponent<Platform::TextLabel3D>();
  return AddWired<RaiseThenDissolve>(node, [text](RaiseThenDissolve& r) { r.label = text; });
}

// A station at a world position: its own pizza, a box with lid and particles, and a label. It registers with
// the counter at its first frame.
inline Slot& MakeStation(Platform::Engine& engine, Platform::Vector3 position, unsigned bits = 0) {
  Platform::SceneNode& node = engine.CreateNode("Station");
  node.SetPosition(position);
  Slot& slot = *node.AddComponent<Slot>();
  slot.pizza = &MakePizza(engine, bits, &node);
  Platform::SceneNode& boxNode = engine.CreateNode("Box", &node);
  auto* box = boxNode.AddComponent<PizzaBox>();
  box->lid = engine.CreateNode("Lid", &boxNode);
  box->money = boxNode.AddComponent<Platform::ParticleEffect>();
  slot.box = box;
  slot.value = &MakeLabel(engine, node);
  return slot;
}

// The level's register, without its level start (no difficulty, store or HUD needed): it starts with 0 money
// and a target of 10 deliveries. Keep the balance above -20, where it would end the level.
inline Register& MakeRegister(Platform::Engine& engine) {
  Platform::SceneNode& node = engine.CreateNode("Register");
  auto* label = engine.CreateNode("Money", &node).AddComponent<Platform::TextLabel3D>();
  Register& reg = AddWired<Register>(
      node, [label](Register& r) { r.moneyLabel = label; }, /*enabled=*/false);
  Register::main = &reg;
  return reg;
}

}  // namespace KitchenBuilders
