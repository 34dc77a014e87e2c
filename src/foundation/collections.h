#pragma once
// Generic helpers on sequences, arrays and functions, and a one-value sequence.
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <ranges>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Utility::Collections {

namespace ListExtensions {

// Calls action(index, element) for every element in order, the index counting from 0.
template <std::ranges::input_range Sequence, typename Action>
requires std::invocable<Action&, int, std::ranges::range_reference_t<Sequence>>
void Enumerate(Sequence&& ie, Action&& action) {
  int index = 0;
  for (auto&& element : ie) {
    std::invoke(action, index, std::forward<decltype(element)>(element));
    ++index;
  }
}

// Lazy sequence of selector(element), evaluated during traversal.
template <std::ranges::viewable_range Sequence, typename Selector>
auto Map(Sequence&& self, Selector selector) {
  return std::views::transform(std::forward<Sequence>(self), std::move(selector));
}

// Lazy sequence of the elements for which predicate holds, in order.
template <std::ranges::viewable_range Sequence, typename Predicate>
auto Filter(Sequence&& self, Predicate predicate) {
  return std::views::filter(std::forward<Sequence>(self), std::move(predicate));
}

// Left fold seeded with the first element; one element is returned without calling func.
// Throws std::invalid_argument for an empty sequence.
template <std::ranges::input_range Sequence, typename Func>
std::ranges::range_value_t<Sequence> Reduce(Sequence&& self, Func&& func) {
  auto it = std::ranges::begin(self);
  const auto last = std::ranges::end(self);
  if (it == last) throw std::invalid_argument("Reduce of an empty sequence");
  std::ranges::range_value_t<Sequence> accumulator = *it;
  for (++it; it != last; ++it) accumulator = std::invoke(func, std::move(accumulator), *it);
  return accumulator;
}

}  // namespace ListExtensions

namespace ArrayExtensions {

// Calls f with each element, first to last.
template <std::ranges::random_access_range Array, typename Function>
void Each(Array&& elems, Function&& f) {
  const auto size = std::ranges::size(elems);
  for (std::size_t i = 0; i < size; ++i) std::invoke(f, elems[i]);
}

}  // namespace ArrayExtensions

}  // namespace Utility::Collections

namespace Utility::Experimental {

namespace FlowExtensions {

// Calls f count times in a row; none for a count of 0 or less.
template <typename Function>
void Times(int count, Function&& f) {
  for (int i = 0; i < count; ++i) std::invoke(f);
}

}  // namespace FlowExtensions

namespace Functional {

struct F {
  template <typename T>
  static T Id(T self) {
    return self;
  }

  // Returns c; rest is ignored.
  template <typename T>
  static T Const(T c, std::type_identity_t<std::span<const T>> rest = {}) {
    static_cast<void>(rest);
    return c;
  }

  // x -> f(g(x)); both functions are copied in now.
  template <typename Outer, typename Inner>
  static auto Compose(Outer f, Inner g) {
    return [f = std::move(f), g = std::move(g)](auto&& x) { return f(g(std::forward<decltype(x)>(x))); };
  }
};

}  // namespace Functional

}  // namespace Utility::Experimental

// A sequence that yields initial exactly once per traversal.
template <typename T>
struct Tween {
  T initial;

  // The end value plays no part in the sequence.
  Tween(T Initial, const T& /*end*/) : initial(std::move(Initial)) {}

  const T* begin() const { return std::addressof(initial); }
  const T* end() const { return std::addressof(initial) + 1; }
};
