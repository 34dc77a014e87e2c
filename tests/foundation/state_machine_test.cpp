/*
 * Drives a state machine through an owner class whose states write each call they receive to a
 * log, then compares the log line by line. A state is a member function of the owner bound to an
 * object and labelled with a name. The machine calls it with a step and, on a transition, the
 * state on the other side of the change. The later tests cover transitions started from inside a
 * state, and what makes two states equal.
 */
#include "foundation/state_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string StepName(Fsm::Step step) {
  // There is no default case, so compilers that check enum switches can warn when a step is added.
  // The return after the switch covers values outside the enum.
  switch (step) {
    case Fsm::Step::Enter:
      return "Enter";
    case Fsm::Step::Update:
      return "Update";
    case Fsm::Step::Exit:
      return "Exit";
  }
  return "?";
}

// An owner whose states log "<state> <step> <argument> (current: <machine's state>)".
class Walker {
 public:
  Fsm fsm;
  std::vector<std::string> log;
  // Runs once inside the next call of the named step, then is cleared.
  std::function<void()> onExit;
  std::function<void()> onUpdate;

  // Each call builds a new state object from this walker and the named function. Tests can still
  // compare such objects, because equality depends on what is bound.
  Fsm::State Idle() { return FSM_STATE(PickALine); }
  Fsm::State Waiting() { return FSM_STATE(WaitInLine); }
  Fsm::State Leaving() { return FSM_STATE(GoAway); }

  void PickALine(Fsm& machine, Fsm::Step step, const Fsm::State& state) { Record("PickALine", machine, step, state); }
  void WaitInLine(Fsm& machine, Fsm::Step step, const Fsm::State& state) { Record("WaitInLine", machine, step, state); }
  void GoAway(Fsm& machine, Fsm::Step step, const Fsm::State& state) { Record("GoAway", machine, step, state); }

 private:
  void Record(const std::string& name, Fsm& machine, Fsm::Step step, const Fsm::State& state) {
    // The machine passed in must be the owner's own, not a copy.
    EXPECT_EQ(&machine, &fsm);
    const std::string argument = state ? state.Name() : "none";
    // The current state is read before the hook below runs, since the hook may switch the machine.
    log.push_back(name + " " + StepName(step) + " " + argument + " (current: " + machine.ToString() + ")");
    // Enter has no hook, so it gets the empty function. That is a member because RunOnce takes its
    // argument by non-const reference.
    RunOnce(step == Fsm::Step::Exit ? onExit : step == Fsm::Step::Update ? onUpdate : noAction_);
  }
  static void RunOnce(std::function<void()>& action) {
    if (!action) return;
    const auto run = std::move(action);
    // Cleared before running, because the action can cause the same step again. An onExit that
    // starts another transition would otherwise call itself without end.
    action = nullptr;
    run();
  }
  std::function<void()> noAction_;
};

class FsmTest : public testing::Test {
 protected:
  Walker walker;
  // These are references into the walker, which therefore has to be declared first.
  Fsm& fsm = walker.fsm;
  std::vector<std::string>& log = walker.log;
};

TEST_F(FsmTest, StartOnlyEntersWithNoPreviousState) {
  fsm.Start(walker.Idle());
  EXPECT_EQ(log, std::vector<std::string>{"PickALine Enter none (current: PickALine)"});
  EXPECT_EQ(fsm.ToString(), "PickALine");
}

TEST_F(FsmTest, TransitionExitsTheOldStateThenEntersTheNewOne) {
  fsm.Start(walker.Idle());
  log.clear();
  fsm.TransitionTo(walker.Waiting());
  // During Exit the old state is still current and the argument is the one to come; during Enter
  // the new state is current and the argument is the one just left.
  EXPECT_EQ(log, (std::vector<std::string>{"PickALine Exit WaitInLine (current: PickALine)",
                                           "WaitInLine Enter PickALine (current: WaitInLine)"}));
  EXPECT_EQ(fsm.ToString(), "WaitInLine");
}

