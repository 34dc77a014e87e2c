#include "characters/glance.h"

#include <algorithm>
#include <cmath>

#include "kitchen/slot.h"
#include "pizza/pizza.h"
#include "platform/content.h"
#include "platform/physics.h"
#include "platform/time.h"

void Glance::OnFrame() {
  if (!look || !look->lookAt.target) return;
  Platform::SceneNode& marker = *look->lookAt.target;
  const int layer = Platform::Layers::NameToLayer("Slot");
  const auto hit = layer < 0 ? std::nullopt
                             : Platform::Physics::Raycast(Node().Position(), Node().Forward(), reach, 1u << layer,
                                                          Platform::QueryTriggers::Collide);
  const float share = 1 - std::exp(-speed * Platform::Time::FrameDuration());
  float goal = 0;
  if (hit) {
    // The station's pizza if it has one, else the slot itself.
    const Slot* slot = hit->collider->Node().Get<Slot>();
    const Platform::Vector3 point =
        slot && slot->pizza ? slot->pizza->Node().Position() : (slot ? slot->position() : hit->point);
    // A glance that starts from nothing looks straight there; one under way slides over.
    marker.SetPosition(look->lookAt.PositionWeight() > 0 ? marker.Position() + (point - marker.Position()) * share
                                                         : point);
    goal = weight;
  }
  const float w = look->lookAt.PositionWeight();
  look->lookAt.SetPositionWeight(w + (goal - w) * share);
}
