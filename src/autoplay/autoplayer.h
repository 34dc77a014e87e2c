#pragma once
#include <vector>

#include "platform/input.h"
#include "platform/math_types.h"
#include "platform/ref.h"

class Carrier;
class Dumpster;
class JoystickInput;
class Level;
class Oven;
class Pizza;
class Slot;

// How one played level ended.
struct LevelResult {
  int level = 0;
  bool finished = false;  // false: failed
  int delivered = 0;
  int target = 0;
  float money = 0;        // at the end
  float lowestMoney = 0;  // lowest balance while playing
  double seconds = 0;     // game time from the level's first frame to its end
  bool ended = true;      // false: a trial gave up before the level ended (it then counts as lost)
};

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

  // Every level that ended while the autoplayer watched, in order.
  const std::vector<LevelResult>& Results() const { return results_; }

 private:
  void Watch();
  struct Kitchen {
    int sceneLoads = -1;
    const Level* level = nullptr;
    bool hadCook = false;  // a cook was found, so a dead reference means the scene went
    Platform::Ref<Carrier> cook;
    Platform::Ref<JoystickInput> joystick;
    std::vector<Platform::Ref<Oven>> ovens;
    Platform::Ref<Dumpster> bin;
  };
  const Kitchen& Lookups();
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
  const Slot* Primary() const;
  void Steer(const Carrier& cook, const Goal& goal);
  void Touch(Platform::TouchPhase phase, Platform::Vector2 position);

  Platform::ScriptedInput& input_;
  Kitchen kitchen_;
  std::vector<LevelResult> results_;
  mutable Platform::Ref<const Slot> primary_;  // the station being completed (a choice that persists)
  Platform::Ref<Level> watched_;               // the level being played, until its end is recorded
  LevelResult current_;
  bool fingerDown_ = false;
  int restFrames_ = 0;
  bool tapped_ = false;
};
