#include "pizza/pizza.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "engine/animation/tween.h"
#include "engine/audio/audio.h"
#include "flow/sounds.h"
#include "foundation/math.h"
#include "foundation/random.h"
#include "pizza/slice.h"

namespace Tweens = Platform::Tweens;
using Platform::Vector3;

namespace {

constexpr std::array<int, SliceConfig::kPlaces> kPlaces{0, 1, 2, 3, 4, 5, 6, 7};

// A flight lasts 0.2 s per unit of horizontal distance.
constexpr float kSecondsPerUnit = 0.2f;
// The hop into the hands rises 1.5 per second of flight; the hop onto a slot rises 1.5 plus one per second.
constexpr float kPickUpPowerPerSecond = 1.5f;
constexpr float kPutBasePower = 1.5f;
// A put from right above the slot still makes a short hop rather than a zero-length flight.
constexpr float kMinPutFlight = 0.05f;
constexpr Vector3 kLandingOffset{0, 0.25f, 0};
constexpr float kPutTiltDegrees = 30;
constexpr float kPutTiltElasticity = 0.1f;

constexpr float kWigglePower = 0.5f;
constexpr float kWiggleDuration = 0.3f;

float HorizontalDistance(Vector3 a, Vector3 b) { return glm::length(Platform::Vector2(a.x - b.x, a.z - b.z)); }

}  // namespace

void Pizza::OnCreated() { SetSlices(config); }

void Pizza::SetSlices(std::shared_ptr<SliceConfig> newConf) {
  config = std::move(newConf);
  if (!slices) return;  // a pizza made in code before its model was wired
  const auto& places = slices->Children();
  for (std::size_t i = 0; i < places.size(); ++i) places[i]->Get<Slice>()->SetActive((*config)[i]);
}

void Pizza::SetSlices() { SetSlices(config); }

void Pizza::Reset() { SetSlices(SliceConfig::Make()); }

int Pizza::RunLength(float v) {
  using namespace Utility::Math::MathExtensions;
  return round(pow(v - 0.3f, 4) * 10 + 1);
}

void Pizza::Randomizza(std::span<const float> dist, bool multi) {
  using namespace Utility::Random;
  const float v = Randomly::value();
  const float total = std::accumulate(dist.begin(), dist.end(), 0.0f);
  // Weights that add up to nothing leave every place equally likely. A failed weighted pick throws from here,
  // before the configuration is touched.
  const int start = total == 0 ? RandomExtensions::RandomPick(kPlaces) : RandomExtensions::RandomPick(kPlaces, dist);
  const int n = multi ? RunLength(v) : 1;
  // The run stops at place 7 rather than wrapping round.
  for (int i = 0; i < static_cast<int>(SliceConfig::kPlaces); ++i) (*config)[i] = i >= start && i - start < n;
  SetSlices(config);
}

void Pizza::PickUp(Platform::SceneNode& hand) {
  Platform::SceneNode& node = Node();
  node.SetParent(&hand, true);
  pickable = false;
  const float d = kSecondsPerUnit * HorizontalDistance(node.Position(), hand.Position());
  // Killed, not completed: the rack's slide would otherwise make the pizza pickable again in the hands.
  Tweens::KillAll(node);
  Tweens::LocalJumpTo(node, {0, 0, 0}, kPickUpPowerPerSecond * d, 1, d);
  if (oven) oven->Remove(order);
  Platform::Audio::Play(Sounds::PickUp);
}

void Pizza::Put(PizzaPlace& slot) {
  slot.OnBeforePut(*this);
  Platform::SceneNode& node = Node();
  const Vector3 p = node.Position();
  const Vector3 s = slot.position();
  Tweens::KillAll(node);

  const Vector3 diff{p.x - s.x, 0, p.z - s.z};
  const float d = kSecondsPerUnit * glm::length(diff);
  const float flight = std::max(d, kMinPutFlight);
  // Tilts about the horizontal axis across the flight, as if thrown.
  const Vector3 tilt = Vector3(-diff.z, 0, diff.x) * kPutTiltDegrees / (d + 1);

  const Platform::Ref<Pizza> self = this;
  const Platform::Ref<PizzaPlace> target = &slot;
  Tweens::Sequence(engine())
      .Append(Tweens::JumpTo(node, s + kLandingOffset, d + kPutBasePower, 1, flight))
      .Insert(0, Tweens::PunchRotation(node, tilt, flight, 0, kPutTiltElasticity).SetEase(Platform::Ease::Linear))
      .SetEase(Platform::Ease::Linear)
      .OnComplete([self, target] {
        if (self && target) target->OnAfterPut(*self);
      });

  pickable = false;
  node.SetParent(nullptr, true);
}

void Pizza::Wiggle(std::string_view sound) {
  Tweens::LocalJumpTo(Node(), {0, 0, 0}, kWigglePower, 1, kWiggleDuration);
  Platform::Audio::Play(sound);
}

Pizza::SliceList Pizza::Slices() const {
  SliceList out;
  for (Platform::SceneNode* place : slices->Children()) {
    if (out.count == out.items.size()) break;
    out.items[out.count++] = place->Get<Slice>();
  }
  return out;
}
