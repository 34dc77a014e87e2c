#pragma once
// Bullet's memory, kept for reuse. A block Bullet frees goes to a list of blocks of its size and serves Bullet's
// next request of that size, so what it makes and drops again and again takes memory from the heap only until
// the busiest moment has been seen. That covers the broadphase proxy and tree node of a collider that leaves
// the world and comes back, its collision algorithms, a shape made anew at a new size, and the stacks a
// query walks the tree with. Bullet itself is untouched, and so is the order of everything it does.
namespace Platform::PhysicsDetail {

// Routes all of Bullet's allocations through the lists from now on; the first call does it, later calls
// nothing. Call it before Bullet allocates anything (a world's constructor does).
void RecycleBulletMemory();

}  // namespace Platform::PhysicsDetail