TEST_F(FsmTest, TransitionToTheCurrentStateExitsAndReenters) {
  fsm.Start(walker.Waiting());
  log.clear();
  // A transition to the same state is not skipped, so this can be used to restart a state.
  fsm.TransitionTo(fsm.CurrentState());
  EXPECT_EQ(log, (std::vector<std::string>{"WaitInLine Exit WaitInLine (current: WaitInLine)",
                                           "WaitInLine Enter WaitInLine (current: WaitInLine)"}));
}

TEST_F(FsmTest, UpdateGetsNoArgument) {
  fsm.Start(walker.Idle());
  log.clear();
  fsm.OnUpdate();
  fsm.OnUpdate();
  EXPECT_EQ(log, (std::vector<std::string>{"PickALine Update none (current: PickALine)",
                                           "PickALine Update none (current: PickALine)"}));
}

TEST_F(FsmTest, StateCanSwitchDuringItsOwnUpdate) {
  fsm.Start(walker.Idle());
  // The switch happens inside the first OnUpdate, which therefore logs three lines. Only the
  // second OnUpdate reaches WaitInLine.
  walker.onUpdate = [this] { fsm.TransitionTo(walker.Waiting()); };
  log.clear();
  fsm.OnUpdate();
  fsm.OnUpdate();
  EXPECT_EQ(log,
            (std::vector<std::string>{
                "PickALine Update none (current: PickALine)", "PickALine Exit WaitInLine (current: PickALine)",
                "WaitInLine Enter PickALine (current: WaitInLine)", "WaitInLine Update none (current: WaitInLine)"}));
}

TEST_F(FsmTest, EnteredStateHearsWhatWasCurrentAfterTheExit) {
  fsm.Start(walker.Idle());
  walker.onExit = [this] { fsm.TransitionTo(walker.Leaving()); };
  log.clear();
  // The outer transition exits PickALine, whose hook switches the machine to GoAway. The outer one
  // then carries on and enters WaitInLine with GoAway as the previous state, and GoAway itself
  // gets no Exit.
  fsm.TransitionTo(walker.Waiting());
  // The nested transition still finds PickALine current, so PickALine exits a second time.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "PickALine Exit WaitInLine (current: PickALine)", "PickALine Exit GoAway (current: PickALine)",
                     "GoAway Enter PickALine (current: GoAway)", "WaitInLine Enter GoAway (current: WaitInLine)"}));
  EXPECT_EQ(fsm.ToString(), "WaitInLine");
}

TEST(FsmStateTest, EqualWhenOwnerAndOperationMatch) {
  Walker first, second;
  EXPECT_EQ(first.Waiting(), first.Waiting());
  EXPECT_NE(first.Waiting(), first.Leaving());
  EXPECT_NE(first.Waiting(), second.Waiting());
  EXPECT_NE(first.Waiting(), Fsm::State());
  EXPECT_EQ(Fsm::State(), Fsm::State());
  // The name is a label only; identity comes from the bound function.
  EXPECT_NE(Fsm::State::Of(&first, &Walker::GoAway, "WaitInLine"), first.Waiting());
}

struct Base {
  void Shared(Fsm&, Fsm::Step, const Fsm::State&) {}
  Fsm::State FromBase() { return FSM_STATE(Shared); }
};
// Names the inherited function from the derived class, so the state is built through a Derived
// pointer and not a Base one.
struct Derived : Base {
  Fsm::State FromDerived() { return FSM_STATE(Shared); }
};

TEST(FsmStateTest, InheritedOperationIsTheSameStateWhereverItIsNamed) {
  Derived owner;
  // Both must compare equal, or a state created in a base class would not be recognised by code in
  // a derived one.
  EXPECT_EQ(owner.FromBase(), owner.FromDerived());
  EXPECT_EQ(owner.FromDerived().Name(), "Shared");
}

TEST(FsmStateTest, NoneIsHarmless) {
  Fsm fsm;
  EXPECT_EQ(fsm.ToString(), "");
  EXPECT_FALSE(fsm.CurrentState());
  // A machine that was never started has no state to call, so an update does nothing.
  fsm.OnUpdate();
}

}  // namespace
