/*
 * Turns the positions and velocities of nearby flock members, and the walls around, into a
 * smoothed two-axis output. Each frame OnFrame collects the neighbours, sums the weighted rules
 * into steer_, and eases _dx and _dy towards its direction. The static query buffers are
 * overwritten by each member in turn, so their contents mean something only within one member's
 * OnFrame.
 */
#include "side/boid_controller.h"

#include <cmath>

#include "engine/core/content.h"
#include "engine/core/random.h"
#include "engine/core/scene_node.h"
#include "engine/render/guides.h"
#include "foundation/math.h"

using Platform::Color;
using Platform::Vector3;
using Utility::Math::MathExtensions::clamp;

namespace {

namespace Guides = Platform::Guides;

float Clamp01(float x) { return clamp(x, 0, 1); }

// v / |v|, or zero for a vector too short to have a direction.
Vector3 Norm(Vector3 v) {
  // Dividing by a zero length would give NaN, which would then stay in _dx and _dy for good, as
  // each frame builds on the last.
  const float length = glm::length(v);
  return length > 0.00001f ? v / length : Vector3(0, 0, 0);
}

// Layer 3 gives the mask 8. An unknown name, reported as a negative index, gives an empty mask,
// since shifting by a negative count is undefined.
std::uint32_t MaskOf(const char* layerName) {
  const int layer = Platform::Layers::NameToLayer(layerName);
  return layer < 0 ? 0u : 1u << layer;
}

}  // namespace

std::vector<Platform::Collider*> BoidController::colliders_;
std::vector<const BoidController*> BoidController::neighbours_;
std::array<std::optional<Platform::RayHit>, BoidController::kWallRays> BoidController::wallHits_;

const std::array<Vector3, BoidController::kWallRays>& BoidController::WallDirections() {
  static const std::array<Vector3, kWallRays> directions = [] {
    std::array<Vector3, kWallRays> d;
    for (int k = 0; k < kWallRays; ++k) {
      // The factor turns degrees into radians: k = 9 is 90 degrees, so the ray points along +x.
      const float angle = static_cast<float>(10 * k) * 0.017453292f;
      d[k] = Vector3(std::sin(angle), 0, std::cos(angle));
    }
    return d;
  }();
  return directions;
}

void BoidController::OnCreated() {
  if (!body) body = Node().Get<Platform::RigidBody>();
  boidMask_ = MaskOf("Boid");
  wallMask_ = MaskOf("Wall");
}

// The limit comes after the random shift, so a larger speed from content is cut down here too.
void BoidController::BeforeFirstFrame() { speed = clamp(speed + Platform::Random::Value() - 0.5f, 0, 4); }

void BoidController::GetNeighbors(float radius) {
  Platform::Physics::OverlapSphereInto(Node().Position(), radius, boidMask_, Platform::QueryTriggers::Collide,
                                       colliders_);
  neighbours_.clear();
  for (const Platform::Collider* collider : colliders_) {
    const auto* member = collider->Node().Get<BoidController>();
    // This member's own collider lies inside the sphere as well; counting it would raise N and
    // pull the centre towards itself.
    if (member && member != this) neighbours_.push_back(member);
  }
}

BoidController::NeighbourRules BoidController::NeighbourRulesAt(Vector3 p) const {
  // One pass over the neighbours, with one sum per rule, each in the neighbours' order.
  Vector3 seperation(0, 0, 0), centre(0, 0, 0), alignment(0, 0, 0);
  const bool guides = Guides::Enabled();
  for (const BoidController* n : neighbours_) {
    const Vector3 q = n->Node().Position();
    if (n->type != Type::Leader) {
      const Vector3 d(p.x - q.x, 0, p.z - q.z);
      // The added 1 keeps the division defined when two members share a spot. The push d / w peaks
      // at distance 1 with 1/2 and falls to 3/10 at distance 3.
      const float w = glm::dot(d, d) + 1;
      seperation += n->type == Type::Predator ? d / w * 5.0f : d / w;
      if (guides) Guides::Line(p, q, Color(1, 0, 0, seperationForce / w));
    }
    if (n->type != Type::Predator) {
      centre += q;
      const Vector3 v = n->body ? n->body->Velocity() : Vector3(0, 0, 0);
      alignment += Vector3(v.x, 0, v.z);
      if (guides) {
        const Vector3 apart = p - q;
        Guides::Ray(p, Vector3(v.x, 0, v.z), Color(0, 1, 0, alignmentForce / (glm::dot(apart, apart) + 1)));
      }
    }
  }
  // Predators count in N too, so the centre is pulled towards the origin when they are about.
  const float count = static_cast<float>(neighbours_.size());
  const Vector3 c = centre / count;
  if (guides) Guides::Line(p, c, Color(0, 0, 1, coherenceForce));
  // The direction to the centre has unit length before the division, so with four neighbours
  // cohesion has length 1/4 however far the centre is.
  return {seperation / count, Norm(c - p) / count, alignment / count};
}

Vector3 BoidController::WallAvoidance(Vector3 p) {
  const auto& directions = WallDirections();
  Platform::Physics::RaycastFan(p, directions, range, wallMask_, Platform::QueryTriggers::Ignore, wallHits_);
  Vector3 sum(0, 0, 0);
  for (int k = 0; k < kWallRays; ++k) {
    if (!wallHits_[k]) continue;
    const float h = wallHits_[k]->distance;
    // A wall at distance 0 pushes back with strength 1, one at distance 4 with 1/5. The sum is
    // divided by all 36 rays, not by the hits, so a single near hit stays a weak push.
    sum -= directions[k] / (h + 1);
    if (Guides::Enabled()) Guides::Line(p, wallHits_[k]->point, Color(0.5f, 0.5f, 0.5f, 1 - h / range));
  }
  return sum / static_cast<float>(kWallRays);
}

void BoidController::OnFrame() {
  // Nothing moves while a member steers: its queries share one look at the world.
  const Platform::Physics::QueryBatch batch;
  const Vector3 p = Node().Position();
  GetNeighbors(range);
  // Without neighbours the neighbour rules have no value: the whole steering is zero, walls included.
  steer_ = Vector3(0, 0, 0);
  if (!neighbours_.empty()) {
    const NeighbourRules rules = NeighbourRulesAt(p);
    steer_ = rules.seperation * Clamp01(seperationForce) + rules.coherence * Clamp01(coherenceForce) +
             rules.alignment * Clamp01(alignmentForce) + WallAvoidance(p) * Clamp01(wallAvoidance);
  } else if (Guides::Enabled()) {
    WallAvoidance(p);  // only to show the walls it sees
  }
  // Only the direction of the steering survives here; its strength does not affect the output.
  const Vector3 dir = Norm(steer_);
  // Each axis closes a random share of the gap to its target, a tenth of the random value. From 0
  // with dir.x = 1, speed = 1 and a random value of 0.5, _dx becomes 0.0005. With zero steering
  // the target is 0, so the output fades out instead of stopping dead.
  _dx = _dx + (dir.x * speed / 100 - _dx) * Clamp01(Platform::Random::Value() / 10);
  _dy = _dy + (dir.z * speed / 100 - _dy) * Clamp01(Platform::Random::Value() / 10);
}
