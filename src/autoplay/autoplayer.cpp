#include "autoplay/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/carrier.h"
#include "characters/player.h"
#include "flow/difficulty.h"
#include "flow/level.h"
#include "input/joystick_input.h"
#include "input/mobile_input.h"
#include "kitchen/counter.h"
#include "kitchen/dumpster.h"
#include "kitchen/oven.h"
#include "kitchen/pizza_box.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"
#include "platform/engine.h"
#include "platform/time.h"

using Platform::TouchPhase;
using Platform::Vector2;
using Platform::Vector3;

namespace {

// Where the cook stands to put onto a slot: on the kitchen side, just off the counter's edge.
constexpr float kStandOff = 1.05f;
// Close enough to a stand point, and facing the slot well enough, to lift the finger.
constexpr float kArrived = 0.3f;
constexpr float kFacing = 0.97f;  // cosine of about 14 degrees

// The screen as the touch tracker measures drags; before its first frame, the raw screen.
Vector2 Screen() {
  const Vector2 tracked = MobileInput::screenSize();
  if (tracked.x > 0 && tracked.y > 0) return tracked;
  return {static_cast<float>(Platform::Input::ScreenWidth()), static_cast<float>(Platform::Input::ScreenHeight())};
}

float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool Fits(const Slot& station, const Pizza& pizza) {
  if (!station.pizza || !station.box || station.box->packing()) return false;
  return (*station.pizza->config & *pizza.config)->Count() == 0;
}

}  // namespace

// The kitchen's cook, oven and bin, looked up once per loaded scene: scanning every component each frame would
// cost more than the rest of the bot.
const Autoplayer::Kitchen& Autoplayer::Lookups() {
  Platform::Engine& engine = Platform::Engine::Current();
  const Level* level = Level::current.get();
  const bool stale = kitchen_.sceneLoads != engine.SceneLoadCount() || kitchen_.level != level ||
                     (kitchen_.cook.get() == nullptr && kitchen_.hadCook);
  if (!stale) return kitchen_;
  kitchen_ = Kitchen{};
  kitchen_.sceneLoads = engine.SceneLoadCount();
  kitchen_.level = level;
  for (Carrier* carrier : engine.FindComponents<Carrier>()) {
    if (!carrier->player || !carrier->player->input) continue;
    if (auto* joystick = dynamic_cast<JoystickInput*>(carrier->player->input.get())) {
      kitchen_.cook = carrier;
      kitchen_.joystick = joystick;
      kitchen_.hadCook = true;
      break;
    }
  }
  for (Oven* oven : engine.FindComponents<Oven>()) kitchen_.ovens.emplace_back(oven);
  if (const auto bins = engine.FindComponents<Dumpster>(); !bins.empty()) kitchen_.bin = bins.front();
  return kitchen_;
}

void Autoplayer::Touch(TouchPhase phase, Vector2 position) {
  input_.TouchFrame(phase, position);
  fingerDown_ = phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary;
}

// Follows the level in play: its lowest money while it runs, and its result once it ends.
void Autoplayer::Watch() {
  Level* level = Level::current.get();
  if (!level) return;
  if (watched_.get() != level) {
    if (level->state != Level::GameState::Playing) return;
    watched_ = level;
    current_ = LevelResult{};
    current_.level = level->number;
    current_.seconds = Platform::Time::GameTime();
    current_.lowestMoney = Register::main ? Register::main->Money() : 0;
    return;
  }
  if (!Register::main) return;
  current_.lowestMoney = std::min(current_.lowestMoney, Register::main->Money());
  if (level->state == Level::GameState::Playing) return;
  current_.finished = level->state == Level::GameState::Finished;
  current_.delivered = Register::main->Delivered();
  current_.target = Register::main->Target();
  current_.money = Register::main->Money();
  current_.seconds = Platform::Time::GameTime() - current_.seconds;
  results_.push_back(current_);
  watched_.reset();
}

