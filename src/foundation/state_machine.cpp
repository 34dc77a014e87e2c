/*
 * Forwards each step to the member function bound in a state. During Exit the old state is still
 * current; during Enter the new one already is.
 */
#include "foundation/state_machine.h"

const std::string& Fsm::State::Name() const {
  static const std::string none;
  return binding_ ? binding_->name : none;
}

void Fsm::State::operator()(Fsm& fsm, Step step, const State& state) const {
  if (binding_) binding_->Call(fsm, step, state);
}

bool operator==(const Fsm::State& a, const Fsm::State& b) {
  if (a.binding_ == b.binding_) return true;
  return a.binding_ && b.binding_ && a.binding_->SameAs(*b.binding_);
}

void Fsm::Start(const State& startState) { TransitionTo(startState); }

void Fsm::TransitionTo(const State& state) {
  // Local copies: the argument may be _currentState itself, and handlers may transition again.
  const State next = state;
  if (_currentState) {
    const State leaving = _currentState;
    leaving(*this, Step::Exit, next);
  }
  // Read again after Exit, whose handler may itself have transitioned: Enter is then told the
  // state that nested transition left current, not `leaving`.
  const State previous = _currentState;
  _currentState = next;
  next(*this, Step::Enter, previous);
}

void Fsm::OnUpdate() {
  const State current = _currentState;
  current(*this, Step::Update, State());
}

std::string Fsm::ToString() const { return _currentState.Name(); }
