#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "kitchen/station_guest.h"
#include "pizza/pizza_places.h"

class Pizza;
class PizzaBox;
class RaiseThenDissolve;

// A place where the cook can put a pizza. A slot with its own pizza is a station: it merges pizzas that do not
// collide with its own, packs a complete one for the first customer in its queue, and registers with the
// counter. The dumpster is a slot without a pizza.
class Slot : public PizzaPlace {
 public:
  PLATFORM_COMPONENT_NAME("Slot")
  // Registers after the counter has laid out the row.
  int ExecutionOrder() const override { return 100; }

  // The station's own pizza, which collects the slices put here; empty for a slot that is not a station.
  Platform::Ref<Pizza> pizza;
  // The floating label that shows money won or lost here.
  Platform::Ref<RaiseThenDissolve> value;
  // The box that packs the completed pizza.
  Platform::Ref<PizzaBox> box;
  Platform::Vector2 size{1, 1};
  // Customers waiting here, first in line first; they add and remove themselves.
  std::vector<Platform::Ref<StationGuest>> queue;

  // The slot's world position.
  Platform::Vector3 position() const override;

  // May added be put here? Flashes the slices that collide.
  virtual bool Validate(Pizza& added);
  // Merges added into the station pizza, destroys it and packs a complete pizza when a customer waits.
  virtual void Combine(Pizza& added);
  // Before the flight: hides the empty-place markers of added.
  void OnBeforePut(Pizza& added) override;
  // When the flight has landed.
  void OnAfterPut(Pizza& added) override;
  // Boxes the complete station pizza and delivers it to the first customer.
  void Pack();
  // Index of a customer in the queue, -1 when it is not in it.
  int IndexInQueue(const StationGuest& customer) const;
  // Removes a customer from the queue (if present).
  void Leave(const StationGuest& customer);

 protected:
  void BeforeFirstFrame() override;

 private:
  // Once the box has closed: empties the station pizza, sends the box and serves the first customer.
  void Deliver();
};
