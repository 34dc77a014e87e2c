#pragma once
#include "engine/animation/ik.h"
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "side/telekinetic.h"

// Animates a character's full-body rig to match its Telekinetic: while something is held both hands blend in
// and circle, and the gaze moves to the middle of the held objects; when nothing is, the hands blend out and
// the gaze settles ahead. It moves the rig's three target markers and sets the solvers' weights.
class Magician : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Magician")

  Platform::Ref<Telekinetic> tk;
  Platform::Ref<Platform::FullBodyIK> biped;
  Platform::Ref<Platform::SceneNode> leftHandTarget;
  Platform::Ref<Platform::SceneNode> rightHandTarget;
  Platform::Ref<Platform::SceneNode> lookAtTarget;

 protected:
  void BeforeFirstFrame() override;
  void OnFrame() override;
  void AfterFrame() override;

 private:
  // True when the telekinetic holds at least one live object; aim gets their mean position.
  bool Holding(Platform::Vector3& aim) const;
  void PositionTargets();
  void SetWeights();
  // A point on a circle of radius 0.1 in the marker's local x-y plane, vfactor half-turns per second.
  static Platform::Vector3 CircularMotion(float vfactor);

  Platform::Vector3 rightInitPos{0, 0, 0};
  Platform::Vector3 leftInitPos{0, 0, 0};
};
