#include "autoplay/autoplayer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "characters/carrier.h"
#include "characters/player.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "flow/difficulty.h"
#include "flow/level.h"
#include "input/joystick_input.h"
#include "kitchen/counter.h"
#include "kitchen/dumpster.h"
#include "kitchen/oven.h"
#include "kitchen/pizza_box.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"

using Platform::TouchPhase;
using Platform::Vector2;
using Platform::Vector3;

namespace {

// Where the cook stands to put onto a slot: on the kitchen side, just off the counter's edge.
constexpr float kStandOff = 1.05f;
// Close enough to a stand point, and facing the slot well enough, to lift the finger.
constexpr float kArrived = 0.3f;
constexpr float kFacing = 0.97f;  // cosine of about 14 degrees
// Slices the rack keeps from being paid for when a delivery comes in time.
constexpr int kDeferredSlices = 2;
// What a delivery made now rather than later is worth, in slices: enough to break a tie.
constexpr double kSoonerDelivery = 1e-3;
// Places open on the stations together up to which the rack's waiting place, and failing, are played out.
constexpr int kRackModelHoles = 10;
// A rack pizza is approached from this far out on the counter's side, once within this distance of the line
// square to the rack through it.
constexpr float kApproachDistance = 1.6f;
constexpr float kSquareApproach = 0.35f;
// The finger moves once its aim is this many pixels away from where it is.
constexpr float kStillPixels = 3;

float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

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
  binning_ = {};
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
  touchAt_ = position;
  if (phase == TouchPhase::Began) anchor_ = position;
  fingerDown_ = phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary;
}

// The screen of the frame the queued touches go to: the touch tracker measures their drags against it, from the
// first frame on and in the frame the screen changes size.
Vector2 Autoplayer::Screen() const { return input_.ScreenSize(); }

// The middle of the screen, on a whole pixel.
Vector2 Autoplayer::Centre() const { return glm::floor(Screen() * 0.5f); }

