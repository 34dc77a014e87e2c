#include "characters/customer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "characters/customer_exit.h"
#include "engine/physics/physics.h"
#include "foundation/scheduling.h"
#include "kitchen/counter.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"

using Platform::Vector3;

namespace {

constexpr float kOrderDelay = 0.5f;
// Share of the turn toward the exit done per frame by a leaving customer.
constexpr float kLeavingTurn = 0.12f;
const Vector3 kExit{1, 0, 0};

// Each customer already waiting counts one against a station, each filled slice one for it.
std::int64_t StationKey(const Slot& slot) {
  const std::int64_t filled = slot.pizza ? static_cast<unsigned>(*slot.pizza->config) : 0u;
  return static_cast<std::int64_t>(slot.queue.size()) + 100 - filled;
}

// The station with the lowest key; on ties the one registered first.
Slot* BestStation(const std::vector<Platform::Ref<Slot>>& slots) {
  Slot* best = nullptr;
  std::int64_t bestKey = 0;
  for (const auto& ref : slots) {
    Slot* slot = ref.get();
    if (!slot) continue;
    const std::int64_t key = StationKey(*slot);
    if (!best || key < bestKey) {
      best = slot;
      bestKey = key;
    }
  }
  return best;
}

// Turns a toward b by the share t of the angle between them and blends the lengths alike; from or to a zero
// vector the blend is linear. Opposite vectors turn about the up axis.
Vector3 SlerpVector(Vector3 a, Vector3 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float la = glm::length(a);
  const float lb = glm::length(b);
  if (la < 1e-5f || lb < 1e-5f) return a + (b - a) * t;
  const float cosine = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  if (cosine > 1 - 1e-5f) return a + (b - a) * t;
  const Vector3 from = a / la;
  Vector3 axis = glm::cross(a, b);
  if (glm::dot(axis, axis) < 1e-12f) {
    const Vector3 up{0, 1, 0};
    axis = up - from * glm::dot(up, from);
    if (glm::dot(axis, axis) < 1e-12f) axis = Vector3(1, 0, 0) - from * from.x;
  }
  const Platform::Quaternion turn = glm::angleAxis(std::acos(cosine) * t, glm::normalize(axis));
  return turn * from * (la + (lb - la) * t);
}

}  // namespace

void Customer::BeforeFirstFrame() {
  stateMachine = Fsm();
  // Customers further along x wait longer before their first pick, so they do not all choose at once.
  stayInLine = Utility::Scheduling::TimedBool(Node().Position().x / 100 + 0.1f, true);
  stateMachine.TransitionTo(FSM_STATE(PickLine));
  Channel::Subscribe("Queue.Changed", Response::Of(this, &Customer::OnQueueChanged));
}

void Customer::OnFrame() {
  currentState = stateMachine.ToString();
  stateMachine.OnUpdate();
  stayInLine.OnUpdate();
}

void Customer::OnDestroyed() {
  if (Channel::main) Channel::Unsubscribe("Queue.Changed", Response::Of(this, &Customer::OnQueueChanged));
  if (station) station->Leave(*this);
}

void Customer::PickLine(Fsm&, Fsm::Step step, const Fsm::State&) {
  if (step != Fsm::Step::Update) return;
  direction = {0, 0, 0};
  if (stayInLine) return;
  stayInLine.Set(true);
  if (!Counter::manager) return;
  if (Slot* best = BestStation(Counter::manager->slots)) Join(*best);
}

void Customer::Join(Slot& best) {
  const int i = station ? station->IndexInQueue(*this) : -1;
  if (i >= 0) {
    if (&best == station.get() || best.queue.size() > static_cast<size_t>(i)) {
      // Moving would not bring it forward: it keeps its place and goes back to waiting.
      posInQueue = station->position() + Vector3(static_cast<float>(i) + 1, 0, 0);
      stateMachine.TransitionTo(FSM_STATE(WaitInLine));
      return;
    }
    station->Leave(*this);
  }
  const float k = static_cast<float>(best.queue.size());
  posInQueue = best.position() + Vector3(k + 1.2f, 0, 0);
  station = &best;
  best.queue.emplace_back(this);
  stateMachine.TransitionTo(FSM_STATE(WaitInLine));
}

void Customer::WaitInLine(Fsm&, Fsm::Step step, const Fsm::State&) {
  if (step != Fsm::Step::Update) return;
  const Vector3 here = Node().Position();
  const Vector3 gap{posInQueue.x - here.x, 0, posInQueue.z - here.z};
  const float q = gap.x * gap.x + gap.z * gap.z;
  const float length = std::sqrt(q);
  const Vector3 heading = length > 1e-5f ? gap / length : Vector3(0, 0, 0);
  // Full steering while far, slowing down within about a unit, standing within 0.1.
  direction = heading * std::clamp(q - 0.01f, 0.0f, 1.0f);
  if (stayInLine) return;

  const int i = station->IndexInQueue(*this);
  const bool head = i == 0;
  if (head && !headOfLine_) ShowOrderSoon();
  headOfLine_ = head;
  posInQueue = station->position() + Vector3(static_cast<float>(i) + 1, 0, 0);
}

void Customer::ShowOrderSoon() {
  const unsigned request = ++orderRequest_;
  Utility::Scheduling::Schedule(this, [this, request] {
    if (request == orderRequest_ && headOfLine_ && order) order->SetActive(true);
  }).After(kOrderDelay);
}

void Customer::TakePizza() {
  if (station) station->Leave(*this);
  // Drops any show still pending, so the marker stays hidden on the way out.
  headOfLine_ = false;
  ++orderRequest_;
  stateMachine.TransitionTo(FSM_STATE(GoAway));
  if (order) order->SetActive(false);
}

void Customer::GoAway(Fsm&, Fsm::Step, const Fsm::State&) { direction = SlerpVector(direction, kExit, kLeavingTurn); }

void Customer::OnTriggerContact(Platform::Collider& other) {
  // Nothing brings a leaving customer back, and past the exit no camera sees it: it may stop costing anything.
  if (stateMachine.ToString() == "GoAway" && other.Node().Get<CustomerExit>()) Node().SetResting(true);
}

void Customer::OnQueueChanged(const std::optional<Payload>& payload) {
  if (payload && payload->script.get() == this) return;
  stayInLine.Set(false);
  // The machine's own state, not the name copied at the start of the frame: a customer served earlier in this
  // frame has already left and must not queue again.
  if (stateMachine.ToString() == "WaitInLine") stateMachine.TransitionTo(FSM_STATE(PickLine));
}
