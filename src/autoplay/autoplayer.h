#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "autoplay/level_watcher.h"
#include "autoplay/oven_odds.h"
#include "autoplay/rack_odds.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/input/input.h"

class Carrier;
class Dumpster;
class JoystickInput;
class Level;
class Oven;
class Pizza;
class Slot;

// Plays the kitchen through the touch screen, as a player's finger would: it drags to steer the cook to a
// pizza on the oven's rack, then to a station that takes it (or to the dumpster), and lifts the finger in front
// of it. After a level ends it taps to start the next one. It only reads the game's state; everything it does
// goes through the scripted touches.
class Autoplayer {
 public:
  explicit Autoplayer(Platform::ScriptedInput& input) : input_(input) {}

  // Queues the touch of the coming frame; call once before every frame. While the game is paused it does
  // nothing.
  void Think();

  // Whether to tap after a level's end, starting the next (or the same) level.
  bool continueAfterEnd = true;

  // One thing the bot may do next: fetch a rack pizza or wait (no pizza) while empty-handed; put the carried
  // pizza on a station, or in the bin (no station).
  struct Option {
    const Pizza* pizza = nullptr;
    const Slot* station = nullptr;
    friend bool operator==(const Option&, const Option&) = default;
  };
  // When set, called each time the bot settles on something else to do, with every option it had and the index
  // of its own choice; the option returned is followed until it is done or no longer possible. For looking into
  // a level afterwards: what other choices would have made of the same seed.
  std::function<size_t(const std::vector<Option>& options, size_t chosen)> decide;

  // Every level that ended while the autoplayer watched, in order.
  const std::vector<LevelResult>& Results() const { return watcher_.Results(); }

