/*
 * Describes the slice and pizza components to the content loader: which references content must
 * supply, which fields it may set, and which methods it can trigger by name. The pizza also gets a
 * structural check of its model, because the pizza code uses the children without testing them.
 */
#include "pizza/components.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/scene_node.h"
#include "pizza/pizza.h"
#include "pizza/slice.h"
#include "pizza/slice_config.h"

void RegisterPizzaComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Slice>("Slice")
      .Required("slice", &Slice::slice)
      .Required("slot", &Slice::slot)
      .Field("normal", &Slice::normal)
      .Field("overlap", &Slice::overlap)
      .Field("overlapDecay", &Slice::overlapDecay, Platform::AtLeast(0))
      .Operation("Toggle", &Slice::Toggle);
  registry.Register<Pizza>("Pizza")
      .Required("slices", &Pizza::slices)
      .Validate([](const Pizza& pizza) -> std::string {
        // One child per slice place, each with its Slice: the pizza shows and flashes them by index.
        const auto& places = pizza.slices->Children();
        // Pizza::SetSlices walks every child and indexes the configuration with it, so a ninth
        // child would read past the 8 places.
        if (places.size() != SliceConfig::kPlaces)
          return fmt::format("\"slices\" needs {} children, one per slice place; it has {}", SliceConfig::kPlaces,
                             places.size());
        // SetSlices dereferences each child's Slice unchecked; naming the child here lets the
        // content error be found.
        for (const Platform::SceneNode* place : places)
          if (!place->Get<Slice>())
            return "every child of \"slices\" needs a \"Slice\"; \"" + place->Name() + "\" has none";
        return "";
      })
      .Field("pickable", &Pizza::pickable)
      .Operation("Reset", &Pizza::Reset);
}
