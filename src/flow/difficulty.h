#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"

// Gives the loaded level its parameters: the difficulty curve at the stored level number.
class Difficulty : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Difficulty")
  // Computes before the counter, oven, timer, register and crowd read the values.
  int ExecutionOrder() const override { return -800; }

  // The difficulty of the loaded level.
  static Platform::Ref<Difficulty> manager;

  int ovenCapacity() const { return ovenCapacity_; }
  int slotCount() const { return slotCount_; }
  int targetPizza() const { return targetPizza_; }
  float ovenTimer() const { return ovenTimer_; }
  float matchProb() const { return matchProb_; }

 protected:
  void OnCreated() override { manager = this; }
  void BeforeFirstFrame() override;

 private:
  int ovenCapacity_ = 0;
  int slotCount_ = 0;
  int targetPizza_ = 0;
  float ovenTimer_ = 0;
  float matchProb_ = 0;
};
