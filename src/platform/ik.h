#pragma once
// Inverse-kinematics goals for humanoid rigs, as data the game animates: arm solvers and a full-body rig
// with hand and look-at effectors. Each has a target node and a weight that says how strongly the solved
// pose follows the target (0 not at all, 1 fully). Solving reads these; nothing here moves bones.
#include "platform/component.h"
#include "platform/content.h"
#include "platform/ref.h"
#include "platform/scene_node.h"

namespace Platform {

// One goal of a rig: reach a target node with a weight in 0..1.
class IkEffector {
 public:
  Ref<SceneNode> target;

  float PositionWeight() const { return positionWeight_; }
  // Sets the weight, clamped into 0..1 (NaN reads as 0).
  void SetPositionWeight(float weight);

 private:
  float positionWeight_ = 0;
};

// Effectors in content: {"target": "node path", "positionWeight": 0.5}; both keys are optional.
template <>
struct FieldCodec<IkEffector> {
  static void Read(IkEffector& out, const nlohmann::json& j, LoadContext& ctx);
};

// A two-bone arm that reaches its hand for a target.
class ArmIK : public Component {
 public:
  PLATFORM_COMPONENT_NAME("ArmIK")

  Ref<SceneNode> target;

  // How strongly the hand reaches for the target, 0..1; 1 unless set.
  float PositionWeight() const { return positionWeight_; }
  // Sets the weight, clamped into 0..1 (NaN reads as 0).
  void SetPositionWeight(float weight);

 protected:
  // Content values are clamped like SetPositionWeight's.
  void AfterLoad() override { SetPositionWeight(positionWeight_); }

 private:
  friend void RegisterIkComponents(ComponentRegistry& registry);
  float positionWeight_ = 1;
};

// A whole-body rig whose hands and gaze follow targets.
class FullBodyIK : public Component {
 public:
  PLATFORM_COMPONENT_NAME("FullBodyIK")

  IkEffector leftHand;
  IkEffector rightHand;
  // The head turns toward this effector's target.
  IkEffector lookAt;
};

// Registers ArmIK and FullBodyIK with the content loader: {"type": "ArmIK", "target": "Hold", "positionWeight": 0}
// and {"type": "FullBodyIK", "leftHand": {...}, "rightHand": {...}, "lookAt": {...}}.
void RegisterIkComponents(ComponentRegistry& registry);

}  // namespace Platform
