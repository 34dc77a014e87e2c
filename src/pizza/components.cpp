#include "pizza/components.h"

#include "pizza/pizza.h"
#include "pizza/slice.h"

void RegisterPizzaComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Slice>("Slice")
      .Field("slice", &Slice::slice)
      .Field("slot", &Slice::slot)
      .Field("normal", &Slice::normal)
      .Field("overlap", &Slice::overlap)
      .Field("overlapDecay", &Slice::overlapDecay)
      .Operation("Toggle", &Slice::Toggle);
  registry.Register<Pizza>("Pizza")
      .Field("slices", &Pizza::slices)
      .Field("pickable", &Pizza::pickable)
      .Operation("Reset", &Pizza::Reset);
}
