/*
 * Builds the kitchen row before the first frame: segments and stations are spawned at equal steps
 * from their containers, then the floor and the end piece are moved to fit. Setup works from the
 * current transforms and adds new pieces, so a second call would build on top of the first.
 */
#include "kitchen/counter.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_node.h"
#include "flow/difficulty.h"
#include "kitchen/slot.h"

Platform::Ref<Counter> Counter::manager;

void Counter::OnCreated() {
  if (!manager) manager = this;
}

void Counter::Setup() { Setup(Difficulty::manager->slotCount(), Difficulty::manager->ovenCapacity()); }

void Counter::Setup(int slotCount, int ovenCapacity) {
  Platform::Log::Info(fmt::format("slotCount: {0}", slotCount));
  Platform::Log::Info(fmt::format("counterLength: {0}", ovenCapacity));

  const Platform::Vector3 step = unitLength * direction;
  // The longer of the two rows decides how far the floor and the end piece reach.
  const int n = std::max(slotCount, ovenCapacity);
  auto spawnRow = [&step](const Platform::TemplateRef& piece, Platform::SceneNode& container, int count,
                          const char* name) {
    for (int i = 0; i < count; ++i)
      piece.Spawn(container.Position() + step * static_cast<float>(i), container.Rotation(), &container).SetName(name);
  };
  spawnRow(counterTemplate, *counterContainer, ovenCapacity, "Counter");
  spawnRow(slotTemplate, *slotContainer, slotCount, "Station");

  const float half = 0.5f * static_cast<float>(n);
  // The floor's scale is stretched along the row as the counter's own axes see it.
  floor->SetLocalScale(floor->LocalScale() + half * Node().WorldToLocalDirection(step));
  // With 6 places of unitLength 2 and a direction of length 1, the floor moves 6 units and the end
  // piece 12.
  floor->SetPosition(floor->Position() + half * step);
  bottom->SetPosition(bottom->Position() + direction * (unitLength * static_cast<float>(n)));
}
