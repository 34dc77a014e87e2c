#pragma once
#include <optional>
#include <string>

#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"
#include "foundation/channels.h"
#include "foundation/state_machine.h"
#include "foundation/timed_bool.h"
#include "input/input_manager.h"
#include "kitchen/station_guest.h"

class Carrier;
class Slot;

// A customer: picks a station, walks to its place in that station's queue, shows its order when first in line,
// takes the boxed pizza and walks off. It steers the Player on its own node as that player's input source.
class Customer : public StationGuest {
 public:
  PLATFORM_COMPONENT_NAME("Customer")

  std::string currentState;
  Fsm stateMachine;
  Platform::Ref<Carrier> carrier;
  Platform::Ref<Slot> station;
  Platform::Vector3 posInQueue{0, 0, 0};
  // The order marker above the customer.
  Platform::Ref<Platform::SceneNode> order;
  Utility::Scheduling::TimedBool stayInLine{0, false};
  Platform::Vector3 direction{0, 0, 0};

  float dx() const override { return direction.x; }
  float dy() const override { return direction.z; }
  bool action() const override { return false; }

  // Takes the boxed pizza from the head of its station's queue and walks away.
  void TakePizza() override;

  // The three states of the customer's machine.
  void PickLine(Fsm& fsm, Fsm::Step step, const Fsm::State& other);
  void WaitInLine(Fsm& fsm, Fsm::Step step, const Fsm::State& other);
  void GoAway(Fsm& fsm, Fsm::Step step, const Fsm::State& other);

 protected:
  void BeforeFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;
  // A leaving customer that reaches the kitchen's exit rests there.
  void OnTriggerContact(Platform::Collider& other) override;

 private:
  void OnQueueChanged(const std::optional<Payload>& payload);
  // Joins best's queue, or keeps the place it already holds when moving would not bring it forward.
  void Join(Slot& best);
  // Shows the order marker in 0.5 s, unless the customer is no longer first by then.
  void ShowOrderSoon();

  // First in line as of the last place refresh.
  bool headOfLine_ = false;
  // Counts order shows asked for; a pending show runs only while it is the latest one.
  unsigned orderRequest_ = 0;
};
