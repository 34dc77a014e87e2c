#pragma once
// Small but complete kitchen templates for tests that load content.
#include <fmt/format.h>

#include <string>

// A pizza model: 8 places under "Slices", each with its slice and its empty-place marker.
inline std::string PizzaTemplate() {
  std::string places;
  for (int i = 0; i < 8; ++i) {
    const std::string place = "Slices/P" + std::to_string(i);
    places += fmt::format(
        R"({}{{ "name": "P{}", "components": [ {{ "type": "Slice", "slice": "{}/Slice", "slot": "{}/Slot" }} ],
                             "children": [ {{ "name": "Slice", "components": [ {{ "type": "MeshRenderer" }} ] }},
                                           {{ "name": "Slot", "components": [ {{ "type": "MeshRenderer" }} ] }} ] }})",
        i ? "," : "", i, place, place);
  }
  return R"({ "name": "Pizza", "components": [ { "type": "Pizza", "slices": "Slices" } ],
              "children": [ { "name": "Slices", "children": [ )" +
         places + "] } ] }";
}

// A station's box and money label, as children of the station's root: "box": "Box", "value": "Value".
constexpr const char* kStationBoxAndLabel =
    R"({ "name": "Box", "components": [ { "type": "PizzaBox", "lid": "Box/Lid", "money": "Box/Money" } ],
         "children": [ { "name": "Lid" }, { "name": "Money", "components": [ { "type": "ParticleEffect" } ] } ] },
       { "name": "Value", "components": [ { "type": "RaiseThenDissolve", "label": "Value/Label" } ],
         "children": [ { "name": "Label", "components": [ { "type": "TextLabel3D" } ] } ] })";
