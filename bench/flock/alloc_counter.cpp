/*
 * The C allocation functions are replaced for the whole process by versions that add one to a
 * shared count while counting is on, then hand the request to glibc. Start clears the count before
 * switching counting on, and Stop switches it off before reading. free needs no replacement, since
 * the blocks still come from glibc.
 */
#include "flock/alloc_counter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define FLOCK_NO_COUNTER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FLOCK_NO_COUNTER 1
#endif
#endif

namespace {
bool counting = false;
long long count = 0;
}  // namespace

#ifndef FLOCK_NO_COUNTER
// glibc's own allocator under its internal names; the definitions below replace the public ones.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) {
  if (counting) ++count;
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  if (counting) ++count;
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  // A call counts as one, whether the block grows in place or moves.
  if (counting) ++count;
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  if (counting) ++count;
  return __libc_memalign(alignment, size);
}
// Counted once, inside memalign.
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}
#endif

namespace AllocCounter {
#ifdef FLOCK_NO_COUNTER
bool Available() { return false; }
#else
bool Available() { return true; }
#endif
void Start() {
  count = 0;
  counting = true;
}
long long Stop() {
  counting = false;
  return Available() ? count : -1;
}
}  // namespace AllocCounter
