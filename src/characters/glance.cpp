/*
 * Steers a look-at solver toward the nearest station in a strip ahead of the node, measured in the
 * ground plane. OnFrame takes a point from StationAhead, moves the solver's target node there and
 * eases the weight; with no station found only the weight changes, so the look fades where it was.
 */
#include "characters/glance.h"

#include <cmath>
#include <optional>

#include "engine/core/time.h"
#include "kitchen/counter.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"

namespace {

// The point to look at on the nearest station within reach straight ahead of from along forward.
std::optional<Platform::Vector3> StationAhead(Platform::Vector3 from, Platform::Vector3 forward, float reach,
                                              float width) {
  if (!Counter::manager) return std::nullopt;
  const Platform::Vector2 ahead = glm::normalize(Platform::Vector2(forward.x, forward.z));
  std::optional<Platform::Vector3> best;
  // Starts as the reach limit and shrinks to the closest station accepted so far.
  float nearest = reach;
  for (const auto& ref : Counter::manager->slots) {
    const Slot* slot = ref.get();
    if (!slot) continue;
    const Platform::Vector3 at = slot->pizza ? slot->pizza->Node().Position() : slot->position();
    const Platform::Vector2 d(at.x - from.x, at.z - from.z);
    // With ahead (0, 1) and d (0.5, 2), along is 2 and aside 0.5, inside a reach of 3 and a width
    // of 0.9.
    const float along = glm::dot(d, ahead);
    const float aside = std::fabs(d.x * ahead.y - d.y * ahead.x);
    if (along > 0 && along <= nearest && aside <= width) {
      nearest = along;
      best = at;
    }
  }
  return best;
}

}  // namespace

void Glance::OnFrame() {
  if (!look || !look->lookAt.target) return;
  Platform::SceneNode& marker = *look->lookAt.target;
  const Platform::Vector3 forward = Node().Forward();
  // The exponential makes the easing independent of frame length: at speed 6 a 0.1 s frame closes
  // about 45 percent.
  const float share = 1 - std::exp(-speed * Platform::Time::FrameDuration());
  float goal = 0;
  // A forward that points straight up or down has no ground direction to normalize, so it counts
  // as no station.
  if (forward.x * forward.x + forward.z * forward.z > 1e-6f) {
    if (const auto point = StationAhead(Node().Position(), forward, reach, width)) {
      // A glance that starts from nothing looks straight there; one under way slides over.
      marker.SetPosition(look->lookAt.PositionWeight() > 0 ? marker.Position() + (*point - marker.Position()) * share
                                                           : *point);
      goal = weight;
    }
  }
  const float w = look->lookAt.PositionWeight();
  look->lookAt.SetPositionWeight(w + (goal - w) * share);
}
