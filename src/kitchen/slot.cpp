/*
 * Checks, merges and delivers pizzas at a station. Validate is the test before a flight;
 * OnAfterPut merges the landed pizza through Combine, which starts Pack once the pizza is full and
 * someone is queuing. Pack starts the box and schedules the payment, and the box calls Deliver
 * when it has closed. The box's busy state ties these together: until it is back at rest, Validate
 * refuses pizzas and Pack does nothing.
 */
#include "kitchen/slot.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "flow/sounds.h"
#include "foundation/scheduling.h"
#include "kitchen/counter.h"
#include "kitchen/pizza_box.h"
#include "kitchen/raise_then_dissolve.h"
#include "kitchen/register.h"
#include "pizza/pizza.h"
#include "pizza/slice.h"

using Utility::Scheduling::Schedule;

namespace {

// Must agree with the "+$20" text that Pack shows.
constexpr unsigned kDeliveryMoney = 20;
constexpr float kLabelDelay = 0.3f;
constexpr float kMoneyDelay = 0.35f;

// Flashes every slice of pizza whose place collides, and cancels the flash on the others.
void ShowCollisions(const Pizza& pizza, const SliceConfig& collisions) {
  const Pizza::SliceList slices = pizza.Slices();
  for (std::size_t i = 0; i < slices.size(); ++i) slices[i]->Overlap(collisions[i]);
}

}  // namespace

Platform::Vector3 Slot::position() const { return Node().Position(); }

void Slot::BeforeFirstFrame() {
  if (pizza) pizza->Node().SetRotation(Platform::Quaternion(1, 0, 0, 0));
  if (box) box->Initialize();
  if (pizza && Counter::manager) Counter::manager->slots.push_back(this);
}

bool Slot::Validate(Pizza& added) {
  if (box->packing()) return false;
  // Holds the places filled in both pizzas. A station with places 0 to 3 and an added pizza with 3
  // and 4 collide at 3 alone, so the count is 1 and the put is refused. With no collision the two
  // calls below cancel flashes still running from an earlier try.
  const std::shared_ptr<SliceConfig> collisions = *pizza->config & *added.config;
  ShowCollisions(added, *collisions);
  ShowCollisions(*pizza, *collisions);
  if (collisions->Count() > 0) Platform::Audio::Play(Sounds::Flash);
  return collisions->Count() == 0;
}

void Slot::Combine(Pizza& added) {
  // Unites the two as they are now: a second flight validated against the same station pizza merges too.
  pizza->SetSlices(*pizza->config | *added.config);
  // Only after the union has been taken, since that reads the added pizza's configuration.
  engine().Destroy(added.Node());
  Platform::Audio::Play(Sounds::PutDown);
  // A pizza completed with nobody waiting stays on the station; this call does not pack it.
  if (pizza->config->Count() == SliceConfig::kPlaces && !queue.empty()) Pack();
}

void Slot::OnBeforePut(Pizza& added) {
  for (Slice* slice : added.Slices()) slice->ShowSlot(false);
}

void Slot::OnAfterPut(Pizza& added) { Combine(added); }

void Slot::Pack() {
  // A pizza completed again while its box is still busy is not paid or delivered twice.
  if (box->packing()) return;
  const Platform::Ref<Slot> self = this;
  box->Pack().Then([self] {
    if (self) self->Deliver();
  });
  Schedule(this, [this] { value->Play("+$20", RaiseThenDissolve::green); }).After(kLabelDelay);
  // Both timers run beside the box animation, so payment does not depend on Deliver or on a
  // customer still being in the queue.
  Schedule(this, [] {
    if (Register::main) Register::main->Add(kDeliveryMoney);
  }).After(kMoneyDelay);
}

void Slot::Deliver() {
  pizza->Reset();
  box->Send();
  // The head of the queue is read now, not when packing began, so whoever is first at this moment
  // is served. It comes last because a guest may remove itself from the queue.
  if (!queue.empty() && queue.front()) queue.front()->TakePizza();
}

int Slot::IndexInQueue(const StationGuest& customer) const {
  const auto it = std::find_if(queue.begin(), queue.end(), [&](const auto& c) { return c.get() == &customer; });
  return it == queue.end() ? -1 : static_cast<int>(it - queue.begin());
}

void Slot::Leave(const StationGuest& customer) {
  // The others keep their order, so each guest behind the one leaving moves up an index: 2 becomes
  // 1.
  std::erase_if(queue, [&](const auto& c) { return c.get() == &customer; });
}
