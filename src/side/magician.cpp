/*
 * Drives the rig from what the Telekinetic holds: OnFrame first moves the target markers, then
 * sets the solver weights, and AfterFrame draws the markers as guides. Both steps ask Holding, so
 * hands and gaze switch on the same condition.
 */
#include "side/magician.h"

#include <cmath>

#include "engine/core/scene_node.h"
#include "engine/core/time.h"
#include "engine/render/guides.h"
#include "foundation/math.h"

using Platform::Vector3;

namespace {

constexpr float kPi = 3.14159265f;
// Share of the remaining way that every marker closes per frame.
constexpr float kFollow = 0.2f;
// Change of the hands' weights per frame: 20 frames to blend fully in or out.
constexpr float kWeightStep = 0.05f;
// Where the gaze rests when nothing is held, from the character.
const Vector3 kRestingGaze{0, 2, 2};

}  // namespace

Vector3 Magician::CircularMotion(float vfactor) {
  // A factor of 2 is one full turn per second; the left hand's -1.9 turns the other way and
  // slightly slower, so the hands drift in and out of step.
  const float a = Platform::Time::GameTime() * kPi * vfactor;
  return {std::cos(a) / 10, std::sin(a) / 10, 0};
}

void Magician::BeforeFirstFrame() {
  // The circles are centred on these starting positions, so the motion never adds up into a drift.
  if (rightHandTarget) rightInitPos = rightHandTarget->LocalPosition();
  if (leftHandTarget) leftInitPos = leftHandTarget->LocalPosition();
}

void Magician::OnFrame() {
  PositionTargets();
  SetWeights();
}

bool Magician::Holding(Vector3& aim) const {
  const auto* targets = tk ? tk->targets() : nullptr;
  if (!targets) return false;
  Vector3 sum(0, 0, 0);
  int count = 0;
  for (const auto& target : *targets) {
    // Emptied references are skipped and not counted, so they do not drag the mean towards the
    // origin.
    if (!target) continue;
    sum += target->pos();
    ++count;
  }
  // Guards the division below; aim is left unset, so callers may use it only after true.
  if (count == 0) return false;
  aim = sum / static_cast<float>(count);
  return true;
}

void Magician::PositionTargets() {
  Vector3 aim;
  if (Holding(aim)) {
    const auto follow = [](Platform::SceneNode& marker, Vector3 goal) {
      const Vector3 q = marker.LocalPosition();
      // A marker 1 unit away is 0.8 away after one frame and 0.64 after two. The share is per
      // frame, so a higher frame rate closes the gap sooner.
      marker.SetLocalPosition(q + (goal - q) * kFollow);
    };
    if (rightHandTarget) follow(*rightHandTarget, rightInitPos + CircularMotion(2));
    if (leftHandTarget) follow(*leftHandTarget, leftInitPos + CircularMotion(-1.9f));
  } else {
    // The hand markers stay where they are while their weights fade. The resting offset is added
    // in world axes and does not turn with the character.
    aim = Node().Position() + kRestingGaze;
  }
  if (lookAtTarget) {
    const Vector3 r = lookAtTarget->Position();
    lookAtTarget->SetPosition(r + (aim - r) * kFollow);
  }
}

void Magician::SetWeights() {
  if (!biped) return;
  using Utility::Math::MathExtensions::clamp;
  Vector3 aim;
  const float step = Holding(aim) ? kWeightStep : -kWeightStep;
  biped->lookAt.SetPositionWeight(1);
  // Stepping from the current weight lets a grab or release halfway through a blend reverse it
  // without a jump.
  biped->rightHand.SetPositionWeight(clamp(biped->rightHand.PositionWeight() + step, 0, 1));
  biped->leftHand.SetPositionWeight(clamp(biped->leftHand.PositionWeight() + step, 0, 1));
}

void Magician::AfterFrame() {
  namespace Guides = Platform::Guides;
  if (!Guides::Enabled()) return;
  if (lookAtTarget) Guides::Sphere(lookAtTarget->Position(), 0.2f, {0, 0, 1, 1});
  if (rightHandTarget) Guides::Sphere(rightHandTarget->Position(), 0.1f, {1, 0, 1, 1});
  if (leftHandTarget) Guides::Sphere(leftHandTarget->Position(), 0.1f, {1, 0, 1, 1});
}