void Autoplayer::Think() {
  Watch();
  if (input_.Pending() > 0) return;  // a tap is still being played
  const Vector2 centre = Screen() * 0.5f;
  const Kitchen& kitchen = Lookups();
  // The register hands the cook the disabled source at the end; until then the cook steers with the joystick.
  Carrier* cook = kitchen.cook.get();
  if (cook && (!cook->player || cook->player->input.get() != kitchen.joystick.get())) cook = nullptr;
  const bool ended = Level::current && (Level::current->state == Level::GameState::Finished ||
                                        Level::current->state == Level::GameState::Failed);
  if (!cook || !Level::current || ended) {
    if (fingerDown_) return Touch(TouchPhase::Cancelled, centre);
    // A short pause, then one tap to start the next level.
    if (ended && continueAfterEnd && !tapped_ && ++restFrames_ > 30) {
      input_.Tap(centre);
      tapped_ = true;
      return;
    }
    if (!ended) {
      restFrames_ = 0;
      tapped_ = false;
    }
    input_.Idle(1);
    return;
  }
  tapped_ = false;
  restFrames_ = 0;
  Steer(*cook, Choose(*cook));
}

// The station being completed. It stays the same until it packs (or loses its last customer), so that slices
// parked elsewhere do not pull the work apart; then, and while it is still empty, the fullest station with a
// customer takes over.
const Slot* Autoplayer::Primary() const {
  const Slot* current = primary_.get();
  const unsigned held = current && current->pizza ? current->pizza->config->Count() : 0;
  if (current && !current->queue.empty() && current->box && !current->box->packing() && held > 0 &&
      held < SliceConfig::kPlaces)
    return current;
  current = nullptr;
  for (const auto& ref : Counter::manager->slots) {
    const Slot* station = ref.get();
    if (!station || station->queue.empty() || !station->box || station->box->packing()) continue;
    if (!current || station->pizza->config->Count() > current->pizza->config->Count()) current = station;
  }
  primary_ = current;
  return current;
}

Autoplayer::Place Autoplayer::PlaceFor(const Pizza& pizza) const {
  // Work on one station at a time: the primary takes every pizza that fits it. Other pizzas are parked on
  // another station rather than paid for in the dumpster, but the oven avoids starting pizzas on places the
  // stations hold, so a parked pizza can stop the oven baking what the primary misses.
  Place best;
  if (!Counter::manager) return best;
  const Slot* primary = Primary();
  if (!primary) return best;
  if (Fits(*primary, pizza)) return {primary, primary->pizza->config->Count() + pizza.config->Count()};

  // Which of the primary's gaps other stations already cover, and so how much parking a pizza there would cost.
  const float matchProb = Difficulty::manager ? Difficulty::manager->matchProb() : 1.0f;
  const bool nearlyBroke = Register::main && Register::main->Money() <= -12;
  unsigned coveredElsewhere = 0;
  for (const auto& ref : Counter::manager->slots)
    if (ref && ref.get() != primary)
      for (unsigned i = 0; i < SliceConfig::kPlaces; ++i)
        if ((*ref->pizza->config)[i]) coveredElsewhere |= 1u << i;
  unsigned gaps = 0, pizzaPlaces = 0;
  for (unsigned i = 0; i < SliceConfig::kPlaces; ++i) {
    if (!(*primary->pizza->config)[i]) gaps |= 1u << i;
    if ((*pizza.config)[i]) pizzaPlaces |= 1u << i;
  }
  const bool coversGaps = (pizzaPlaces & gaps) != 0;
  const bool leavesAGapOpen = (gaps & ~(coveredElsewhere | pizzaPlaces)) != 0;
  // Where the oven only leans away from what stations hold, a parked pizza costs little and saves the dumpster's
  // price. Where it avoids them completely (the first levels), parking on the primary's gaps would stop it baking
  // them, so only a pizza on places the primary already holds is parked, or, close to failing, one that leaves a
  // gap of the primary free for the oven to favour.
  const bool mayPark = !coversGaps || matchProb >= 0.1f || (nearlyBroke && leavesAGapOpen);
  if (!mayPark) return best;
  // Prefer a station with customers, where the slices may still be delivered; a station nobody waits at only
  // takes slices the primary already holds, which changes nothing for the oven.
  for (const auto& ref : Counter::manager->slots) {
    const Slot* station = ref.get();
    if (!station || station == primary || !Fits(*station, pizza)) continue;
    const bool waiting = !station->queue.empty();
    const unsigned filled = station->pizza->config->Count() + pizza.config->Count();
    if (!waiting && (coversGaps || filled == SliceConfig::kPlaces)) continue;
    const bool better = !best.slot || (waiting && best.slot->queue.empty()) ||
                        (waiting == !best.slot->queue.empty() && filled > best.filled);
    if (better) best = {station, filled};
  }
  return best;
}

