/*
 * Moves a node toward one target and turns it toward another by closing a fraction of the
 * remaining gap on each update. The engine hook that matches phase calls Step, which first eases
 * the follower's own offsets and the speedCoeff ramp, then hands one shared rate to the move and
 * the turn. ApplyTransform bypasses the rate and jumps to the goal using the offsets as smoothed
 * so far. config must be set before either runs.
 */
#include "characters/follower.h"

#include <cmath>

#include "engine/core/rotation.h"
#include "engine/core/time.h"
#include "foundation/math.h"

using Platform::Quaternion;
using Platform::Vector3;
using Utility::Math::MathExtensions::clamp;

namespace {

const Quaternion kNoRotation{1, 0, 0, 0};

// The signed step from angle c to angle w the short way round; exactly 180 stays +180.
float ShortestTurn(float c, float w) {
  // From 350 to 10 the difference is -340, which wraps to 20; from 10 to 350 it is 340, which
  // becomes -20. The clamp keeps rounding from leaving the 0 to 360 range.
  float delta = w - c;
  delta = clamp(delta - std::floor(delta / 360.0f) * 360.0f, 0.0f, 360.0f);
  return delta > 180.0f ? delta - 360.0f : delta;
}

Vector3 EulerOf(Quaternion q) { return Platform::ToEulerDegrees(q); }

}  // namespace

void Follower::Follow(Platform::Ref<Platform::SceneNode> t) {
  followTarget = t;
  state = State::Following;
}

void Follower::LookAt(Platform::Ref<Platform::SceneNode> t) {
  // One state drives both motions, so this also resumes trailing a followTarget that is still set.
  lookAtTarget = t;
  state = State::Following;
}

void Follower::BeforeFirstFrame() {
  // Starting at the set offsets keeps the first updates from easing them in from zero.
  _positionOffset = positionOffset;
  _rotationOffset = rotationOffset;
}

void Follower::OnFrame() {
  if (phase == UpdatePhase::Normal) Step(Platform::Time::FrameDuration());
}

void Follower::AfterFrame() {
  if (phase == UpdatePhase::Late) Step(Platform::Time::FrameDuration());
}

void Follower::OnPhysicsStep() {
  if (phase == UpdatePhase::Fixed) Step(Platform::Time::FrameDuration());
}

void Follower::Step(float dt) {
  const float d = clamp(config->dynamicSpeed, 0.0f, 1.0f);
  // The share d applies per update, not per second: 1 adopts a changed offset at once, 0 holds the
  // old one.
  _positionOffset += (positionOffset - _positionOffset) * d;
  _rotationOffset += (rotationOffset - _rotationOffset) * d;
  const float goal = state == State::Following ? 1.0f : 0.0f;
  // From rest the ramp runs 0.2, 0.36, 0.488 and so on; after Stop it decays the same way, so
  // motion fades out.
  speedCoeff += (goal - speedCoeff) * 0.2f;
  const float rate = dt * speedCoeff;
  if (config->transformLocally && Node().Parent())
    LocalMove(rate);
  else
    WorldMove(rate);
  // Turning comes after the move, so the look direction is measured from the new position.
  Turn(rate);
}

Vector3 Follower::Gains(Vector3 gap, float rate) const {
  // A gap of (3, 0, 4) multiplies the rate by 26, and near the goal the factor falls to 1. Capping
  // each gain at 1 prevents overshoot.
  const float m = config->multiplyByDistance ? glm::dot(gap, gap) + 1.0f : 1.0f;
  const Vector3 speed = config->movementSpeed;
  return {clamp(m * (rate * speed.x), 0.0f, 1.0f), clamp(m * (rate * speed.y), 0.0f, 1.0f),
          clamp(m * (rate * speed.z), 0.0f, 1.0f)};
}

// The follow target's heading and roll, without its pitch, when the offset turns with it.
static Quaternion HeadingOf(const FollowerConfig& config, const Platform::SceneNode& target) {
  if (!config.movementIsRelative) return kNoRotation;
  const Vector3 e = EulerOf(target.Rotation());
  return Platform::FromEulerDegrees({0, e.y, e.z});
}

void Follower::WorldMove(float rate) {
  if (!followTarget) return;
  const Vector3 offset = HeadingOf(*config, *followTarget) * (config->positionOffset + _positionOffset);
  const Vector3 here = Node().Position();
  const Vector3 gap = followTarget->Position() + offset - here;
  Node().SetPosition(here + gap * Gains(gap, rate));
}

void Follower::LocalMove(float rate) {
  if (!followTarget) return;
  const Vector3 offset = HeadingOf(*config, *followTarget) * (config->positionOffset + _positionOffset);
  const Vector3 local = Node().LocalPosition();
  // Relative to the parent by translation only: its rotation and scale do not enter.
  const Vector3 gap = (followTarget->Position() - Node().Parent()->Position()) + offset - local;
  Node().SetLocalPosition(local + gap * Gains(gap, rate));
}

void Follower::Turn(float rate) {
  if (!lookAtTarget) return;
  const Quaternion relative = config->rotationIsRelative ? lookAtTarget->Rotation() : kNoRotation;
  const Vector3 offset = relative * (config->rotationOffset + _rotationOffset);
  const Vector3 c = EulerOf(Node().Rotation());
  const Vector3 w = EulerOf(Platform::LookRotation(lookAtTarget->Position() + offset - Node().Position()));
  Vector3 angles;
  for (int a = 0; a < 3; ++a) {
    const float t = clamp(rate * config->rotationSpeed[a], 0.0f, 1.0f);
    // Each axis eases by itself: from 350 toward 10 with t = 0.5 the angle becomes 360, not 180.
    angles[a] = c[a] + ShortestTurn(c[a], w[a]) * t;
  }
  Node().SetRotation(Platform::FromEulerDegrees(angles));
}

void Follower::ApplyTransform() {
  if (followTarget) {
    const Quaternion relative = config->movementIsRelative ? followTarget->Rotation() : kNoRotation;
    Node().SetPosition(followTarget->Position() + relative * (config->positionOffset + _positionOffset));
  }
  // The position is set first because the aim is taken from where the node now stands.
  if (lookAtTarget) {
    const Quaternion relative = config->rotationIsRelative ? lookAtTarget->Rotation() : kNoRotation;
    const Vector3 aim = lookAtTarget->Position() + relative * (config->rotationOffset + _rotationOffset);
    Node().SetRotation(Platform::FromEulerDegrees(EulerOf(Platform::LookRotation(aim - Node().Position()))));
  }
}