void Autoplayer::Think() {
  // A player's finger leaves a paused game alone; what is queued waits for the game to go on.
  if (Platform::Engine::Current().Paused()) return;
  // The window was resized: the touch tracker scales the finger's points with the screen, so that a drag keeps
  // its share of it, and the bot steers from the point the tracker anchors at.
  const Vector2 screen = Screen();
  if (fingerDown_ && screen != anchorScreen_ && anchorScreen_.x > 0 && anchorScreen_.y > 0)
    anchor_ *= screen / anchorScreen_;
  anchorScreen_ = screen;
  watcher_.Watch();
  if (input_.Pending() > 0) return;  // a tap is still being played
  const Vector2 centre = Centre();
  const Kitchen& kitchen = Lookups();
  // The register hands the cook the disabled source at the end; until then the cook steers with the joystick.
  Carrier* cook = kitchen.cook.get();
  if (cook && (!cook->player || cook->player->input.get() != kitchen.joystick.get())) cook = nullptr;
  const bool ended = Level::current && (Level::current->state == Level::GameState::Finished ||
                                        Level::current->state == Level::GameState::Failed);
  if (!cook || !Level::current || ended) {
    if (fingerDown_) return Touch(TouchPhase::Cancelled, touchAt_);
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
  WatchBinning(*cook);
  Steer(*cook, Choose(*cook));
}

template <class F>
void Autoplayer::ForEachOnRack(F&& f) const {
  // Youngest first: the rack's index 0 is the newest pizza.
  for (const auto& ovenRef : kitchen_.ovens)
    if (const Oven* oven = ovenRef.get())
      for (const auto& ref : oven->products)
        if (const Pizza* pizza = ref.get()) f(*pizza);
}

void Autoplayer::WatchBinning(const Carrier& cook) {
  // A pizza that left the rack but not into the hands was pushed off by a bake; one that left the hands went
  // where the finger was lifted.
  const Pizza* carried = cook.pizza.get();
  auto gone = [&](const Platform::Ref<const Pizza>& ref) {
    const Pizza* pizza = ref.get();
    bool onRack = false;
    ForEachOnRack([&](const Pizza& p) { onRack = onRack || &p == pizza; });
    return pizza && pizza != carried && !onRack;
  };
  Binning& b = binning_;
  for (const auto& ref : b.onRack)
    if (gone(ref)) b.flying.emplace_back(ref);
  if (b.carried && gone(b.carried) && b.droppedAt == kitchen_.bin.get()) b.flying.emplace_back(b.carried);
  std::erase_if(b.flying, [](const Platform::Ref<const Pizza>& ref) { return !ref; });  // landed and charged
  b.slices = 0;
  for (const auto& ref : b.flying) b.slices += static_cast<int>(ref->config->Count());

  b.onRack.clear();
  ForEachOnRack([&b](const Pizza& pizza) { b.onRack.emplace_back(&pizza); });
  b.carried = carried;
}

namespace {

unsigned Mask(const SliceConfig& config) {
  unsigned mask = 0;
  for (unsigned i = 0; i < SliceConfig::kPlaces; ++i)
    if (config[i]) mask |= 1u << i;
  return mask;
}

int Holes(unsigned mask) { return 8 - std::popcount(mask); }

}  // namespace

// Slices that may still be lost while the money stays above the failing line. Pizzas on their way to the bin
// are charged only as they land, a second or so later: their slices count as lost already.
int Autoplayer::SlicesLeft() const {
  const float money = Register::main ? Register::main->Money() : 0;
  return SlicesToLose(money) - binning_.slices;
}

// The same, and a few more, for odds that leave the rack out: a pizza left on the rack costs nothing until a
// bake pushes it off, so the last ones lost before a delivery are not paid for.
int Autoplayer::SlicesToSpare() const { return SlicesLeft() + kDeferredSlices; }

OvenOdds& Autoplayer::Odds() const {
  if (!kitchen_.odds) {
    const float matchProb = Difficulty::manager ? Difficulty::manager->matchProb() : 1.0f;
    const bool multi = !Level::current || Level::current->number != 1;
    kitchen_.odds = std::make_unique<OvenOdds>(matchProb, multi);
  }
  return *kitchen_.odds;
}

std::vector<Autoplayer::StationView> Autoplayer::Stations() const {
  std::vector<StationView> stations;
  if (!Counter::manager) return stations;
  // A station nobody waits at any more keeps whatever is put on it for the rest of the level, steering the oven
  // away from those places for every delivery still to come; it only takes pizzas for the last one.
  const bool lastDelivery = !Register::main || Register::main->Target() - Register::main->Delivered() <= 1;
  for (const auto& ref : Counter::manager->slots) {
    const Slot* slot = ref.get();
    if (!slot || !slot->pizza || !slot->box) continue;
    StationView view{slot, Mask(*slot->pizza->config), !slot->queue.empty(), !slot->box->packing()};
    if (view.takes && !view.delivers && !lastDelivery) view.takes = false;
    if (slot->box->packing()) {
      // A station packing is as good as empty: it takes nothing until its box is gone, and then serves the
      // next in line.
      view.mask = 0;
      view.delivers = slot->queue.size() > 1;
    }
    stations.push_back(view);
  }
  return stations;
}

std::vector<std::array<size_t, 2>> Autoplayer::Pairs(const std::vector<StationView>& stations) {
  // Every pair of up to three stations; with more, playing out every pair costs too much, and the two
  // nearest a delivery (those with a customer first, then the fuller) are played out.
  std::vector<std::array<size_t, 2>> pairs;
  if (stations.size() <= 3) {
    for (size_t i = 0; i < stations.size(); ++i)
      for (size_t j = i + 1; j < stations.size(); ++j) pairs.push_back({i, j});
    if (stations.size() == 1) pairs.push_back({0, 0});
    return pairs;
  }
  std::vector<size_t> order(stations.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    if (stations[x].delivers != stations[y].delivers) return stations[x].delivers;
    return std::popcount(stations[x].mask) > std::popcount(stations[y].mask);
  });
  pairs.push_back({order[0], order[1]});
  return pairs;
}

