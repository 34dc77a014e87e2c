#include "engine/physics/bullet/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstddef>
#include <mutex>
#include <new>

namespace Platform::PhysicsDetail {
namespace {

// Blocks are kept in sizes of 16 bytes up to this; larger ones (a big world's arrays) go back to the heap.
constexpr std::size_t kStep = 16;
constexpr std::size_t kLargestKept = 4096;
constexpr std::size_t kSizes = kLargestKept / kStep;

// Ahead of each block, in the block's own first 16 bytes (which keep Bullet's part 16-byte aligned): its size.
struct alignas(16) Header {
  std::size_t steps;  // the block's size in kStep, 0 for a block too large to keep
};

// A freed block, threaded through its own memory.
struct FreeBlock {
  FreeBlock* next;
};

struct Lists {
  std::mutex mutex;
  std::array<FreeBlock*, kSizes + 1> free{};
};

// Never destroyed: Bullet may free while the program exits, and kept blocks stay reachable for a leak checker.
Lists& TheLists() {
  static auto* lists = new Lists();
  return *lists;
}

void* Allocate(std::size_t size) {
  const std::size_t steps = (size + kStep - 1) / kStep;
  if (steps == 0 || steps > kSizes) {
    auto* header = static_cast<Header*>(::operator new(sizeof(Header) + size));
    header->steps = 0;
    return header + 1;
  }
  Lists& lists = TheLists();
  {
    std::lock_guard lock(lists.mutex);
    if (FreeBlock* block = lists.free[steps]) {
      lists.free[steps] = block->next;
      return block;
    }
  }
  auto* header = static_cast<Header*>(::operator new(sizeof(Header) + steps * kStep));
  header->steps = steps;
  return header + 1;
}

void Free(void* memory) {
  if (!memory) return;
  Header* header = static_cast<Header*>(memory) - 1;
  if (header->steps == 0) {
    ::operator delete(header);
    return;
  }
  Lists& lists = TheLists();
  std::lock_guard lock(lists.mutex);
  auto* block = static_cast<FreeBlock*>(memory);
  block->next = lists.free[header->steps];
  lists.free[header->steps] = block;
}

}  // namespace

void RecycleBulletMemory() {
  static std::once_flag once;
  std::call_once(once, [] { btAlignedAllocSetCustom(Allocate, Free); });
}

}  // namespace Platform::PhysicsDetail
