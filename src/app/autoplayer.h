#pragma once
#include "platform/input.h"
#include "platform/math_types.h"

class Carrier;
class Pizza;
class Slot;

// Plays the kitchen through the touch screen, as a player's finger would: it drags to steer the cook to a
// pizza on the oven's rack, then to a station that takes it (or to the dumpster), and lifts the finger in front
// of it. After a level ends it taps to start the next one. It only reads the game's state; everything it does
// goes through the scripted touches.
class Autoplayer {
 public:
  explicit Autoplayer(Platform::ScriptedInput& input) : input_(input) {}

  // Queues the touch of the coming frame; call once before every frame.
  void Think();

  // Whether to tap after a level's end, starting the next (or the same) level.
  bool continueAfterEnd = true;

 private:
  struct Goal {
    Platform::Vector3 point{0, 0, 0};
    const Slot* dropAt = nullptr;  // put the carried pizza here once standing at point
  };
  // The station a pizza would do most good on (none when no station with a customer takes it).
  struct Place {
    const Slot* slot = nullptr;
    unsigned filled = 0;  // the station's filled places once the pizza is on
  };
  Goal Choose(const Carrier& cook) const;
  const Pizza* PizzaToFetch(const Carrier& cook) const;
  Place PlaceFor(const Pizza& pizza) const;
  void Steer(const Carrier& cook, const Goal& goal);
  void Touch(Platform::TouchPhase phase, Platform::Vector2 position);

  Platform::ScriptedInput& input_;
  bool fingerDown_ = false;
  int restFrames_ = 0;
  bool tapped_ = false;
};
