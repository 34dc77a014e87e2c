#pragma once
// A finite-state machine whose states are member functions of their owner, called with the step they are in.
#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

class Fsm {
 public:
  enum class Step { Enter = 0, Update = 1, Exit = 2 };

  // A handler bound to its owner, named after the member function it calls. A default-built State is "none".
  // Two states are equal when they bind the same member function to the same owner.
  class State {
   public:
    // Enter receives the previous state (none on the first transition), Exit the next one, Update none.
    template <typename Class>
    using Handler = void (Class::*)(Fsm& fsm, Step step, const State& state);

    State() = default;

    // Binds owner's member function op; name must be the function's own name (FSM_STATE passes it for you).
    template <typename Class, std::derived_from<Class> Owner>
    static State Of(Owner* owner, Handler<Class> op, std::string name) {
      return State(std::make_shared<const MemberBinding<Class>>(static_cast<Class*>(owner), op, std::move(name)));
    }

    explicit operator bool() const { return binding_ != nullptr; }
    // The bound function's name; empty for none.
    const std::string& Name() const;
    // Calls the handler; calling none does nothing.
    void operator()(Fsm& fsm, Step step, const State& state) const;

    friend bool operator==(const State& a, const State& b);

   private:
    struct Binding {
      explicit Binding(std::string name) : name(std::move(name)) {}
      virtual ~Binding() = default;
      virtual void Call(Fsm& fsm, Step step, const State& state) const = 0;
      virtual bool SameAs(const Binding& other) const = 0;
      const std::string name;
    };

    template <typename Class>
    struct MemberBinding final : Binding {
      MemberBinding(Class* owner, Handler<Class> op, std::string name)
          : Binding(std::move(name)), owner(owner), op(op) {}
      void Call(Fsm& fsm, Step step, const State& state) const override { (owner->*op)(fsm, step, state); }
      bool SameAs(const Binding& other) const override {
        const auto* same = dynamic_cast<const MemberBinding*>(&other);
        return same != nullptr && same->owner == owner && same->op == op;
      }
      Class* const owner;
      const Handler<Class> op;
    };

    explicit State(std::shared_ptr<const Binding> binding) : binding_(std::move(binding)) {}

    // Shared so that a running handler stays alive when a transition replaces the machine's copy of it.
    std::shared_ptr<const Binding> binding_;
  };

  Fsm() = default;

  // Exactly TransitionTo(startState).
  void Start(const State& startState);
  // Exits the current state (if any), then enters state, telling it the state that was current after the exit.
  void TransitionTo(const State& state);
  // Runs the current state's Update step.
  void OnUpdate();
  // The current state's function name, e.g. "WaitInLine"; empty before Start.
  std::string ToString() const;
  const State& CurrentState() const { return _currentState; }

 private:
  State _currentState;
};

// Inside a member function of the owner: the state bound to this->Operation, named "Operation".
#define FSM_STATE(Operation) ::Fsm::State::Of(this, &std::remove_cvref_t<decltype(*this)>::Operation, #Operation)
