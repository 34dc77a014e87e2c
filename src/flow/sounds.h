#pragma once
// The sound effects the game plays, by their recipe names in content/sounds.
#include <array>
#include <string_view>

namespace Sounds {
inline constexpr std::string_view PickUp = "PickUp";      // the cook takes a pizza
inline constexpr std::string_view PutDown = "PutDown";    // a pizza lands on a station
inline constexpr std::string_view Refused = "Refused";    // the pizza wiggles in the hands: the slot refused it
inline constexpr std::string_view NothingHere = "NothingHere";  // the pizza wiggles: no slot ahead to put it on
inline constexpr std::string_view Flash = "Flash";        // colliding slices flash
inline constexpr std::string_view Pack = "Pack";          // a box grows round a whole pizza and closes
inline constexpr std::string_view Coin = "Coin";          // money for a delivery
inline constexpr std::string_view Dumpster = "Dumpster";  // a pizza thrown away, and its cost
inline constexpr std::string_view Bake = "Bake";          // the oven puts out a pizza
inline constexpr std::string_view Won = "Won";            // the level is finished
inline constexpr std::string_view Failed = "Failed";      // the level is lost
inline constexpr std::string_view Tap = "Tap";            // a tap on a control, or to go on after a level

inline constexpr std::array All{PickUp, PutDown, Refused, NothingHere, Flash, Pack, Coin, Dumpster, Bake, Won, Failed, Tap};
}  // namespace Sounds
