/*
 * Describes the kitchen's components to the component registry: each gets a name and its fields,
 * and some also get lower bounds, callable operations or components the scene must hold.
 */
#include "kitchen/components.h"

#include "engine/render/ui.h"
#include "kitchen/counter.h"
#include "kitchen/dumpster.h"
#include "kitchen/oven.h"
#include "kitchen/pizza_box.h"
#include "kitchen/raise_then_dissolve.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"

void RegisterKitchenComponents(Platform::ComponentRegistry& registry) {
  // BeforeFirstFrame replaces capacity with the difficulty's value, so one set here does not last
  // into play. The dumpster may stay empty: Cook then stops at a full rack, even when continuous
  // is on. Cook uses the spawned product's Pizza without a null check, hence the required type.
  registry.Register<Oven>("Oven")
      .Field("capacity", &Oven::capacity, Platform::AtLeast(0))
      .Required("product", &Oven::product, "Pizza")
      .Field("continuous", &Oven::continuous)
      .Field("dumpster", &Oven::dumpster)
      .NeedsInScene("Difficulty")
      .NeedsInScene("Level")
      .Operation("Cook", &Oven::Cook);
  registry.Register<Register>("Register")
      .Field("oven", &Register::oven)
      .Field("player", &Register::player)
      .Required("moneyLabel", &Register::moneyLabel)
      .Field("instantChange", &Register::instantChange)
      .NeedsInScene("Difficulty")
      .NeedsInScene("Level");
  // The durations are bounded at 0, but raiseAmount is not.
  registry.Register<RaiseThenDissolve>("RaiseThenDissolve")
      .Required("label", &RaiseThenDissolve::label)
      .Field("raiseAmount", &RaiseThenDissolve::raiseAmount)
      .Field("raiseDuration", &RaiseThenDissolve::raiseDuration, Platform::AtLeast(0))
      .Field("dissolveDuration", &RaiseThenDissolve::dissolveDuration, Platform::AtLeast(0));
  registry.Register<PizzaBox>("PizzaBox")
      .Required("lid", &PizzaBox::lid)
      .Required("money", &PizzaBox::money)
      .Field("appear", &PizzaBox::appear, Platform::AtLeast(0))
      .Field("delay", &PizzaBox::delay, Platform::AtLeast(0))
      .Field("lidClose", &PizzaBox::lidClose, Platform::AtLeast(0))
      .Field("send", &PizzaBox::send, Platform::AtLeast(0))
      .Operation("Initialize", &PizzaBox::Initialize)
      .Operation("Send", &PizzaBox::Send);
  registry.Register<Slot>("Slot")
      .Required("pizza", &Slot::pizza)
      .Required("value", &Slot::value)
      .Required("box", &Slot::box)
      .Field("size", &Slot::size, Platform::AtLeast(0));
  // The first four fields are inherited, so a pointer such as &Dumpster::pizza has the base class
  // in its type; naming the field type lets it convert to a Dumpster member. Unlike in Slot, pizza
  // and box are optional here. OnAfterPut uses value and body unchecked but skips a lid that is
  // not set.
  registry.Register<Dumpster>("Dumpster")
      .Field<Platform::Ref<Pizza>>("pizza", &Dumpster::pizza)
      .Required<Platform::Ref<RaiseThenDissolve>>("value", &Dumpster::value)
      .Field<Platform::Ref<PizzaBox>>("box", &Dumpster::box)
      .Field<Platform::Vector2>("size", &Dumpster::size, Platform::AtLeast(0))
      .Required("body", &Dumpster::body)
      .Field("lid0", &Dumpster::lid0)
      .Field("lid1", &Dumpster::lid1);
  // Setup dereferences the containers, the floor and the bottom without checks, so they are
  // required. The direction has no lower bound because its default, (0, 0, -1), points down the z
  // axis.
  registry.Register<Counter>("Counter")
      .Required("slotTemplate", &Counter::slotTemplate, "Slot")
      .Required("counterTemplate", &Counter::counterTemplate)
      .Required("slotContainer", &Counter::slotContainer)
      .Required("counterContainer", &Counter::counterContainer)
      .Required("bottom", &Counter::bottom)
      .Required("floor", &Counter::floor)
      .Field("slots", &Counter::slots)
      .Field("unitLength", &Counter::unitLength, Platform::AtLeast(0))
      .Field("direction", &Counter::direction)
      .NeedsInScene("Difficulty");
}
