/*
 * Keeps one program-wide list of layer names, in which a name's position is its layer number, and
 * converts between names, numbers and bit masks.
 */
#include "engine/core/layers.h"

#include "engine/core/content_error.h"

namespace Platform {

namespace Layers {
namespace {
std::vector<std::string>& Names() {
  static std::vector<std::string> names{"Default"};
  return names;
}
}  // namespace

int NameToLayer(std::string_view name) {
  const auto& names = Names();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

std::string LayerToName(int layer) {
  const auto& names = Names();
  return layer >= 0 && static_cast<size_t>(layer) < names.size() ? names[static_cast<size_t>(layer)] : "";
}

unsigned Mask(std::initializer_list<std::string_view> names) {
  unsigned bits = 0;
  for (std::string_view name : names) {
    const int layer = NameToLayer(name);
    if (layer < 0) throw FieldError("unknown layer \"" + std::string(name) + "\"");
    // With the initial list, "Default" is layer 0 and gives mask 1. The cap of 32 names keeps the
    // shift within 0 to 31.
    bits |= 1u << layer;
  }
  return bits;
}

void SetNames(std::vector<std::string> names) {
  if (names.size() > 32) throw FieldError("at most 32 layers");
  Names() = std::move(names);
}
}  // namespace Layers

}  // namespace Platform
