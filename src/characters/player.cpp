#include "characters/player.h"

#include <cmath>
#include <limits>

#include "engine/core/rotation.h"
#include "engine/core/time.h"
#include "foundation/vectors.h"

using Platform::Quaternion;
using Platform::Vector3;

namespace {

const Vector3 kUp{0, 1, 0};
// The ground probe: a flat box swept from just above the feet to just below them.
const Vector3 kProbeHalfExtents{0.1f, 0, 0.1f};
constexpr float kProbeRaise = 0.25f;
constexpr float kProbeDistance = 0.5f;
// Share of the gap that the ground normal and the damping close per physics step.
constexpr float kGroundBlend = 0.1f;

// h with its component along n removed.
Vector3 ProjectOnPlane(Vector3 h, Vector3 n) {
  const float nn = glm::dot(n, n);
  if (nn < std::numeric_limits<float>::denorm_min()) return h;
  return h - n * (glm::dot(h, n) / nn);
}

}  // namespace

Vector3 Player::position{0, 0, 0};

void Player::UpdatePosition() { position = body->Position(); }

void Player::OnCreated() {
  body = Node().Get<Platform::RigidBody>();
  inAir = false;
  _damping = damping;
  groundNormal = kUp;
}

void Player::OnPhysicsStep() {
  if (!body) return;
  CheckGround();
  Move(Platform::Time::FrameDuration());
}

void Player::OnFrame() {
  if (!body || !animator) return;
  const Vector3 v = body->Velocity();
  const float horizontalSpeed = std::sqrt(v.x * v.x + v.z * v.z);
  animator->SetFloat("speed", (horizontalSpeed / maximumSpeed + animator->GetFloat("speed")) * 0.5f);
}

void Player::CheckGround() {
  // The probe starts inside the character's own shape, which it passes through unseen anyway: skipping it spares
  // the sweep a test against it.
  const auto hit = Platform::Physics::SweepBox(body->Position() + kUp * kProbeRaise, kProbeHalfExtents, -kUp,
                                               body->Rotation(), kProbeDistance, Platform::Physics::kDefaultLayers,
                                               Platform::QueryTriggers::UseGlobal, body.get());
  if (hit) {
    inAir = false;
    groundNormal += (hit->normal - groundNormal) * kGroundBlend;
    _damping += (damping - _damping) * kGroundBlend;
  } else {
    inAir = true;
    groundNormal += (kUp - groundNormal) * kGroundBlend;
    // In the air the character barely slows down; after landing the damping climbs back gradually.
    _damping = damping / 100;
  }
  if (animator) animator->SetBool("inAir", inAir);
}

void Player::Move(float dt) {
  const Vector3 u = input ? Vector3(input->dx(), 0, input->dy()) : Vector3(0, 0, 0);
  const Vector3 v = body->Velocity();
  const float d = inAir ? _damping / 10 : _damping;
  // Decay calibrated per 1/100 s, so it does not depend on the step length; the push is added once per step.
  const float k = std::pow(1 - d, dt * 100);
  const Vector3 w =
      Utility::Vectors::Vector3Extensions::ClampTo((Vector3(v.x, 0, v.z) + u * acceleration) * k, maximumSpeed);
  body->SetVelocity({w.x, v.y, w.z});

  const Vector3 p = ProjectOnPlane({w.x, 0, w.z}, groundNormal);
  const Quaternion current = body->Rotation();
  const Quaternion target = glm::dot(p, p) < 1e-10f ? current : Platform::LookRotation(p, groundNormal);
  body->SetRotation(Platform::Slerp(current, target, T));
}
