/*
 * Draws uniform numbers from a Mersenne Twister and keeps two streams as function-local statics,
 * each seeded from the clock at first use. The functions in Random forward to one of them and
 * CosmeticRandom hands out the other, so draws from one never shift the other.
 */
#include "engine/core/random.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace Platform {

namespace {
std::uint32_t ClockSeed() {
  return static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}
}  // namespace

float RandomStream::Value() {
  // Dividing by the largest draw makes both 0 and 1 reachable.
  return static_cast<float>(static_cast<double>(source_()) / std::numeric_limits<std::uint32_t>::max());
}

float RandomStream::Range(float min, float max) { return min + (max - min) * Value(); }

int RandomStream::Range(int min, int max) {
  // An empty range returns without drawing, so the stream does not advance, and the distribution
  // never gets bounds in the wrong order.
  if (max <= min) return min;
  return std::uniform_int_distribution<int>(min, max - 1)(source_);
}

Vector2 RandomStream::InsideUnitCircle() {
  const double angle = static_cast<double>(Value()) * 2.0 * 3.14159265358979323846;
  // Area grows with the square of the radius, so the root spreads points evenly: a draw of 0.25
  // gives radius 0.5, and that inner disc holds a quarter of the area.
  const double radius = std::sqrt(static_cast<double>(Value()));
  return {static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))};
}

std::uint64_t RandomStream::Digest() const {
  std::mt19937 copy = source_;
  const std::uint64_t high = copy();
  return high << 32 | copy();
}

RandomStream& CosmeticRandom() {
  // The constant keeps the two streams' seeds apart even if both read the same clock tick.
  static RandomStream stream(ClockSeed() ^ 0x9e3779b9u);
  return stream;
}

namespace Random {
namespace {
RandomStream& Source() {
  static RandomStream source(ClockSeed());
  return source;
}
}  // namespace

void Seed(std::uint32_t seed) { Source().Seed(seed); }
float Value() { return Source().Value(); }
float Range(float min, float max) { return Source().Range(min, max); }
int Range(int min, int max) { return Source().Range(min, max); }
Vector2 InsideUnitCircle() { return Source().InsideUnitCircle(); }
std::uint64_t StateDigest() { return Source().Digest(); }
RandomStream SavedState() { return Source(); }
void RestoreState(const RandomStream& state) { Source() = state; }
}  // namespace Random

}  // namespace Platform
