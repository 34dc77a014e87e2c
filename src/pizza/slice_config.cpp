/*
 * Turns bit numbers and content values into shared sets of filled slice places. The content reader
 * and the two merge operators get their objects from Make, which runs the constructor that unpacks
 * the bits. Indexing checks the place first, while the merge loops read the arrays directly
 * because their index stays below kPlaces. The content reader tests its input itself, so bad
 * content ends in a FieldError and not in the constructor's std::out_of_range.
 */
#include "pizza/slice_config.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/recycling_allocator.h"

namespace {

// A negative index arrives as a huge unsigned value, so this one upper test refuses it too.
void CheckPlace(std::size_t i) {
  if (i >= SliceConfig::kPlaces)
    throw std::out_of_range("slice place " + std::to_string(i) + " is outside 0.." +
                            std::to_string(SliceConfig::kPlaces - 1));
}

}  // namespace

std::shared_ptr<SliceConfig> SliceConfig::Make(unsigned bits) {
  return std::allocate_shared<SliceConfig>(Platform::RecyclingAllocator<SliceConfig>(), bits);
}

SliceConfig::SliceConfig(unsigned bits) {
  if (bits >> kPlaces) throw std::out_of_range("bit number " + std::to_string(bits) + " has bits above place 7");
  // Bits 5 (binary 101) fills places 0 and 2.
  for (std::size_t i = 0; i < kPlaces; ++i) slices[i] = (bits >> i) & 1u;
}

bool SliceConfig::operator[](std::size_t i) const {
  CheckPlace(i);
  return slices[i];
}

bool& SliceConfig::operator[](std::size_t i) {
  CheckPlace(i);
  return slices[i];
}

unsigned SliceConfig::Count() const { return static_cast<unsigned>(std::count(slices.begin(), slices.end(), true)); }

std::shared_ptr<SliceConfig> operator&(const SliceConfig& a, const SliceConfig& b) {
  auto both = SliceConfig::Make();
  for (std::size_t i = 0; i < SliceConfig::kPlaces; ++i) both->slices[i] = a.slices[i] && b.slices[i];
  return both;
}

std::shared_ptr<SliceConfig> operator|(const SliceConfig& a, const SliceConfig& b) {
  auto either = SliceConfig::Make();
  for (std::size_t i = 0; i < SliceConfig::kPlaces; ++i) either->slices[i] = a.slices[i] || b.slices[i];
  return either;
}

void Platform::FieldCodec<std::shared_ptr<SliceConfig>>::Read(std::shared_ptr<SliceConfig>& out,
                                                              const nlohmann::json& j, Platform::LoadContext&) {
  if (j.is_null()) {
    out = SliceConfig::Make();
    return;
  }
  // A non-negative number may be stored in the JSON value as signed or unsigned, so both kinds are
  // accepted.
  if (j.is_number_unsigned() || (j.is_number_integer() && j.get<long long>() >= 0)) {
    const auto bits = j.get<unsigned long long>();
    // Tested before narrowing: 4294967296 cut to 32 bits would pass as 0.
    if (bits >> SliceConfig::kPlaces) throw Platform::FieldError("a bit number of slice places is 0 to 255");
    out = SliceConfig::Make(static_cast<unsigned>(bits));
    return;
  }
  if (!j.is_array() || j.size() != SliceConfig::kPlaces)
    throw Platform::FieldError("expected 8 truth values or a bit number of slice places");
  // Filled aside and handed over at the end, so a bad entry throws with out unchanged.
  auto config = SliceConfig::Make();
  for (std::size_t i = 0; i < SliceConfig::kPlaces; ++i) {
    if (!j[i].is_boolean()) throw Platform::FieldError("expected 8 truth values or a bit number of slice places");
    (*config)[i] = j[i].get<bool>();
  }
  out = std::move(config);
}
