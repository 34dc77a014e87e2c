#include "kitchen/components.h"

#include "characters/player.h"
#include "kitchen/counter.h"
#include "kitchen/dumpster.h"
#include "kitchen/oven.h"
#include "kitchen/pizza_box.h"
#include "kitchen/raise_then_dissolve.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"

void RegisterKitchenComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Oven>("Oven")
      .Field("capacity", &Oven::capacity)
      .Field("product", &Oven::product)
      .Field("continuous", &Oven::continuous)
      .Field("dumpster", &Oven::dumpster)
      .Operation("Cook", &Oven::Cook);
  registry.Register<Register>("Register")
      .Field("oven", &Register::oven)
      .Field("player", &Register::player)
      .Field("moneyLabel", &Register::moneyLabel)
      .Field("instantChange", &Register::instantChange);
  registry.Register<RaiseThenDissolve>("RaiseThenDissolve")
      .Field("label", &RaiseThenDissolve::label)
      .Field("raiseAmount", &RaiseThenDissolve::raiseAmount)
      .Field("raiseDuration", &RaiseThenDissolve::raiseDuration)
      .Field("dissolveDuration", &RaiseThenDissolve::dissolveDuration);
  registry.Register<PizzaBox>("PizzaBox")
      .Field("lid", &PizzaBox::lid)
      .Field("money", &PizzaBox::money)
      .Field("appear", &PizzaBox::appear)
      .Field("delay", &PizzaBox::delay)
      .Field("lidClose", &PizzaBox::lidClose)
      .Field("send", &PizzaBox::send)
      .Operation("Initialize", &PizzaBox::Initialize)
      .Operation("Send", &PizzaBox::Send);
  registry.Register<Slot>("Slot")
      .Field("pizza", &Slot::pizza)
      .Field("value", &Slot::value)
      .Field("box", &Slot::box)
      .Field("size", &Slot::size);
  registry.Register<Dumpster>("Dumpster")
      .Field<Platform::Ref<Pizza>>("pizza", &Dumpster::pizza)
      .Field<Platform::Ref<RaiseThenDissolve>>("value", &Dumpster::value)
      .Field<Platform::Ref<PizzaBox>>("box", &Dumpster::box)
      .Field<Platform::Vector2>("size", &Dumpster::size)
      .Field("body", &Dumpster::body)
      .Field("lid0", &Dumpster::lid0)
      .Field("lid1", &Dumpster::lid1);
  registry.Register<Counter>("Counter")
      .Field("slotTemplate", &Counter::slotTemplate)
      .Field("counterTemplate", &Counter::counterTemplate)
      .Field("slotContainer", &Counter::slotContainer)
      .Field("counterContainer", &Counter::counterContainer)
      .Field("bottom", &Counter::bottom)
      .Field("floor", &Counter::floor)
      .Field("slots", &Counter::slots)
      .Field("unitLength", &Counter::unitLength)
      .Field("direction", &Counter::direction);
}
