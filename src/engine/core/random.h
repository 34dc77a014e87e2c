#pragma once
#include <cstdint>
#include <random>

#include "engine/core/math_types.h"

namespace Platform {

// A stream of uniform random draws.
class RandomStream {
 public:
  explicit RandomStream(std::uint32_t seed) : source_(seed) {}
  void Seed(std::uint32_t seed) { source_.seed(seed); }
  // Uniform value in the closed range 0..1 (both ends can occur).
  float Value();
  // Uniform real in the closed range min..max.
  float Range(float min, float max);
  // Uniform integer from min inclusive to max exclusive; min when max <= min.
  int Range(int min, int max);
  // Uniform point inside the unit disc.
  Vector2 InsideUnitCircle();
  // A digest of the stream's state that does not advance it (two draws of a copy): equal digests mean the
  // streams will very likely draw the same from here on.
  std::uint64_t Digest() const;

 private:
  std::mt19937 source_;
};

// The stream for what only shows or sounds (customer looks, pitch variation, particles, idle fidgets). It is
// separate from the game's source, so a seed plays, logs and scores the same with or without them.
RandomStream& CosmeticRandom();

}  // namespace Platform

// The game's one random source: everything that changes play draws from it.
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
// The digest of the source's state (RandomStream::Digest).
std::uint64_t StateDigest();
// The whole state of the source, to draw the same again from a point (a level rebuilt by the live reload).
RandomStream SavedState();
void RestoreState(const RandomStream& state);

}  // namespace Platform::Random
