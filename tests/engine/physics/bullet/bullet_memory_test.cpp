// Bullet's memory kept for reuse: what Bullet frees serves its next request of the same size.
#include "engine/physics/bullet/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

TEST(BulletMemoryTest, AFreedBlockServesBulletsNextRequestOfItsSizeWhateverTheHeapDoesMeanwhile) {
  Platform::PhysicsDetail::RecycleBulletMemory();
  for (const size_t size : {24u, 200u, 3000u}) {
    void* first = btAlignedAlloc(size, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 16, 0u);
    btAlignedFree(first);
    // Given back to the heap, the block would go to the next request of its size there.
    void* elsewhere = std::malloc(size + sizeof(void*) + 15);
    void* again = btAlignedAlloc(size, 16);
    EXPECT_EQ(again, first) << size << " bytes";
    void* other = btAlignedAlloc(size, 16);
    EXPECT_NE(other, again) << "a block in use is not handed out twice";
    btAlignedFree(other);
    btAlignedFree(again);
    std::free(elsewhere);
  }
  // Too large to keep: back to the heap, and usable all the same.
  void* large = btAlignedAlloc(1 << 20, 16);
  ASSERT_NE(large, nullptr);
  static_cast<char*>(large)[(1 << 20) - 1] = 1;
  btAlignedFree(large);
}

}  // namespace
