// Contacts between solids whose layers collide, with their manifolds kept in a store of the world's own.
#include "engine/physics/bullet/bullet_dispatcher.h"

#include <memory>
#include <new>
#include <vector>

namespace Platform::PhysicsDetail {
namespace {

// Room for contact manifolds, taken in growing chunks and kept for the world's life: the memory of manifolds a
// kitchen never needs is never touched (Bullet's own pool writes through all of it at start-up), and once the
// busiest moment of a level has been seen, manifolds come and go without the heap.
class ManifoldStore {
 public:
  ManifoldStore() = default;
  ManifoldStore(const ManifoldStore&) = delete;
  ManifoldStore& operator=(const ManifoldStore&) = delete;

  void* Take() {
    if (!free_) Grow();
    Slot* slot = free_;
    free_ = slot->next;
    return slot;
  }
  void Give(void* memory) {
    auto* slot = static_cast<Slot*>(memory);
    slot->next = free_;
    free_ = slot;
  }

 private:
  union alignas(btPersistentManifold) Slot {
    Slot* next;
    std::byte bytes[sizeof(btPersistentManifold)];
  };
  static constexpr std::size_t kFirstChunk = 32;
  static constexpr std::size_t kLargestChunk = 256;

  void Grow() {
    const std::size_t count = std::min(kFirstChunk << chunks_.size(), kLargestChunk);
    chunks_.emplace_back(new Slot[count]);  // left uninitialised: pages are touched as slots are handed out
    for (std::size_t i = count; i-- > 0;) Give(&chunks_.back()[i]);
  }

  Slot* free_ = nullptr;
  std::vector<std::unique_ptr<Slot[]>> chunks_;
};

// Bullet solves contacts only between solids whose layers collide. Manifolds live in a ManifoldStore; otherwise
// they are made and released as Bullet's own dispatcher does.
class LayerDispatcher final : public btCollisionDispatcher {
 public:
  LayerDispatcher(btCollisionConfiguration* configuration, const SolidsFilter& world)
      : btCollisionDispatcher(configuration), world_(world) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return btCollisionDispatcher::needsCollision(a, b) && world_.SolidsMeet(*a, *b);
  }

  btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override {
    const btScalar breaking =
        (m_dispatcherFlags & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
            ? btMin(a->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                    b->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold))
            : gContactBreakingThreshold;
    const btScalar processing = btMin(a->getContactProcessingThreshold(), b->getContactProcessingThreshold());
    auto* manifold = new (manifolds_.Take()) btPersistentManifold(a, b, 0, breaking, processing);
    manifold->m_index1a = m_manifoldsPtr.size();
    m_manifoldsPtr.push_back(manifold);
    return manifold;
  }

  void releaseManifold(btPersistentManifold* manifold) override {
    clearManifold(manifold);
    const int at = manifold->m_index1a;
    m_manifoldsPtr.swap(at, m_manifoldsPtr.size() - 1);
    m_manifoldsPtr[at]->m_index1a = at;
    m_manifoldsPtr.pop_back();
    manifold->~btPersistentManifold();
    manifolds_.Give(manifold);
  }

 private:
  const SolidsFilter& world_;
  ManifoldStore manifolds_;
};

}  // namespace

std::unique_ptr<btCollisionDispatcher> MakeLayerDispatcher(btCollisionConfiguration* configuration,
                                                           const SolidsFilter& world) {
  return std::make_unique<LayerDispatcher>(configuration, world);
}

}  // namespace Platform::PhysicsDetail
