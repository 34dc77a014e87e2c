#pragma once
#include <cstdint>

#include "platform/math_types.h"

namespace Platform::Random {

// Reseeds the one global source; without a call it is seeded from the clock.
void Seed(std::uint32_t seed);
// Uniform value in the closed range 0..1 (both ends can occur).
float Value();
// Uniform real in the closed range min..max.
float Range(float min, float max);
// Uniform integer from min inclusive to max exclusive; min when max <= min.
int Range(int min, int max);
// Uniform point inside the unit disc.
Vector2 InsideUnitCircle();

}  // namespace Platform::Random
