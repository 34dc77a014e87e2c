#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Physics and render layers: 32 of them, named by the content's build file.
namespace Layers {
// Index of a named layer, -1 if no layer has that name.
int NameToLayer(std::string_view name);
// Name of a layer, "" when unnamed.
std::string LayerToName(int layer);
// Bit mask of the named layers; unknown names throw FieldError.
unsigned Mask(std::initializer_list<std::string_view> names);
// Replaces the layer names (index = position; at most 32).
void SetNames(std::vector<std::string> names);
}  // namespace Layers

}  // namespace Platform
