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

namespace detail {

// Keeps a sequence given as an lvalue by reference (so later changes are seen) and a temporary one by value.
template <class Sequence>
class Held {
 public:
  explicit Held(Sequence&& s) : held_(std::forward<Sequence>(s)) {}
  auto& get() const {
    if constexpr (std::is_lvalue_reference_v<Sequence>)
      return held_.get();
    else
      return held_;
  }

 private:
  using Stored =
      std::conditional_t<std::is_lvalue_reference_v<Sequence>,
                         std::reference_wrapper<std::remove_reference_t<Sequence>>, std::remove_cvref_t<Sequence>>;
  mutable Stored held_;
};

// A forward sequence over base whose elements pass keep, each given as show(element). Hand-written rather than
// std::views, so that it also builds with compilers whose concepts support trips over the standard views.
template <class Sequence, class Keep, class Show>
class LazySequence {
  using Base = std::remove_reference_t<decltype(std::declval<const Held<Sequence>&>().get())>;
  using BaseIterator = std::ranges::iterator_t<Base>;

 public:
  LazySequence(Sequence&& base, Keep keep, Show show)
      : base_(std::forward<Sequence>(base)), keep_(std::move(keep)), show_(std::move(show)) {}

  class iterator {
   public:
    using difference_type = std::ptrdiff_t;
    using value_type = std::remove_cvref_t<std::invoke_result_t<const Show&, std::iter_reference_t<BaseIterator>>>;
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;

    iterator() = default;
    iterator(const LazySequence* owner, BaseIterator at) : owner_(owner), at_(std::move(at)) { SkipRejected(); }

    decltype(auto) operator*() const { return std::invoke(owner_->show_, *at_); }
    iterator& operator++() {
      ++at_;
      SkipRejected();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    void SkipRejected() {
      const auto last = std::ranges::end(owner_->base_.get());
      while (at_ != last && !std::invoke(owner_->keep_, *at_)) ++at_;
    }
    const LazySequence* owner_ = nullptr;
    BaseIterator at_{};
  };

  iterator begin() const { return iterator(this, std::ranges::begin(base_.get())); }
  iterator end() const { return iterator(this, std::ranges::end(base_.get())); }

 private:
  Held<Sequence> base_;
  Keep keep_;
  Show show_;
};

struct KeepAll {
  template <class T>
  bool operator()(const T&) const {
    return true;
  }
};
struct AsItIs {
  template <class T>
  T&& operator()(T&& element) const {
    return std::forward<T>(element);
  }
};

}  // namespace detail

// Lazy sequence of selector(element), evaluated during traversal.
template <std::ranges::forward_range Sequence, typename Selector>
auto Map(Sequence&& self, Selector selector) {
  return detail::LazySequence<Sequence, detail::KeepAll, Selector>(std::forward<Sequence>(self), {},
                                                                   std::move(selector));
}

// Lazy sequence of the elements for which predicate holds, in order.
template <std::ranges::forward_range Sequence, typename Predicate>
auto Filter(Sequence&& self, Predicate predicate) {
  return detail::LazySequence<Sequence, Predicate, detail::AsItIs>(std::forward<Sequence>(self), std::move(predicate),
                                                                   {});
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
