// The game's physics step against bare Bullet stepping the same world.
//
// Level 1000 is played by the autoplayer up to a snapshot step; there the bodies, solids and triggers of the
// running level are copied into a plain Bullet world, and from then on both are stepped side by side: each
// game frame is followed by as many bare steps as the frame had physics steps. A game step is everything
// the frame loop does for one physics step: the components' physics-step calls (the characters' ground
// probes and steering among them) and the world's step (keeping up with the scene, Bullet's step, writing
// poses back, trigger contacts). A bare step is what a hand-written Bullet program does for the same world:
// one flat-box ground probe per character that skips its own body, the characters' steering velocity,
// Bullet's step, triggers following their bodies, and trigger enters read from the contact manifolds. Both
// worlds filter pairs by the same layer matrix.
//
// Prints one line per snapshot with the median step of each and their ratio (repeat runs and take medians:
// the machine is shared). Usage: physics_step_bench [LEVEL [SEED [SNAPSHOT_STEP...]]]; for instruction counts
// under callgrind, collect Platform::Engine::RunPhysics and (anonymous namespace)::BareWorld::Step apart.
#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "characters/player.h"
#include "engine/physics/bullet/bullet_world.h"
#include "engine/physics/physics.h"
#include "level_run.h"

namespace {

using Platform::Collider;
using Platform::RigidBody;
using Platform::PhysicsDetail::FromBullet;
using Platform::PhysicsDetail::ToBullet;
namespace Detail = Platform::PhysicsDetail;

constexpr double kStep = 0.02;
const btVector3 kGravity(0, -9.81, 0);

// Bullet's closest-hit sweep that skips one object, as character code written on Bullet does.
struct ClosestNotMe final : btCollisionWorld::ClosestConvexResultCallback {
  ClosestNotMe(const btCollisionObject* me, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), me_(me) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != me_ && ClosestConvexResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    if (result.m_hitCollisionObject == me_) return 1;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }
  const btCollisionObject* me_;
};

class BareWorld {
 public:
  // Copies every running body, solid and trigger of the engine's scene.
  explicit BareWorld(Platform::Engine& engine);
  ~BareWorld();
  void Step();
  std::string Describe() const {
    return fmt::format("{} bodies, {} static solids, {} triggers", bodies_.size(), statics_, triggers_.size());
  }

 private:
  struct Body {
    RigidBody* source;
    btRigidBody* rigid;
    btVector3 steering;  // the horizontal velocity the character keeps
    bool probes;         // a character with a ground probe
  };
  struct Trigger {
    btCollisionObject* object;
    btRigidBody* follows;  // nullptr when it stays where it is
    btTransform offset;    // in the followed body's frame
  };
  // Collision filters from the layer matrix: a collider's group is its layer's bit, its mask the layers its
  // layer meets; queries use a group of their own that every mask lets in.
  int GroupOf(const Collider& c) const { return 1 << c.Node().Layer(); }
  int MaskOf(const Collider& c) const { return layerMasks_[c.Node().Layer()] | kQueryGroup; }
  static constexpr int kQueryGroup = 1 << 31;

