#include "kitchen/components.h"

#include <fmt/format.h>

#include <string>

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
      .Required("product", &Oven::product, "Pizza")
      .Field("continuous", &Oven::continuous)
      .Validate([](const Oven& o) -> std::string {
        if (o.capacity < 0) return fmt::format("\"capacity\" must be 0 or more, got {}", o.capacity);
        return "";
      })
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
  registry.Register<RaiseThenDissolve>("RaiseThenDissolve")
      .Required("label", &RaiseThenDissolve::label)
      .Field("raiseAmount", &RaiseThenDissolve::raiseAmount)
      .Field("raiseDuration", &RaiseThenDissolve::raiseDuration)
      .Field("dissolveDuration", &RaiseThenDissolve::dissolveDuration);
  registry.Register<PizzaBox>("PizzaBox")
      .Required("lid", &PizzaBox::lid)
      .Required("money", &PizzaBox::money)
      .Field("appear", &PizzaBox::appear)
      .Field("delay", &PizzaBox::delay)
      .Field("lidClose", &PizzaBox::lidClose)
      .Field("send", &PizzaBox::send)
      .Operation("Initialize", &PizzaBox::Initialize)
      .Operation("Send", &PizzaBox::Send);
  registry.Register<Slot>("Slot")
      .Required("pizza", &Slot::pizza)
      .Required("value", &Slot::value)
      .Required("box", &Slot::box)
      .Field("size", &Slot::size);
  registry.Register<Dumpster>("Dumpster")
      .Field<Platform::Ref<Pizza>>("pizza", &Dumpster::pizza)
      .Required<Platform::Ref<RaiseThenDissolve>>("value", &Dumpster::value)
      .Field<Platform::Ref<PizzaBox>>("box", &Dumpster::box)
      .Field<Platform::Vector2>("size", &Dumpster::size)
      .Required("body", &Dumpster::body)
      .Field("lid0", &Dumpster::lid0)
      .Field("lid1", &Dumpster::lid1);
  registry.Register<Counter>("Counter")
      .Required("slotTemplate", &Counter::slotTemplate, "Slot")
      .Required("counterTemplate", &Counter::counterTemplate)
      .Required("slotContainer", &Counter::slotContainer)
      .Required("counterContainer", &Counter::counterContainer)
      .Required("bottom", &Counter::bottom)
      .Required("floor", &Counter::floor)
      .Field("slots", &Counter::slots)
      .Field("unitLength", &Counter::unitLength)
      .Field("direction", &Counter::direction)
      .Validate([](const Counter& c) -> std::string {
        if (!(c.unitLength >= 0)) return fmt::format("\"unitLength\" must be 0 or more, got {}", c.unitLength);
        return "";
      })
      .NeedsInScene("Difficulty");
}
