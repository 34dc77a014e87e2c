#include "app/reach_cues.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/carrier.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "flow/level.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"

using Platform::SceneNode;
using Platform::Vector3;

namespace {

// The pizza's glow shows as a rim round its crust; the station's round its plate.
constexpr float kPizzaGlowRadius = 0.76f;
constexpr float kSlotGlowRadius = 0.78f;
constexpr float kGlowThickness = 0.01f;
// Just below the crust (0.04 thick, centred on the pizza's node) and just above the counter top.
constexpr float kPizzaGlowDrop = 0.016f;
constexpr float kSlotGlowLift = 0.004f;
// The "nothing here" ring: where it shows in front of the cook, how long it stays and how far it spreads.
constexpr float kMissAhead = 1.0f;
constexpr float kMissSeconds = 0.6f;
constexpr float kMissRadius = 0.55f;
// A gentle breathing of the pizza's glow, so that it reads as a cue and not as part of the rack.
constexpr float kPulsePerSecond = 5.0f;
constexpr float kPulseAmount = 0.08f;

float Horizontal(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float LargestHorizontalScale(const SceneNode& node) {
  const Vector3 s = node.WorldScale();
  return std::max(std::abs(s.x), std::abs(s.z));
}

Carrier* TheCook(Platform::Engine& engine) {
  const auto carriers = engine.FindComponents<Carrier>();
  return carriers.empty() ? nullptr : carriers.front();
}

}  // namespace

float PickUpReach(const Carrier& carrier, const Pizza& pizza) {
  const auto* body = carrier.Node().Get<Platform::CapsuleCollider>();
  const auto* trigger = pizza.Node().Get<Platform::SphereCollider>();
  if (!body || !trigger) return 0;
  return body->radius * LargestHorizontalScale(carrier.Node()) + trigger->radius * LargestHorizontalScale(pizza.Node());
}

float DistanceToTrigger(const Carrier& carrier, const Pizza& pizza) {
  const auto* trigger = pizza.Node().Get<Platform::SphereCollider>();
  const Vector3 centre = trigger ? pizza.Node().LocalToWorldPoint(trigger->center) : pizza.Node().Position();
  return Horizontal(centre, carrier.Node().Position());
}

Pizza* PizzaToTake(const Carrier& carrier, float margin) {
  if (carrier.pizza) return nullptr;
  Pizza* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  // Asked every frame: the pizzas are walked where they are listed, without a list of their own.
  carrier.Node().engine().ForEachComponent<Pizza>([&](Pizza& pizza) {
    if (!pizza.pickable || !pizza.Node().ActiveInTree()) return;
    const float d = DistanceToTrigger(carrier, pizza);
    if (d <= PickUpReach(carrier, pizza) + margin && d < bestDistance) {
      best = &pizza;
      bestDistance = d;
    }
  });
  return best;
}

Slot* SlotToTry(const Carrier& carrier) { return carrier.pizza ? carrier.SlotAhead() : nullptr; }

SceneNode& ReachCues::Cue(Platform::Ref<SceneNode>& node, const char* name, const char* material, float radius,
                          float height) {
  if (node) return *node;
  SceneNode& made = engine_.CreateNode(name);
  auto* renderer = made.AddComponent<Platform::MeshRenderer>();
  renderer->mesh = Platform::Mesh::Cylinder(radius, height);
  renderer->castShadows = false;
  const Platform::Content& content = Platform::Content::Of(engine_);
  if (content.AssetJson("materials", material)) {
    Platform::LoadContext ctx(engine_, content, std::string("materials/") + material + ".json");
    renderer->SetSharedMaterial(content.SharedAsset<Platform::Material>(
        "materials", material,
        [&](const nlohmann::json& file) { return Platform::Material::FromJson(material, file, ctx); }));
  }
  made.SetActive(false);
  node = made;
  return made;
}

void ReachCues::PlacePizzaCue(Pizza* pizza, float seconds) {
  SceneNode& cue = Cue(pizzaCue_, "Reach Cue", "ReachGlow", kPizzaGlowRadius, kGlowThickness);
  cue.SetActive(pizza != nullptr);
  if (!pizza) return;
  const float pulse = 1 + kPulseAmount * std::sin(seconds * kPulsePerSecond);
  cue.SetPosition(pizza->Node().Position() - Vector3(0, kPizzaGlowDrop, 0));
  cue.SetLocalScale(Vector3(pulse, 1, pulse));
}

void ReachCues::PlaceSlotCue(Slot* slot) {
  SceneNode& cue = Cue(slotCue_, "Station Cue", "StationGlow", kSlotGlowRadius, kGlowThickness);
  cue.SetActive(slot != nullptr);
  if (!slot) return;
  cue.SetPosition(slot->position() + Vector3(0, kSlotGlowLift, 0));
}

void ReachCues::PlaceMissCue(const Carrier* carrier, float frameSeconds) {
  SceneNode& cue = Cue(missCue_, "Nothing Here Cue", "NothingHereRing", kMissRadius, kGlowThickness);
  if (carrier && carrier->putsWithNothingAhead != missesSeen_) {
    missesSeen_ = carrier->putsWithNothingAhead;
    missShown_ = kMissSeconds;
    const Vector3 ahead = carrier->Node().Forward();
    cue.SetPosition(carrier->Node().Position() + Vector3(ahead.x, 0, ahead.z) * kMissAhead + Vector3(0, 0.02f, 0));
  }
  missShown_ = std::max(0.0f, missShown_ - frameSeconds);
  cue.SetActive(missShown_ > 0);
  // Spreads out as it goes, like a ripple where there was nothing to put the pizza on.
  const float spread = 0.5f + 0.5f * (1 - missShown_ / kMissSeconds);
  cue.SetLocalScale(Vector3(spread, 1, spread));
}

void ReachCues::Follow(float frameSeconds, bool shown) {
  if (!carrier_) {
    carrier_ = TheCook(engine_);
    // A new scene: the count of misses starts from what its cook has.
    missesSeen_ = carrier_ ? carrier_->putsWithNothingAhead : 0;
    missShown_ = 0;
  }
  const Carrier* cook = carrier_.get();
  const bool playing = shown && cook && Level::current && Level::current->state == Level::GameState::Playing;
  clock_ += frameSeconds;
  PlacePizzaCue(playing ? PizzaToTake(*cook) : nullptr, clock_);
  PlaceSlotCue(playing ? SlotToTry(*cook) : nullptr);
  PlaceMissCue(playing ? cook : nullptr, shown ? frameSeconds : 0);
  if (!playing) {
    if (missCue_) missCue_->SetActive(false);
    missShown_ = 0;
  }
}
