#pragma once
// Counts every heap allocation of the process (operator new and Bullet's allocator both end in malloc) while
// counting is on. Builds with sanitizers keep their own allocator: there the counter reads -1.
namespace AllocCounter {
// Whether allocations can be counted in this build.
bool Available();
void Start();
// Allocations since Start.
long long Stop();
}  // namespace AllocCounter
