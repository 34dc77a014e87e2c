#pragma once
// Deferred actions that die with the component running them, and `Latte`, a throttle that runs at most one
// pending action per period.
#include <cstdint>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace Utility::Scheduling {

// A handler that takes nothing and returns nothing.
using Trigger = std::function<void()>;

// An action run on behalf of a runner component, so that it never outlives the runner.
struct Task {
  Task(Platform::Ref<Platform::Component> r, Trigger a) : runner(std::move(r)), action(std::move(a)) {}

  // Runs the action once, delay seconds of game time from now, in a later frame (even for a delay of 0).
  // The run is dropped when the runner is destroyed or its node deactivated first. A runner that is not
  // active and enabled now gets a warning and nothing is scheduled.
  void After(float delay) const;
  // After(0).
  void Now() const { After(0); }
  // Runs the action at once; the runner is not consulted.
  void Snychronously() const { action(); }

  Platform::Ref<Platform::Component> runner;
  Trigger action;

 private:
  static Platform::Routine IRun(float delay, Trigger action);
};

namespace TaskExtension {
// A task of the runner: Schedule(*this, [this] { ... }).After(0.5f).
inline Task Schedule(Platform::Ref<Platform::Component> runner, Trigger action) {
  return Task(std::move(runner), std::move(action));
}
}  // namespace TaskExtension

using TaskExtension::Schedule;

}  // namespace Utility::Scheduling

// Runs the pending action at most `frequency` times per second. A request replaces the pending one when its
// priority is at least as high; all Latte components share the pending slot.
class Latte : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Latte")

  // Makes r the pending action when p is at least the pending priority; drops the request otherwise.
  static void Run(Utility::Scheduling::Trigger r, std::uint32_t p);

  static inline Utility::Scheduling::Trigger next;
  static inline std::uint32_t priority = 0;

  // Runs per second at most; level data, 1..50.
  float frequency = 1;

 protected:
  void OnFrame() override;
  void AfterLoad() override;

 private:
  float cnt = 0;  // seconds until the next action may run; keeps falling while idle
};
