/*
 * Turns four steering rules into a movement input: apart from neighbours, toward their centre,
 * along their velocity and away from walls. Each frame OnFrame weights and sums the rules,
 * normalises the sum and eases _dx and _dy toward it; dx() and dy() hand these out. The neighbour
 * rules rely on GetNeighbors, and Alignment also needs the body of each neighbour it reads to be
 * set.
 */
#include "flock/naive_boid_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/content.h"
#include "engine/core/random.h"
#include "engine/core/scene_node.h"

using Platform::Vector3;
using Type = BoidController::Type;

namespace {

float Clamp(float x, float low, float high) { return x < low ? low : (x > high ? high : x); }
float Clamp01(float x) { return Clamp(x, 0, 1); }

Vector3 Norm(Vector3 v) {
  const float length = glm::length(v);
  // A NaN length fails this comparison as well, which is how NaN steering ends up as zero.
  return length > 0.00001f ? v / length : Vector3(0, 0, 0);
}

std::uint32_t Mask(const char* name) { return 1u << Platform::Layers::NameToLayer(name); }

}  // namespace

void NaiveBoidController::OnCreated() {
  if (!body) body = Node().Get<Platform::RigidBody>();
}

void NaiveBoidController::BeforeFirstFrame() { speed = Clamp(speed + Platform::Random::Value() - 0.5f, 0, 4); }

std::vector<NaiveBoidController*> NaiveBoidController::GetNeighbors(float radius) {
  const std::vector<Platform::Collider*> colliders =
      Platform::Physics::OverlapSphere(Node().Position(), radius, Mask("Boid"), Platform::QueryTriggers::Collide);
  std::vector<NaiveBoidController*> neighbours;
  for (Platform::Collider* c : colliders) neighbours.push_back(c->Node().Get<NaiveBoidController>());
  // The query is centred on this node and can return its own collider; a boid must not steer by
  // itself.
  std::erase(neighbours, this);
  return neighbours;
}

// With no neighbours the three rules divide 0 by 0: the steering becomes NaN, and Norm turns it into zero.
Vector3 NaiveBoidController::Seperation() {
  const std::vector<NaiveBoidController*> neighbours = GetNeighbors(range);
  const Vector3 p = Node().Position();
  Vector3 sum(0, 0, 0);
  for (NaiveBoidController* n : neighbours) {
    if (n->type == Type::Leader) continue;
    const Vector3 q = n->Node().Position();
    const Vector3 d(p.x - q.x, 0, p.z - q.z);
    // The added 1 keeps the division finite at distance 0. The push is 0.5 at distance 1 and 0.3
    // at distance 3; a predator at distance 1 gives 2.5.
    const float w = d.x * d.x + d.y * d.y + d.z * d.z + 1;
    Vector3 push = d / w;
    if (n->type == Type::Predator) push = push * 5.0f;
    sum += push;
  }
  return sum / static_cast<float>(neighbours.size());
}

Vector3 NaiveBoidController::Coherence() {
  const std::vector<NaiveBoidController*> neighbours = GetNeighbors(range);
  Vector3 c(0, 0, 0);
  for (NaiveBoidController* n : neighbours)
    if (n->type != Type::Predator) c += n->Node().Position();
  const float count = static_cast<float>(neighbours.size());
  c = c / count;
  return Norm(c - Node().Position()) / count;
}

Vector3 NaiveBoidController::Alignment() {
  const std::vector<NaiveBoidController*> neighbours = GetNeighbors(range);
  Vector3 sum(0, 0, 0);
  for (NaiveBoidController* n : neighbours) {
    if (n->type == Type::Predator) continue;
    const Vector3 v = n->body->Velocity();
    sum += Vector3(v.x, 0, v.z);
  }
  return sum / static_cast<float>(neighbours.size());
}

Vector3 NaiveBoidController::WallAvoidance() {
  const Vector3 p = Node().Position();
  Vector3 sum(0, 0, 0);
  for (int k = 0; k < 36; ++k) {
    // Steps of ten degrees, in radians: k = 9 is 90 degrees, a ray along +x. A wall at distance 1
    // then adds -0.5 in x before the division by 36.
    const float angle = static_cast<float>(10 * k) * 0.017453292f;
    const Vector3 direction(std::sin(angle), 0, std::cos(angle));
    const auto hit = Platform::Physics::Raycast(p, direction, range, Mask("Wall"), Platform::QueryTriggers::Ignore);
    if (hit) sum -= direction / (hit->distance + 1);
  }
  return sum / 36.0f;
}

void NaiveBoidController::OnFrame() {
  const Vector3 steer = Seperation() * Clamp01(seperationForce) + Coherence() * Clamp01(coherenceForce) +
                        Alignment() * Clamp01(alignmentForce) + WallAvoidance() * Clamp01(wallAvoidance);
  const Vector3 dir = Norm(steer);
  // With dir.x 1, speed 2 and a draw of 0.5, the target is 0.02 and the factor 0.05, so _dx goes
  // from 0 to 0.001. _dy takes a second draw, so the order of these lines matters to a seeded run.
  _dx = _dx + (dir.x * speed / 100 - _dx) * Clamp01(Platform::Random::Value() / 10);
  _dy = _dy + (dir.z * speed / 100 - _dy) * Clamp01(Platform::Random::Value() / 10);
}
