#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/content.h"

// Which of a pizza's 8 slice places are filled. A configuration is one object shared through std::shared_ptr by
// the pizza, the station and whoever else looks at it, so a change made through one holder shows for all. It is
// therefore not copyable, and & and | hand back a new shared object instead of a value.
class SliceConfig {
 public:
  static constexpr std::size_t kPlaces = 8;

  // Every place empty.
  SliceConfig() = default;
  // Bit i of bits fills place i (bit 0 is place 0, 0xFF a whole pizza); a bit above place 7 throws std::out_of_range.
  explicit SliceConfig(unsigned bits);

  SliceConfig(const SliceConfig&) = delete;
  SliceConfig& operator=(const SliceConfig&) = delete;

  // A new shared configuration (bits as the integer constructor reads them). Configurations are made at every
  // test and merge of two pizzas, so their memory is kept for reuse instead of going back to the heap.
  static std::shared_ptr<SliceConfig> Make(unsigned bits = 0);

  // Whether place i is filled; i outside 0..7 throws std::out_of_range.
  bool operator[](std::size_t i) const;
  bool& operator[](std::size_t i);

  // How many places are filled, 0..8 (a count, not a bit pattern). Explicit, so that a configuration never
  // slips into arithmetic or comparisons by accident.
  unsigned Count() const;
  explicit operator unsigned() const { return Count(); }

  // Places filled in both (b is only read where a is filled).
  friend std::shared_ptr<SliceConfig> operator&(const SliceConfig& a, const SliceConfig& b);
  // Places filled in either (b is only read where a is empty).
  friend std::shared_ptr<SliceConfig> operator|(const SliceConfig& a, const SliceConfig& b);

 private:
  std::array<bool, kPlaces> slices{};
};

// Content presets a configuration as a list of 8 truth values in place order, [true, false, ...], or as a bit
// number as the integer constructor reads it; null gives an empty one. Every field gets an object of its own.
template <>
struct Platform::FieldCodec<std::shared_ptr<SliceConfig>> {
  static void Read(std::shared_ptr<SliceConfig>& out, const nlohmann::json& j, Platform::LoadContext& ctx);
};