const Pizza* Autoplayer::PizzaToFetch(const Carrier& cook) const {
  const Vector3 here = cook.Node().Position();
  const Pizza* chosen = nullptr;
  float chosenDistance = std::numeric_limits<float>::max();
  for (const auto& ovenRef : kitchen_.ovens) {
    const Oven* oven = ovenRef.get();
    if (!oven) continue;
    // Pizzas that fit nowhere stay on the rack: a full oven bins its oldest one at the next bake, for the same
    // price as the dumpster, and the cook stays free for a pizza that fits.
    for (const auto& ref : oven->products) {
      const Pizza* pizza = ref.get();
      if (!pizza || !pizza->pickable || !PlaceFor(*pizza).slot) continue;
      const float d = FlatDistance(here, pizza->Node().Position());
      if (d < chosenDistance) {
        chosen = pizza;
        chosenDistance = d;
      }
    }
  }
  return chosen;
}

Autoplayer::Goal Autoplayer::Choose(const Carrier& cook) const {
  if (const Pizza* carried = cook.pizza.get()) {
    const Slot* place = PlaceFor(*carried).slot;
    if (!place) {
      place = kitchen_.bin.get();
    }
    if (place) return {place->position() - Vector3(kStandOff, 0, 0), place};
  } else if (const Pizza* pizza = PizzaToFetch(cook)) {
    return {pizza->Node().Position(), nullptr};
  }
  // Nothing worth doing: wait in front of the rack's first place.
  for (const auto& ovenRef : kitchen_.ovens)
    if (const Oven* oven = ovenRef.get())
      return {oven->Node().Position() + oven->Node().Forward() * 2.0f + Vector3(1.2f, 0, 0), nullptr};
  return {cook.Node().Position(), nullptr};
}

void Autoplayer::Steer(const Carrier& cook, const Goal& goal) {
  const Vector2 centre = Screen() * 0.5f;
  const Vector3 here = cook.Node().Position();
  const float distance = FlatDistance(here, goal.point);

  if (goal.dropAt && distance < kArrived && glm::dot(cook.Node().Forward(), Vector3(1, 0, 0)) > kFacing) {
    // Lifting the finger is the carrier's action: it puts the pizza onto what is straight ahead.
    if (fingerDown_) return Touch(TouchPhase::Ended, centre);
  }
  if (!fingerDown_) return Touch(TouchPhase::Began, centre);

  Vector3 heading = goal.point - here;
  heading.y = 0;
  float strength = std::clamp(distance / 1.5f, 0.35f, 1.0f);
  if (goal.dropAt && distance < 0.8f) {
    // Lean into the counter: the push turns the cook to face the slot.
    heading = Vector3(1, 0, goal.point.z - here.z);
    strength = 0.5f;
  }
  if (glm::length(heading) < 1e-4f) return Touch(TouchPhase::Stationary, centre);
  heading = glm::normalize(heading);

  // The joystick answers a drag d with v = sensitivity * d / screen per axis and steers with v * |v|.
  const JoystickInput* joystick = kitchen_.joystick.get();
  const float sensitivity = joystick ? joystick->sensitivity : 1.0f;
  const Vector2 screen = Screen();
  const float reach = std::sqrt(strength);
  const Vector2 drag(heading.x * reach * screen.x / sensitivity, heading.z * reach * screen.y / sensitivity);
  Touch(TouchPhase::Moved, centre + drag);
}