 private:
  // Everything the bot's choice reads from the kitchen, but where the cook and the pizzas stand: the carried
  // pizza, the money's slices to lose, whether one delivery is left, the stations and the rack.
  struct Situation {
    struct Station {
      const Slot* slot = nullptr;
      bool present = false;  // has a pizza and a box
      unsigned mask = 0;
      std::size_t customers = 0;  // waiting, counted up to two
      bool packing = false;
      friend bool operator==(const Station&, const Station&) = default;
    };
    struct RackPizza {
      const Pizza* pizza = nullptr;
      unsigned mask = 0;
      friend bool operator==(const RackPizza&, const RackPizza&) = default;
    };
    const Pizza* carried = nullptr;
    unsigned carriedMask = 0;
    int slicesLeft = 0;
    bool lastDelivery = false;
    std::vector<Station> stations;
    std::vector<RackPizza> rack;
    friend bool operator==(const Situation&, const Situation&) = default;
  };
  // The bot's choice for a situation. Carrying: the station for the pizza (none: the bin). Empty-handed: the
  // pizza the rack's odds chose, or, when they do not serve, every rack pizza worth fetching with its gain, to be
  // picked by gain and then by distance as the cook moves.
  struct Plan {
    const Slot* station = nullptr;
    std::optional<const Pizza*> rackChoice;
    struct Candidate {
      const Pizza* pizza;
      double gain;
    };
    std::vector<Candidate> candidates;
  };
  struct Kitchen {
    int sceneLoads = -1;
    const Level* level = nullptr;
    bool hadCook = false;  // a cook was found, so a dead reference means the scene went
    Platform::Ref<Carrier> cook;
    Platform::Ref<JoystickInput> joystick;
    std::vector<Platform::Ref<Oven>> ovens;
    Platform::Ref<Dumpster> bin;
    mutable std::unique_ptr<OvenOdds> odds;  // made on first use, for the level's match factor
    struct Choice {
      int station = -1;  // index into the stations; -1: lose the pizza
      double gain = 0;
    };
    // Choices already weighed, by pizza, money and stations.
    mutable std::unordered_map<std::string, Choice> choices;
    // Odds with the rack played out, for two or three stations, by how many and which of them deliver.
    mutable std::array<std::unique_ptr<RackOdds>, 16> rackModels;
    // The kitchen as the last choice saw it, and what was made of it: weighed again only once it changes.
    mutable Situation seen;
    mutable Situation now;  // read every frame into the same buffers
    mutable bool planned = false;
    mutable Plan plan;
  };
  const Kitchen& Lookups();
  struct Goal {
    Platform::Vector3 point{0, 0, 0};
    const Slot* dropAt = nullptr;  // put the carried pizza here once standing at point
  };
  // Where a pizza does most good: a station, or none when it is best lost.
  struct Place {
    const Slot* slot = nullptr;
    double gain = 0;  // what putting it there saves over losing it
  };
  // A station as the odds see it.
  struct StationView {
    const Slot* slot;
    unsigned mask;  // filled places
    bool delivers;  // a customer waits
    bool takes;     // not packing
  };
  std::vector<StationView> Stations() const;
  // The pairs of stations (indexes) whose odds are played out.
  static std::vector<std::array<size_t, 2>> Pairs(const std::vector<StationView>& stations);
  // The expected cost of going on from the stations until the next delivery, playing out the pair that gives
  // the least (the others only weigh on the oven), with `budget` slices to lose; for a rich cook the slices
  // lost on average.
  double StateCost(const std::vector<StationView>& stations, const std::vector<std::array<size_t, 2>>& pairs,
                   int budget, bool rich) const;
  Goal Choose(const Carrier& cook) const;
  Goal GoalFor(const Carrier& cook, const Option& option) const;
  // The bot's own choice, and, when `decide` is set, what it makes of it.
  Option Decide(const Carrier& cook) const;
  std::vector<Option> Options(const Carrier& cook) const;
  // Of the planned candidates, the pizza to fetch from where the cook stands.
  const Pizza* PizzaToFetch(const Carrier& cook) const;
  // Reads the situation into kitchen_.now; true when it differs from the one last planned for.
  bool SituationChanged(const Carrier& cook) const;
  // The bot's own choice, weighed again only when the situation changed.
  Option Own(const Carrier& cook) const;
  Place PlaceFor(const Pizza& pizza) const;
  // Slices that may still be lost before the level fails, counting those on their way to the bin as lost.
  int SlicesLeft() const;
  // The same with a few slices the rack keeps from being paid for, for odds that leave the rack out.
  int SlicesToSpare() const;
  // Calls f(pizza) for every pizza on the ovens' racks, youngest first.
  template <class F>
  void ForEachOnRack(F&& f) const;
  // Follows the pizzas that leave the rack or the hands for the bin, until they land and are charged.
  void WatchBinning(const Carrier& cook);
  OvenOdds& Odds() const;
  // The odds with the rack played out, when they serve for these stations (two or three, all taking, few places
  // open).
  RackOdds* RackModel(const std::vector<StationView>& stations) const;
  // The horizontal direction square to the rack, towards the counter.
  Platform::Vector3 RackSide() const;
  // The places on the oven's rack (the kitchen has one oven), at least one.
  size_t RackPlaces() const;
  // The pizzas on the rack that can be taken, youngest first.
  std::vector<const Pizza*> RackPizzas() const;
  // What to do with the rack (and the carried pizza): the pizza to take and the station for it (none: the bin);
  // no pizza to leave everything as it is. Empty when the rack's odds do not serve.
  struct Move {
    const Pizza* pizza = nullptr;
    const Slot* station = nullptr;
  };
  std::optional<Move> RackMove(const std::vector<const Pizza*>& rack, const Pizza* carried) const;
  void Steer(const Carrier& cook, const Goal& goal);
  void Touch(Platform::TouchPhase phase, Platform::Vector2 position);
  Platform::Vector2 Screen() const;
  Platform::Vector2 Centre() const;

  Platform::ScriptedInput& input_;
  Kitchen kitchen_;
  LevelWatcher watcher_;
  bool fingerDown_ = false;
  Platform::Vector2 touchAt_{0, 0};       // where the finger last was
  Platform::Vector2 anchor_{0, 0};        // where it went down
  Platform::Vector2 anchorScreen_{0, 0};  // the screen size anchor_ is measured on
  // The choice `decide` was last asked about (and whether the cook carried a pizza then), and the option it made
  // the bot follow instead.
  mutable std::optional<Option> asked_;
  mutable bool askedWhileCarrying_ = false;
  mutable std::optional<Option> forced_;
  mutable bool forcedWhileCarrying_ = false;
  mutable Platform::Ref<const Pizza> forcedPizza_;
  mutable std::vector<const Pizza*> forcedRack_;  // the rack when a wait was forced
  // The pizzas on their way to the bin, and what that needs of the frame before: the rack, the carried pizza
  // and where the finger was last lifted.
  struct Binning {
    std::vector<Platform::Ref<const Pizza>> flying;
    int slices = 0;
    std::vector<Platform::Ref<const Pizza>> onRack;
    Platform::Ref<const Pizza> carried;
    const Slot* droppedAt = nullptr;
  };
  Binning binning_;
  int restFrames_ = 0;
  bool tapped_ = false;
};