  btCollisionShape& Keep(std::unique_ptr<btCollisionShape> shape) {
    shapes_.push_back(std::move(shape));
    return *shapes_.back();
  }
  btCollisionObject& KeepObject(std::unique_ptr<btCollisionObject> object) {
    objects_.push_back(std::move(object));
    return *objects_.back();
  }

  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_{&configuration_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<Body> bodies_;
  std::vector<Trigger> triggers_;
  int statics_ = 0;
  std::array<int, 32> layerMasks_{};
  btBoxShape probe_{btVector3(0.1, Detail::kThinnest, 0.1)};
  std::vector<std::pair<const void*, const void*>> touching_;
  int entered_ = 0;
};

btTransform PoseOf(const Collider& collider) {
  const Platform::SceneNode& node = collider.Node();
  return ToBullet(node.LocalToWorldPoint(collider.center), node.Rotation());
}

BareWorld::BareWorld(Platform::Engine& engine) {
  world_.setGravity(kGravity);
  Platform::Physics::World& physics = Platform::Physics::WorldOf(engine);
  for (int a = 0; a < 32; ++a)
    for (int b = 0; b < 32; ++b)
      if (physics.LayersCollide(a, b)) layerMasks_[a] |= 1 << b;
  std::map<RigidBody*, std::vector<Collider*>> solidsOf;
  std::vector<Collider*> triggers, statics;
  for (Collider* c : engine.FindComponents<Collider>()) {
    if (!c->IsRunning() || !Detail::KindOf(*c)) continue;
    RigidBody* body = c->AttachedBody();
    if (c->isTrigger)
      triggers.push_back(c);
    else if (body)
      solidsOf[body].push_back(c);
    else
      statics.push_back(c);
  }
  const auto shapeOf = [this](const Collider& c) -> btCollisionShape& {
    return Keep(Detail::MakeShape(Detail::WorldShapeOf(c, *Detail::KindOf(c), c.Node().WorldScale())));
  };
  std::map<RigidBody*, btRigidBody*> rigidOf;
  for (auto& [body, solids] : solidsOf) {
    // One solid: the body is that shape where it is; several: a compound about the body's node.
    btCollisionShape* shape = &shapeOf(*solids.front());
    btTransform pose = PoseOf(*solids.front());
    if (solids.size() > 1) {
      auto compound = std::make_unique<btCompoundShape>();
      pose = ToBullet(body->Node().Position(), body->Node().Rotation());
      for (Collider* s : solids) compound->addChildShape(pose.inverse() * PoseOf(*s), &shapeOf(*s));
      shape = &Keep(std::move(compound));
    }
    const double mass = body->isKinematic ? 0 : std::max(body->mass, 1e-6f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_friction = 0;
    info.m_restitution = 0;
    info.m_angularDamping = 0.05;
    info.m_startWorldTransform = pose;
    auto rigid = std::make_unique<btRigidBody>(info);
    btRigidBody* r = rigid.get();
    if (body->isKinematic) r->setCollisionFlags(r->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    r->setAngularFactor(body->freezeRotation ? btVector3(0, 0, 0)
                        : body->freezeTilt   ? btVector3(0, 1, 0)
                                             : btVector3(1, 1, 1));
    r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r->setGravity(body->useGravity && !body->isKinematic ? kGravity : btVector3(0, 0, 0));
    btVector3 low, high;
    shape->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 extent = high - low;
    const double smallest = std::min({extent.x(), extent.y(), extent.z()});
    r->setCcdMotionThreshold(0.5 * smallest);
    r->setCcdSweptSphereRadius(0.4 * smallest);
    r->forceActivationState(DISABLE_DEACTIVATION);
    const Platform::Vector3 v = body->Velocity();
    r->setLinearVelocity(ToBullet(v));
    r->setAngularVelocity(ToBullet(body->AngularVelocity()));
    int group = 0, mask = 0;
    for (Collider* s : solids) {
      group |= GroupOf(*s);
      mask |= MaskOf(*s);
    }
    world_.addRigidBody(r, group, mask);
    rigidOf[body] = r;
    bodies_.push_back({body, r, btVector3(v.x, 0, v.z), body->Node().Get<Player>() != nullptr});
    objects_.push_back(std::move(rigid));
  }
  for (Collider* c : statics) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(&shapeOf(*c));
    object->setWorldTransform(PoseOf(*c));
    object->setFriction(0);
    object->setRestitution(0);
    world_.addCollisionObject(&KeepObject(std::move(object)), GroupOf(*c), MaskOf(*c));
    ++statics_;
  }
  for (Collider* c : triggers) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(&shapeOf(*c));
    object->setWorldTransform(PoseOf(*c));
    object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    btCollisionObject& o = KeepObject(std::move(object));
    world_.addCollisionObject(&o, GroupOf(*c), MaskOf(*c));
    RigidBody* body = c->AttachedBody();
    btRigidBody* follows = body ? rigidOf[body] : nullptr;
    triggers_.push_back({&o, follows, follows ? follows->getWorldTransform().inverse() * PoseOf(*c) : btTransform()});
  }
}

BareWorld::~BareWorld() {
  for (auto& o : objects_) world_.removeCollisionObject(o.get());
}

void BareWorld::Step() {
  for (Body& b : bodies_) {
    if (b.probes) {
      const btTransform at = b.rigid->getWorldTransform();
      const btVector3 feet = ToBullet(b.source->Node().Position());
      const btVector3 from = feet + btVector3(0, 0.25, 0), to = feet - btVector3(0, 0.25, 0);
      ClosestNotMe probe(b.rigid, from, to);
      probe.m_collisionFilterGroup = kQueryGroup;
      probe.m_collisionFilterMask = Platform::Physics::kDefaultLayers;
      world_.convexSweepTest(&probe_, btTransform(at.getRotation(), from), btTransform(at.getRotation(), to), probe);
    }
    const btVector3 v = b.rigid->getLinearVelocity();
    b.rigid->setLinearVelocity(btVector3(b.steering.x(), v.y(), b.steering.z()));
  }
  world_.stepSimulation(kStep, 0, kStep);
  for (Trigger& t : triggers_)
    if (t.follows) {
      t.object->setWorldTransform(t.follows->getWorldTransform() * t.offset);
      world_.updateSingleAabb(t.object);
    }
  // Trigger pairs with a contact after the step; a pair not there the step before is an enter.
  std::vector<std::pair<const void*, const void*>> now;
  for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
    const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
    const bool trigger = (m->getBody0()->getCollisionFlags() | m->getBody1()->getCollisionFlags()) &
                         btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!trigger) continue;
    for (int p = 0; p < m->getNumContacts(); ++p)
      if (m->getContactPoint(p).getDistance() <= Detail::kTouching) {
        now.emplace_back(std::minmax<const void*>(m->getBody0(), m->getBody1()));
        break;
      }
  }
  std::sort(now.begin(), now.end());
  for (const auto& pair : now)
    if (!std::binary_search(touching_.begin(), touching_.end(), pair)) ++entered_;
  touching_.swap(now);
}