double Autoplayer::StateCost(const std::vector<StationView>& stations, const std::vector<std::array<size_t, 2>>& pairs,
                             int budget, bool rich) const {
  // The best of the pairs to work on, with the other stations only weighing on the oven. A rich cook counts
  // the slices lost only.
  double best = -1;
  std::vector<OvenOdds::Station> working;
  std::vector<unsigned> held;
  for (const auto& pair : pairs) {
    working.clear();
    held.clear();
    for (size_t k = 0; k < stations.size(); ++k) {
      if (k == pair[0] || k == pair[1]) {
        working.push_back({stations[k].mask, stations[k].delivers});
      } else {
        held.push_back(stations[k].mask);
      }
    }
    if (std::none_of(working.begin(), working.end(), [](const OvenOdds::Station& w) { return w.delivers; })) continue;
    const double c = rich ? Odds().Lost(working, held) : Odds().Cost(working, held, budget);
    if (best < 0 || c < best) best = c;
  }
  return std::max(best, 0.0);  // no station to deliver to: nothing to gain or lose
}

RackOdds* Autoplayer::RackModel(const std::vector<StationView>& stations) const {
  // Two or three stations, all taking, and few enough places open that playing the rack out stays quick.
  // A cook whose money keeps failing far off plays on the simpler odds.
  if (stations.size() < 2 || stations.size() > RackOdds::kMostStations) return nullptr;
  int holes = 0;
  int key = 0;
  bool delivers[RackOdds::kMostStations] = {};
  for (size_t i = 0; i < stations.size(); ++i) {
    if (!stations[i].takes) return nullptr;
    holes += Holes(stations[i].mask);
    delivers[i] = stations[i].delivers;
    key |= static_cast<int>(stations[i].delivers) << i;
  }
  if (holes > kRackModelHoles) return nullptr;
  if (SlicesLeft() >= RackOdds::kMostBudget) return nullptr;
  key |= static_cast<int>(stations.size() - 2) << 3;
  auto& model = kitchen_.rackModels[static_cast<size_t>(key)];
  if (!model) {
    const float matchProb = Difficulty::manager ? Difficulty::manager->matchProb() : 1.0f;
    const bool multi = !Level::current || Level::current->number != 1;
    model = std::make_unique<RackOdds>(matchProb, multi, std::span(delivers, stations.size()));
  }
  return model.get();
}

Vector3 Autoplayer::RackSide() const {
  // Square to the rack's line (the oven's forward axis), towards the stations.
  for (const auto& ovenRef : kitchen_.ovens) {
    const Oven* oven = ovenRef.get();
    if (!oven) continue;
    const Vector3 forward = oven->Node().Forward();
    Vector3 side(forward.z, 0, -forward.x);
    if (glm::length(side) < 1e-4f) break;
    side = glm::normalize(side);
    if (Counter::manager && !Counter::manager->slots.empty() && Counter::manager->slots.front()) {
      const Vector3 toCounter = Counter::manager->slots.front()->position() - oven->Node().Position();
      if (toCounter.x * side.x + toCounter.z * side.z < 0) side = -side;
    }
    return side;
  }
  return {1, 0, 0};
}

size_t Autoplayer::RackPlaces() const {
  for (const auto& ovenRef : kitchen_.ovens)
    if (const Oven* oven = ovenRef.get()) return std::max<size_t>(1, oven->products.size());
  return 1;
}

std::vector<const Pizza*> Autoplayer::RackPizzas() const {
  std::vector<const Pizza*> pizzas;
  ForEachOnRack([&pizzas](const Pizza& pizza) {
    if (pizza.pickable) pizzas.push_back(&pizza);
  });
  return pizzas;
}

