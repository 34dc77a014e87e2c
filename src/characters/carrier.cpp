#include "characters/carrier.h"

#include "characters/player.h"
#include "engine/core/content.h"
#include "engine/core/rotation.h"
#include "engine/physics/physics.h"
#include "flow/sounds.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"

using Platform::Quaternion;

namespace {

constexpr float kReach = 1.5f;
constexpr float kArmTweenSeconds = 0.25f;
// Share of the way to level that the held pizza turns each frame.
constexpr float kLevelling = 0.75f;

// Tweens the arm's weight from where it is now to target; an empty handle when there is no arm.
Platform::Tween TweenWeight(const Platform::Ref<Platform::ArmIK>& arm, float target) {
  Platform::ArmIK* solver = arm.get();
  if (!solver) return {};
  return Platform::Tweens::FloatTo([solver] { return solver->PositionWeight(); },
                                   [solver](float w) { solver->SetPositionWeight(w); }, target, kArmTweenSeconds,
                                   *solver);
}

std::uint32_t SlotMask() {
  const int layer = Platform::Layers::NameToLayer("Slot");
  return layer < 0 ? 0u : 1u << layer;
}

}  // namespace

void Carrier::OnCreated() {
  pizzaLayer = Platform::Layers::NameToLayer("Pizza");
  player = Node().Get<Player>();
  if (Pizza* preset = pizza.get()) {
    // A pizza given by level data is carried from the start, as if just picked up.
    preset->PickUp(*handler);
    Move(Hands::Up);
    return;
  }
  Move(Hands::Down);
}

void Carrier::Move(Hands h) {
  tweenerLeft.Kill();
  tweenerRight.Kill();
  const float target = h == Hands::Up ? 1.0f : 0.0f;
  tweenerLeft = TweenWeight(left, target);
  tweenerRight = TweenWeight(right, target);
}

void Carrier::OnTriggerContact(Platform::Collider& other) {
  if (pizza) return;
  Platform::SceneNode& node = other.Node();
  if (node.Layer() != pizzaLayer) return;
  Pizza* found = node.Get<Pizza>();
  if (!found || !found->pickable) return;
  pizza = found;
  found->PickUp(*handler);
  Move(Hands::Up);
}

void Carrier::OnFrame() {
  if (!pizza) return;
  Platform::SceneNode& held = pizza->Node();
  held.SetRotation(Platform::Lerp(held.Rotation(), Quaternion(1, 0, 0, 0), kLevelling));

  if (!player || !player->input || !player->input->action()) return;
  Slot* slot = SlotAhead();
  if (slot && slot->Validate(*pizza)) {
    pizza->Put(*slot);
    pizza = nullptr;
    Move(Hands::Down);
    return;
  }
  // The same wiggle either way; only the sound says whether there was nothing to put on or a refusal.
  if (slot) {
    ++putsRefused;
    pizza->Wiggle(Sounds::Refused);
  } else {
    ++putsWithNothingAhead;
    pizza->Wiggle(Sounds::NothingHere);
  }
}

Slot* Carrier::SlotAhead() const {
  const auto hit = Platform::Physics::Raycast(Node().Position(), Node().Forward(), kReach, SlotMask(),
                                              Platform::QueryTriggers::Collide);
  return hit ? hit->collider->Node().Get<Slot>() : nullptr;
}
