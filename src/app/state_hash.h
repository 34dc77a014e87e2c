#pragma once
#include <cstdint>
#include <string>

namespace Platform {
class Engine;
}

// A hash of the game's state: where the pizzas, characters and boxes are, every pizza's slices, the money and
// deliveries, the station queues, the level, the clock and the random source. Two sessions that end with the same hash
// ended in the same state.
std::uint64_t GameStateHash(const Platform::Engine& engine);
// The hash as 16 hex digits.
std::string FormatStateHash(std::uint64_t hash);