std::optional<Autoplayer::Move> Autoplayer::RackMove(const std::vector<const Pizza*>& rack,
                                                     const Pizza* carried) const {
  const std::vector<StationView> stations = Stations();
  RackOdds* odds = RackModel(stations);
  if (!odds) return std::nullopt;
  std::vector<unsigned> held;
  for (const StationView& s : stations) held.push_back(s.mask);
  const int budget = SlicesLeft();
  // The cost once `spent` slices are binned now and the pizzas `left` (youngest first) stay on the rack. The odds
  // play out one waiting pizza, the best of those that stay. A rack of more places keeps the others too, at no
  // cost while the cook deals with a pizza a bake, and leaving their chances out only makes the cost a bound from
  // above. Those the next bake finds no place for are pushed off, oldest first.
  const size_t stay = RackPlaces() - 1;
  auto cost = [&](const std::vector<unsigned>& masks, const std::vector<unsigned>& left, int spent) {
    int lost = spent;
    for (size_t i = stay; i < left.size(); ++i) lost += std::popcount(left[i]);
    const size_t staying = std::min(stay, left.size());
    double least = staying == 0 ? odds->After(masks, 0, budget - lost) : std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < staying; ++i) least = std::min(least, odds->After(masks, left[i], budget - lost));
    return lost + least;
  };
  std::vector<unsigned> masks;
  for (const Pizza* pizza : rack) masks.push_back(Mask(*pizza->config));

  Move best;
  double bestCost = std::numeric_limits<double>::infinity();
  auto consider = [&](const Pizza* pizza, const Slot* station, double c) {
    if (c < bestCost - 1e-6) {
      best = {pizza, station};
      bestCost = c;
    }
  };
  // Every station the pizza fits, with the others as they are and `left` on the rack. A pizza that completes a
  // station goes there at once: the odds see nothing to lose in keeping it for later, but the delivery waits.
  std::vector<unsigned> after;
  auto considerPuts = [&](const Pizza* pizza, unsigned x, const std::vector<unsigned>& left) {
    for (size_t i = 0; i < stations.size(); ++i) {
      if (held[i] & x) continue;
      after = held;
      after[i] |= x;
      const bool completes = after[i] == 0xFF && stations[i].delivers;
      consider(pizza, stations[i].slot, cost(after, left, 0) - (completes ? kSoonerDelivery : 0));
    }
  };
  if (carried) {
    const unsigned x = Mask(*carried->config);
    consider(carried, nullptr, cost(held, masks, std::popcount(x)));  // binned
    considerPuts(carried, x, masks);
    return best;
  }
  consider(nullptr, nullptr, cost(held, masks, 0));
  for (size_t i = 0; i < rack.size(); ++i) {
    std::vector<unsigned> left = masks;
    left.erase(left.begin() + static_cast<long>(i));
    considerPuts(rack[i], masks[i], left);
    // Or fetch it for the bin, so that an older pizza beside it stays on the rack instead of being pushed off.
    consider(rack[i], nullptr, cost(held, left, std::popcount(masks[i])));
  }
  return best;
}

Autoplayer::Place Autoplayer::PlaceFor(const Pizza& pizza) const {
  // Every station the pizza fits, and losing it (leaving it for the oven to bin, or binning it, at 2 money a
  // slice), are weighed by what the oven's odds make of the stations afterwards.
  const std::vector<StationView> stations = Stations();
  const unsigned added = Mask(*pizza.config);
  const int spare = SlicesToSpare();

  std::string key;
  key.push_back(static_cast<char>(added));
  key.push_back(static_cast<char>(std::clamp(spare, -1, 100)));
  for (const StationView& s : stations) {
    key.push_back(static_cast<char>(s.mask));
    key.push_back(static_cast<char>(s.delivers | s.takes << 1));
  }
  auto [it, made] = kitchen_.choices.try_emplace(key);
  // A pizza no station takes is lost whatever the odds say.
  const bool fits = std::any_of(stations.begin(), stations.end(),
                                [added](const StationView& s) { return s.takes && !(s.mask & added); });
  if (made && fits) {
    const int slices = std::popcount(added);
    // Failing is weighed while the money is short and some pair is near a delivery (where it is decided, and
    // where playing it out stays quick); otherwise the slices lost count alone.
    const auto pairs = Pairs(stations);
    int open = 16;
    for (const auto& pair : pairs)
      open = std::min(open, Holes(stations[pair[0]].mask) + (pair[0] != pair[1] ? Holes(stations[pair[1]].mask) : 0));
    const bool rich = spare - slices >= OvenOdds::kMostBudget || open > kRackModelHoles;
    const double lose = slices + StateCost(stations, pairs, spare - slices, rich);
    Kitchen::Choice& choice = it->second;
    double best = lose;
    for (size_t i = 0; i < stations.size(); ++i) {
      if (!stations[i].takes || (stations[i].mask & added)) continue;
      std::vector<StationView> after = stations;
      after[i].mask |= added;
      // Each kitchen is weighed by its own pairs: with four stations or more, a put can make another station
      // one of the two nearest a delivery. (With fewer, every pair is played out either way.)
      const double cost = StateCost(after, Pairs(after), spare, rich);
      if (cost < best - 1e-6) {
        best = cost;
        choice.station = static_cast<int>(i);
      }
    }
    choice.gain = lose - best;
  }
  const Kitchen::Choice& choice = it->second;
  if (choice.station < 0) return {};
  return {stations[static_cast<size_t>(choice.station)].slot, choice.gain};
}

