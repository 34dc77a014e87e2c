#pragma once
#include <string>

#include "engine/animation/animation.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

class Customer;

// Plays a clip once when its customer takes its pizza (its machine turns to GoAway): the served customer cheers.
class CheerWhenServed : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("CheerWhenServed")

  Platform::Ref<Customer> customer;
  Platform::Ref<Platform::Animator> animator;
  std::string clip = "Cheer";

 protected:
  void OnFrame() override;

 private:
  bool cheered_ = false;
};
