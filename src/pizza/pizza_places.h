#pragma once
// The places a pizza moves between, as the pizza sees them: the rack it waits on after baking and the place the
// cook puts it on. The kitchen's oven and slots are these places; pizzas need not know the kitchen.
#include "engine/core/component.h"
#include "engine/core/math_types.h"

class Pizza;

// Holds baked pizzas until the cook takes them.
class PizzaRack : public Platform::Component {
 public:
  // Frees rack place i; an index outside the rack is ignored.
  virtual void Remove(int i) = 0;
};

// Takes a pizza the cook puts down.
class PizzaPlace : public Platform::Component {
 public:
  // Where the pizza flies to.
  virtual Platform::Vector3 position() const = 0;
  // Before the flight: hides the empty-place markers of added.
  virtual void OnBeforePut(Pizza& added) = 0;
  // When the flight has landed.
  virtual void OnAfterPut(Pizza& added) = 0;
};
