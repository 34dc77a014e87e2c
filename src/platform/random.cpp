/*
 * Draws all values from one Mersenne Twister, so after Seed the same calls in the same order
 * repeat the same values.
 */
#include "platform/random.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

namespace Platform::Random {
namespace {

std::mt19937& Source() {
  static std::mt19937 source(
      static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  return source;
}

}  // namespace

void Seed(std::uint32_t seed) { Source().seed(seed); }

float Value() {
  // Dividing by the largest draw makes both 0 and 1 reachable.
  return static_cast<float>(static_cast<double>(Source()()) / std::numeric_limits<std::uint32_t>::max());
}

float Range(float min, float max) { return min + (max - min) * Value(); }

int Range(int min, int max) {
  // The distribution needs its lower bound to be at most its upper one, so an empty range returns
  // early, without using up a draw. Range(0, 3) gives 0, 1 or 2.
  if (max <= min) return min;
  return std::uniform_int_distribution<int>(min, max - 1)(Source());
}

Vector2 InsideUnitCircle() {
  const double angle = static_cast<double>(Value()) * 2.0 * 3.14159265358979323846;
  // The area within a radius grows with its square, so the root spreads points evenly: a draw of
  // 0.25 gives radius 0.5, which encloses a quarter of the disc.
  const double radius = std::sqrt(static_cast<double>(Value()));
  return {static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))};
}

}  // namespace Platform::Random
