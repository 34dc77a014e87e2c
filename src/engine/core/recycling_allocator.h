#pragma once
// An allocator for std::allocate_shared that keeps freed blocks for reuse: the shared object and its count live
// in one block of one size per type, so objects made and dropped again and again (slice configurations, tween
// cores) take memory from the heap only until the busiest moment has been seen.
#include <cstddef>
#include <new>
#include <vector>

namespace Platform {

template <class T>
struct RecyclingAllocator {
  using value_type = T;
  RecyclingAllocator() = default;
  template <class U>
  RecyclingAllocator(const RecyclingAllocator<U>&) {}
  // Never destroyed: blocks freed while the program exits still have a list to go to, and the spare ones stay
  // reachable (a leak checker does not take them for lost).
  static std::vector<void*>& Spare() {
    static auto* spare = new std::vector<void*>();
    return *spare;
  }
  T* allocate(std::size_t n) {
    if (n != 1 || Spare().empty()) return static_cast<T*>(::operator new(n * sizeof(T)));
    void* block = Spare().back();
    Spare().pop_back();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) {
    if (n == 1)
      Spare().push_back(p);
    else
      ::operator delete(p);
  }
  template <class U>
  bool operator==(const RecyclingAllocator<U>&) const {
    return true;
  }
};

}  // namespace Platform
