/*
 * Checks small helpers for sequences and functions: indexed visits, lazy map and filter, a left
 * fold without a seed, repeated calls, function composition and a one-element range. Call counters
 * inside the callbacks show when work happens as well as what it yields, which is how laziness and
 * early stops are observed.
 */
#include "foundation/collections.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <list>
#include <ranges>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Utility::Collections;
using Utility::Experimental::FlowExtensions::Times;
using Utility::Experimental::Functional::F;

// Walks the sequence once and copies its elements, which is the moment a lazy sequence runs its
// callbacks. The forwarding reference accepts ranges that can only be iterated when not const.
template <std::ranges::input_range Sequence>
auto ToVector(Sequence&& sequence) {
  std::vector<std::ranges::range_value_t<Sequence>> out;
  for (auto&& element : sequence) out.push_back(element);
  return out;
}

TEST(ListExtensionsTest, EnumerateCountsFromZeroInOrder) {
  const std::list<std::string> letters{"a", "b"};
  std::vector<std::pair<int, std::string>> calls;
  ListExtensions::Enumerate(letters, [&calls](int i, const std::string& s) { calls.emplace_back(i, s); });
  EXPECT_EQ(calls, (std::vector<std::pair<int, std::string>>{{0, "a"}, {1, "b"}}));
}

TEST(ListExtensionsTest, EnumerateStopsAtAFailingAction) {
  const std::vector<int> numbers{1, 2, 3};
  int calls = 0;
  // Throws at index 1, the second element. The exception must reach the caller and the third
  // element must not be visited, hence 2 calls.
  const auto failOnSecond = [&calls](int i, int) {
    ++calls;
    if (i == 1) throw std::runtime_error("boom");
  };
  EXPECT_THROW(ListExtensions::Enumerate(numbers, failOnSecond), std::runtime_error);
  EXPECT_EQ(calls, 2);
}

TEST(ListExtensionsTest, MapIsLazyAndKeepsOrder) {
  std::vector<int> numbers{1, 2, 3};
  int calls = 0;
  auto doubled = ListExtensions::Map(numbers, [&calls](int n) {
    ++calls;
    return n * 2;
  });
  EXPECT_EQ(calls, 0);
  numbers[0] = 10;  // seen by the traversal, which happens later
  EXPECT_EQ(ToVector(doubled), (std::vector<int>{20, 4, 6}));
  EXPECT_EQ(calls, 3);
  // The source vector is a temporary, so the mapped sequence has to keep the elements itself to be
  // readable on the next line.
  const auto names = ListExtensions::Map(std::vector<int>{1, 2}, [](int n) { return std::to_string(n); });
  EXPECT_EQ(ToVector(names), (std::vector<std::string>{"1", "2"}));
}

TEST(ListExtensionsTest, FilterIsLazyAndKeepsOrder) {
  const std::vector<int> numbers{5, 2, 8, 1, 6};
  int calls = 0;
  auto even = ListExtensions::Filter(numbers, [&calls](int n) {
    ++calls;
    return n % 2 == 0;
  });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ToVector(even), (std::vector<int>{2, 8, 6}));
  EXPECT_EQ(ToVector(ListExtensions::Filter(numbers, [](int n) { return n > 100; })), std::vector<int>{});
}

TEST(ListExtensionsTest, ReduceFoldsFromTheLeftWithoutASeed) {
  const auto subtract = [](int a, int b) { return a - b; };
  // Folding from the left gives (1 - 2) - 3 = -4; from the right it would be 1 - (2 - 3) = 2.
  EXPECT_EQ(ListExtensions::Reduce(std::vector<int>{1, 2, 3}, subtract), -4);
  int calls = 0;
  // A single element is the result as it stands, so the function is not called.
  EXPECT_EQ(ListExtensions::Reduce(std::vector<int>{7},
                                   [&calls](int a, int b) {
                                     ++calls;
                                     return a + b;
                                   }),
            7);
  EXPECT_EQ(calls, 0);
  const std::list<std::string> words{"a", "b", "c"};
  EXPECT_EQ(ListExtensions::Reduce(words, [](std::string a, const std::string& b) { return a + b; }), "abc");
  // Works on lazy sequences too.
  EXPECT_EQ(ListExtensions::Reduce(ListExtensions::Map(std::vector<int>{1, 2, 3, 4}, F::Id<int>), std::multiplies<>()),
            24);
}

// With no seed there is no value to return for an empty sequence, so it throws instead of
// inventing one.
TEST(ListExtensionsTest, ReduceOfNothingIsAnError) {
  EXPECT_THROW(ListExtensions::Reduce(std::vector<int>{}, std::plus<>()), std::invalid_argument);
}

TEST(ArrayExtensionsTest, EachVisitsEveryElementInOrder) {
  const int numbers[] = {3, 1, 2};
  std::vector<int> seen;
  ArrayExtensions::Each(numbers, [&seen](int n) { seen.push_back(n); });
  EXPECT_EQ(seen, (std::vector<int>{3, 1, 2}));
  int calls = 0;
  ArrayExtensions::Each(std::array<int, 0>{}, [&calls](int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(FlowExtensionsTest, TimesCallsExactlyCountTimes) {
  // Zero and negative counts both mean no calls.
  for (const auto& [count, expected] : {std::pair{3, 3}, {1, 1}, {0, 0}, {-3, 0}}) {
    int calls = 0;
    Times(count, [&calls] { ++calls; });
    EXPECT_EQ(calls, expected) << count;
  }
}

TEST(FunctionalTest, IdAndConst) {
  EXPECT_EQ(F::Id(std::string("pizza")), "pizza");
  EXPECT_EQ(F::Const(5, std::vector<int>{6, 7}), 5);
  EXPECT_EQ(F::Const(5), 5);
}

TEST(FunctionalTest, ComposeAppliesTheSecondFunctionFirst) {
  const auto composed = F::Compose([](int x) { return x + 1; }, [](int x) { return x * 2; });
  // Doubling comes first: 3 * 2 + 1 = 7. The opposite order would give (3 + 1) * 2 = 8.
  EXPECT_EQ(composed(3), 7);
  EXPECT_EQ(composed(-1), -1);
  // The two functions may have different types, as long as the inner result fits the outer
  // argument: "abc" has size 3, times 10 is 30.
  const auto describe = F::Compose([](std::size_t n) { return n * 10; }, [](const std::string& s) { return s.size(); });
  EXPECT_EQ(describe("abc"), 30u);
}

TEST(FunctionalTest, ComposeCapturesTheFunctionsWhenCalled) {
  std::function<int(int)> inner = [](int x) { return x * 2; };
  const auto composed = F::Compose([](int x) { return x + 1; }, inner);
  // Replacing `inner` after composing must have no effect. Had the composition held a reference,
  // the result would be 3 * 100 + 1 = 301.
  inner = [](int x) { return x * 100; };
  EXPECT_EQ(composed(3), 7);
}

// The range yields its first argument, 3, and the 9 does not appear. Each traversal starts afresh,
// so reading it twice gives the same single element.
TEST(TweenTest, YieldsTheInitialValueOncePerTraversal) {
  const Tween<int> tween(3, 9);
  EXPECT_EQ(ToVector(tween), std::vector<int>{3});
  EXPECT_EQ(ToVector(tween), std::vector<int>{3});
  EXPECT_EQ(std::ranges::distance(tween), 1);
  EXPECT_EQ(ListExtensions::Reduce(tween, std::plus<>()), 3);
}

}  // namespace