bool Autoplayer::SituationChanged(const Carrier& cook) const {
  Situation& now = kitchen_.now;
  now.carried = cook.pizza.get();
  now.carriedMask = now.carried ? Mask(*now.carried->config) : 0;
  now.slicesLeft = SlicesLeft();
  now.lastDelivery = !Register::main || Register::main->Target() - Register::main->Delivered() <= 1;
  now.stations.clear();
  if (Counter::manager)
    for (const auto& ref : Counter::manager->slots) {
      const Slot* slot = ref.get();
      Situation::Station& station = now.stations.emplace_back();
      station.slot = slot;
      station.present = slot && slot->pizza && slot->box;
      if (!station.present) continue;
      station.mask = Mask(*slot->pizza->config);
      station.customers = std::min<std::size_t>(slot->queue.size(), 2);
      station.packing = slot->box->packing();
    }
  now.rack.clear();
  ForEachOnRack([&now](const Pizza& pizza) {
    if (pizza.pickable) now.rack.push_back({&pizza, Mask(*pizza.config)});
  });
  if (kitchen_.planned && now == kitchen_.seen) return false;
  std::swap(kitchen_.seen, kitchen_.now);
  kitchen_.planned = true;
  return true;
}

Autoplayer::Option Autoplayer::Own(const Carrier& cook) const {
  Plan& plan = kitchen_.plan;
  const Pizza* carried = cook.pizza.get();
  if (SituationChanged(cook)) {
    plan.station = nullptr;
    plan.rackChoice.reset();
    plan.candidates.clear();
    if (carried) {
      const auto move = RackMove(RackPizzas(), carried);
      plan.station = move ? move->station : PlaceFor(*carried).slot;
    } else if (const auto move = RackMove(RackPizzas(), nullptr)) {
      plan.rackChoice = move->pizza;
    } else {
      // Pizzas that are best lost stay on the rack: a full oven bins its oldest one at the next bake, for the
      // same price as the dumpster, and the cook stays free for a pizza that fits.
      for (const Situation::RackPizza& r : kitchen_.seen.rack)
        if (const Place place = PlaceFor(*r.pizza); place.slot) plan.candidates.push_back({r.pizza, place.gain});
    }
  }
  if (carried) return {carried, plan.station};
  if (plan.rackChoice) return {*plan.rackChoice, nullptr};
  return {PizzaToFetch(cook), nullptr};
}

const Pizza* Autoplayer::PizzaToFetch(const Carrier& cook) const {
  // Of the pizzas worth fetching, the one that gains most comes first, then the nearest.
  const Vector3 here = cook.Node().Position();
  const Pizza* chosen = nullptr;
  double chosenGain = 0;
  float chosenDistance = std::numeric_limits<float>::max();
  for (const Plan::Candidate& c : kitchen_.plan.candidates) {
    const float d = FlatDistance(here, c.pizza->Node().Position());
    const bool better = !chosen || c.gain > chosenGain + 1e-6 || (c.gain > chosenGain - 1e-6 && d < chosenDistance);
    if (better) {
      chosen = c.pizza;
      chosenGain = c.gain;
      chosenDistance = d;
    }
  }
  return chosen;
}

Autoplayer::Option Autoplayer::Decide(const Carrier& cook) const {
  const Option own = Own(cook);
  if (!decide) return own;

  // Keep to a forced option while it can still be done.
  const bool carrying = cook.pizza.get() != nullptr;
  if (forced_) {
    bool valid = false;
    if (!forcedWhileCarrying_) {
      valid = !carrying && (forced_->pizza ? forcedPizza_ && forcedPizza_->pickable : RackPizzas() == forcedRack_);
    } else if (carrying && cook.pizza.get() == forced_->pizza) {
      const Slot* station = forced_->station;
      valid = !station || (station->box && !station->box->packing() &&
                           (Mask(*station->pizza->config) & Mask(*cook.pizza->config)) == 0);
    }
    if (valid) return *forced_;
    forced_.reset();
  }
  // Fetching a pizza for the bin and then binning it read as the same option; the second is a choice of its own.
  if (asked_ && *asked_ == own && askedWhileCarrying_ == carrying) return own;
  asked_ = own;
  askedWhileCarrying_ = carrying;
  const std::vector<Option> options = Options(cook);
  const auto it = std::find(options.begin(), options.end(), own);
  const size_t chosen = static_cast<size_t>(it - options.begin());
  const size_t taken = decide(options, chosen);
  if (taken == chosen || taken >= options.size()) return own;
  forced_ = options[taken];
  forcedWhileCarrying_ = carrying;
  forcedPizza_ = options[taken].pizza;
  forcedRack_ = RackPizzas();
  return *forced_;
}

