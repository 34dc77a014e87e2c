#pragma once
#include "engine/core/component.h"

// Where customers leave the kitchen for good. It sits on a node with a trigger collider that the level places
// beyond the camera's reach, across the way out: a customer that has taken its pizza and walks into it is out of
// sight and rests there, in the scene but costing nothing.
class CustomerExit : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("CustomerExit")
};
