#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"

class Slot;

// The row of work places: lays out counter segments and stations from the difficulty, stretches the floor to
// fit, and keeps the list of stations that the oven and the customers walk.
class Counter : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Counter")
  // Lays out after the difficulty is known and before stations register.
  int ExecutionOrder() const override { return -700; }

  // The registered counter (the first one created).
  static Platform::Ref<Counter> manager;

  Platform::TemplateRef slotTemplate;
  Platform::TemplateRef counterTemplate;
  Platform::Ref<Platform::SceneNode> slotContainer;
  Platform::Ref<Platform::SceneNode> counterContainer;
  Platform::Ref<Platform::SceneNode> bottom;
  Platform::Ref<Platform::SceneNode> floor;
  // Registered stations, in registration order.
  std::vector<Platform::Ref<Slot>> slots;
  float unitLength = 2;
  Platform::Vector3 direction{0, 0, -1};

  // Builds the row for the difficulty's slot count and oven capacity.
  void Setup();
  // Builds the row: ovenCapacity segments, slotCount stations, the floor and the end piece to fit.
  void Setup(int slotCount, int ovenCapacity);

 protected:
  void OnCreated() override;
  void BeforeFirstFrame() override { Setup(); }
};