std::vector<Autoplayer::Option> Autoplayer::Options(const Carrier& cook) const {
  std::vector<Option> options;
  if (const Pizza* carried = cook.pizza.get()) {
    for (const StationView& s : Stations())
      if (s.takes && !(s.mask & Mask(*carried->config))) options.push_back({carried, s.slot});
    options.push_back({carried, nullptr});
  } else {
    for (const Pizza* pizza : RackPizzas()) options.push_back({pizza, nullptr});
    options.push_back({});
  }
  return options;
}

Autoplayer::Goal Autoplayer::Choose(const Carrier& cook) const { return GoalFor(cook, Decide(cook)); }

Autoplayer::Goal Autoplayer::GoalFor(const Carrier& cook, const Option& option) const {
  if (cook.pizza) {
    const Slot* place = option.station ? option.station : kitchen_.bin.get();
    if (place) return {place->position() - Vector3(kStandOff, 0, 0), place};
  } else if (option.pizza) {
    // Walking into any pickable pizza takes it, so the cook comes at a rack pizza square from the counter's side,
    // clear of its neighbours two units along the rack.
    const Vector3 target = option.pizza->Node().Position();
    const Vector3 side = RackSide();
    const Vector3 here = cook.Node().Position();
    const Vector3 offset = here - target;
    const float along = std::abs(offset.x * side.z - offset.z * side.x);  // off the square approach
    const float out = offset.x * side.x + offset.z * side.z;              // out from the rack's line
    if (along > kSquareApproach || out < 0) return {target + side * kApproachDistance, nullptr};
    return {target, nullptr};
  }
  // Nothing worth doing: wait in front of the rack's first place, as far out as a rack pizza is approached from,
  // so that the next bake does not slide into the cook's reach.
  for (const auto& ovenRef : kitchen_.ovens)
    if (const Oven* oven = ovenRef.get())
      return {oven->Node().Position() + oven->Node().Forward() * 2.0f + Vector3(kApproachDistance, 0, 0), nullptr};
  return {cook.Node().Position(), nullptr};
}

void Autoplayer::Steer(const Carrier& cook, const Goal& goal) {
  const Vector2 centre = Centre();
  const Vector3 here = cook.Node().Position();
  const float distance = FlatDistance(here, goal.point);

  if (goal.dropAt && distance < kArrived && glm::dot(cook.Node().Forward(), Vector3(1, 0, 0)) > kFacing) {
    // Lifting the finger is the carrier's action: it puts the pizza onto what is straight ahead.
    if (fingerDown_) {
      binning_.droppedAt = goal.dropAt;
      return Touch(TouchPhase::Ended, touchAt_);
    }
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
  if (glm::length(heading) < 1e-4f) return Touch(TouchPhase::Stationary, anchor_);
  heading = glm::normalize(heading);

  // The joystick answers a drag d with v = sensitivity * d / screen per axis and steers with v * |v|.
  const JoystickInput* joystick = kitchen_.joystick.get();
  const float sensitivity = joystick ? joystick->sensitivity : 1.0f;
  const Vector2 screen = Screen();
  const float reach = std::sqrt(strength);
  const Vector2 drag(heading.x * reach * screen.x / sensitivity, heading.z * reach * screen.y / sensitivity);
  // Steering follows the drag from where the finger went down (the screen may have changed size since). In
  // whole pixels, as a screen reports them, and the finger holds still until the aim has moved a few of them:
  // holding still keeps the cook going.
  const Vector2 point = glm::round(anchor_ + drag);
  if (glm::length(point - touchAt_) < kStillPixels) return;
  Touch(TouchPhase::Moved, point);
}
