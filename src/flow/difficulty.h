#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"

// Turns the stored level number into the level's parameters through logarithmic curves.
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

  // The five values for level number L (single-precision arithmetic throughout).
  struct Values {
    int ovenCapacity, slotCount, targetPizza;
    float ovenTimer, matchProb;
  };
  static Values For(float level);
  // The highest level number whose oven still bakes at a positive interval: past it a level has no meaningful
  // pace and cannot be won, so it is not offered.
  static int MaxPlayableLevel();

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
