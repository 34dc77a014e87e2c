/*
 * Populates the level once, before the first frame, reading the pizza target and spawning that
 * many customers at random headings.
 */
#include "characters/crowd_maker.h"

#include "engine/core/random.h"
#include "engine/core/rotation.h"
#include "flow/difficulty.h"

using Platform::Vector3;

namespace {
constexpr float kScatterRadius = 2;
}

void CrowdMaker::BeforeFirstFrame() {
  const int count = Difficulty::manager->targetPizza();
  const Vector3 centre = Node().Position();
  for (int i = 0; i < count; ++i) {
    const Platform::Vector2 u = Platform::Random::InsideUnitCircle();
    const float heading = Platform::Random::Value() * 360;
    // The disc's y becomes z, so everyone starts at the spawner's height.
    customerTemplate.Spawn(centre + Vector3(u.x, 0, u.y) * kScatterRadius, Platform::AngleAxis(heading, {0, 1, 0}),
                           &Node());
  }
}
