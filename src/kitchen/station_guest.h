#pragma once
// Someone who queues at a station for a complete pizza (the customers), as the station sees them.
#include "input/input_manager.h"

class StationGuest : public InputManager {
 public:
  // Takes the boxed pizza from the head of the station's queue and walks away.
  virtual void TakePizza() = 0;
};
