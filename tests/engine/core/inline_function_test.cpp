// The in-place callable of tween writers: small closures and large ones (kept on the heap) are called, moved and
// destroyed exactly once each, whichever way they are held.
#include "engine/core/inline_function.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>

namespace {

// Counts the copies of a capture that are alive.
struct Tracked {
  explicit Tracked(int* live) : live(live) { ++*live; }
  Tracked(const Tracked& other) : live(other.live) { ++*live; }
  Tracked(Tracked&& other) noexcept : live(other.live) { ++*live; }
  ~Tracked() { --*live; }
  int* live;
};

using Function = Platform::InlineFunction<int(int), 32>;

template <std::size_t Padding>
Function Adder(int* live, int amount) {
  // Padding bytes of captures make the closure fit in place or not.
  return [tracked = Tracked(live), amount, padding = std::array<char, Padding>{}](int x) mutable {
    padding[0] = 1;
    return x + amount;
  };
}

TEST(InlineFunction, SmallAndLargeClosuresAreCalledMovedAndDestroyedOnce) {
  for (const bool large : {false, true}) {
    int live = 0;
    {
      Function f = large ? Adder<64>(&live, 5) : Adder<1>(&live, 5);
      EXPECT_EQ(live, 1) << large;
      EXPECT_EQ(f(2), 7) << large;

      Function moved = std::move(f);
      EXPECT_FALSE(f) << large;
      ASSERT_TRUE(moved) << large;
      EXPECT_EQ(moved(10), 15) << large;
      EXPECT_EQ(live, 1) << large;

      Function other = Adder<1>(&live, 1);
      other = std::move(moved);  // the old closure goes, the moved one takes its place
      EXPECT_EQ(live, 1) << large;
      EXPECT_EQ(other(0), 5) << large;
    }
    EXPECT_EQ(live, 0) << large;
  }
}

TEST(InlineFunction, AnEmptyOneSaysSo) {
  Function empty;
  EXPECT_FALSE(empty);
  Function none = nullptr;
  EXPECT_FALSE(none);
  empty = std::move(none);
  EXPECT_FALSE(empty);
}

}  // namespace
