#pragma once
#include "engine/animation/tween.h"
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/render/render.h"
#include "input/steered.h"
#include "pizza/pizza_places.h"

// The cash register and referee of a level: money, deliveries, the money label, the HUD's counter, and the
// level's end by target reached or money at -20.
class Register : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Register")
  // At or below this balance the level is lost.
  static constexpr float kFailBalance = -20;
  // Reads the difficulty before the first frame.
  int ExecutionOrder() const override { return -600; }

  // The register of the loaded level.
  static Platform::Ref<Register> main;

  Platform::Ref<PizzaRack> oven;
  Platform::Ref<Steered> player;
  Platform::Ref<Platform::TextLabel3D> moneyLabel;
  bool instantChange = true;

  // The money balance; may be negative.
  float Money() const { return Money_; }
  int Delivered() const { return delivered; }
  int Target() const { return target; }

  // Counts a delivery and credits m.
  void Add(unsigned m);
  // Debits m.
  void Remove(unsigned m);

 protected:
  void BeforeFirstFrame() override;
  void OnFrame() override;

 private:
  void SetColor();
  void Shake();
  void StopSession();

  float Money_ = 0;
  float money = 0;
  int target = 10;
  int delivered = 0;
  Platform::TweenSequence shake;
  Platform::Vector3 mInit{1, 1, 1};
};