struct Figures {
  double game = 0;
  double bare = 0;
};

Figures MeasureFrom(int level, unsigned seed, long long snapshotStep, int steps, std::string& description) {
  LevelRun run(level, seed);
  run.RunToStep(snapshotStep);
  run.TakeStepSeconds();
  BareWorld bare(run.engine());
  description = bare.Describe();
  std::vector<double> bareSeconds;
  while (bareSeconds.size() < static_cast<size_t>(steps) && !run.Ended()) {
    const long long before = run.Steps();
    run.Frame();
    for (long long i = before; i < run.Steps(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      bare.Step();
      bareSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  return {Median(run.TakeStepSeconds()), Median(bareSeconds)};
}

}  // namespace

int main(int argc, char** argv) {
  const int level = argc > 1 ? std::atoi(argv[1]) : 1000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1000;
  std::vector<long long> snapshots;
  for (int i = 3; i < argc; ++i) snapshots.push_back(std::atoll(argv[i]));
  if (snapshots.empty()) snapshots = {1000, 7500, 15000};
  const int steps = 500;
  for (long long snapshot : snapshots) {
    std::string description;
    const Figures f = MeasureFrom(level, seed, snapshot, steps, description);
    fmt::print("physics_step level {} step {:>5}: game {:7.1f} us, bare {:6.1f} us, ratio {:.2f}  ({})\n", level,
               snapshot, f.game * 1e6, f.bare * 1e6, f.game / f.bare, description);
  }
}
