#pragma once
// Inverse kinematics for humanoid rigs: arms that reach for points and heads that look at them, laid over the
// animated pose once a frame.
//
// The pieces, from the bottom up:
//   SolveTwoBone   the maths of a two-bone limb (shoulder, elbow, hand) reaching for a point.
//   ArmBones       the nodes of one arm and the side its elbow bends to; Reach() turns them toward a point.
//   HeadBone       the node of a head; Aim() turns it to look at a point.
//   IkEffector     a goal that game code drives: a target node and a weight 0..1.
//   ArmIK          component: one arm following one target (the carrier's hands).
//   LookAtIK       component: one head following one target (a glance).
//   FullBodyIK     component: the whole rig, left hand, right hand and look-at, each with its own effector.
//
// Conventions shared by every solver:
//   - Bones are turned, never moved or stretched: a solver only writes local rotations.
//   - Solvers run in the after-frame phase, after every other after-frame step (ExecutionOrder kIkOrder), so they
//     see this frame's animation, tweens and targets, and their result is what gets drawn.
//   - The weight blends between the pose the solver found (the animated pose) and the solved pose: 0 leaves the
//     animated pose exactly as it is, 1 reaches fully, values between turn the bones part of the way.
//   - A solver never builds on its own output: when nothing re-posed its bones since its last solve (no animation
//     on them), it puts back the pose it started from before solving again, so weights never compound.
//   - Missing bones or targets make a solver do nothing.
//
// Driving a FullBodyIK from code, for example to make a character's hands follow two markers and its gaze a third:
//   rig.leftHand.target = leftMarker;    rig.leftHand.SetPositionWeight(1);
//   rig.rightHand.target = rightMarker;  rig.rightHand.SetPositionWeight(w);   // blend a hand in over frames
//   rig.lookAt.target = lookMarker;      rig.lookAt.SetPositionWeight(1);
// The rig's bones and bend directions are content (see RegisterIkComponents).
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

namespace Platform {

// Where the joints of a two-bone limb go when its end reaches for a target.
struct TwoBoneSolution {
  Vector3 elbow{0, 0, 0};
  Vector3 hand{0, 0, 0};
  // False when the target lies beyond the limb's reach (or too close to the shoulder to be touched): the hand
  // then stops on the straight line toward the target, as far as the limb gets.
  bool reached = false;
};

// Solves a limb of bones upperLength (shoulder to elbow) and lowerLength (elbow to hand) fixed at shoulder so
// that the hand lands on target. The elbow goes to the side of the shoulder-target line that bend points to
// (bend: any direction; only its part across that line counts). A target out of reach stretches the limb
// straight toward it; one closer than |upperLength - lowerLength| folds the limb and stops short. For a target
// on the shoulder itself, or a bend along the line, the limb aims along fallbackAim and bends to any side across it.
TwoBoneSolution SolveTwoBone(Vector3 shoulder, float upperLength, float lowerLength, Vector3 target, Vector3 bend,
                             Vector3 fallbackAim = {0, -1, 0});

// What a solver remembers of one bone between frames: the rotation it started from and the one it wrote.
struct IkBoneMemory {
  Quaternion before{1, 0, 0, 0};
  Quaternion written{1, 0, 0, 0};
  bool valid = false;
};

// The bones of one arm. upper turns at the shoulder (its origin), lower at the elbow (its origin) and hand's origin
// is the wrist, the point that reaches. lower must lie under upper and hand under lower.
class ArmBones {
 public:
  Ref<SceneNode> upper;
  Ref<SceneNode> lower;
  Ref<SceneNode> hand;
  // When set, the elbow bends toward this node.
  Ref<SceneNode> bendGoal;
  // Otherwise toward this direction, given in the space of upper's parent (the body): (0, 0, -1), backwards,
  // unless content says otherwise.
  Vector3 bendDirection{0, 0, -1};

  // True when the three bones are set.
  bool Complete() const { return upper && lower && hand; }
  // Turns upper and lower so that the wrist moves toward target by weight (0..1; 1 lands on it when in reach).
  void Reach(Vector3 target, float weight);
  // Leaves the arm as animated: undoes the last Reach when nothing re-posed the bones since.
  void Release();

 private:
  IkBoneMemory upperKept_, lowerKept_;
};

// The bone of a head: turns about its origin so that its +z looks at a point.
class HeadBone {
 public:
  Ref<SceneNode> head;
  // Farthest the head turns away from its animated pose, in degrees.
  float maxAngle = 70;

  // Turns the head toward target by weight (0..1), keeping its tilt to the side as animated.
  void Aim(Vector3 target, float weight);
  // Leaves the head as animated.
  void Release();

 private:
  IkBoneMemory kept_;
};

// One goal of a rig: reach a target node with a weight in 0..1.
class IkEffector {
 public:
  Ref<SceneNode> target;

  float PositionWeight() const { return positionWeight_; }
  // Sets the weight, clamped into 0..1 (NaN reads as 0).
  void SetPositionWeight(float weight);
  // True when the effector has a live target and a weight above 0.
  bool Active() const { return target && positionWeight_ > 0; }

 private:
  float positionWeight_ = 0;
};

// Effectors in content: {"target": "node path", "positionWeight": 0.5}; both keys are optional.
template <>
struct FieldCodec<IkEffector> {
  static void Read(IkEffector& out, const nlohmann::json& j, LoadContext& ctx);
};
// Arm bones in content: {"upper": path, "lower": path, "hand": path, "bendGoal": path, "bendDirection": [x, y, z]};
// the three bones are required, the bend keys optional.
template <>
struct FieldCodec<ArmBones> {
  static void Read(ArmBones& out, const nlohmann::json& j, LoadContext& ctx);
};
// A head in content: {"node": path, "maxAngle": degrees}; the node is required.
template <>
struct FieldCodec<HeadBone> {
  static void Read(HeadBone& out, const nlohmann::json& j, LoadContext& ctx);
};

// Where solvers sit in the after-frame phase: after everything else.
inline constexpr int kIkOrder = 1000;

// A two-bone arm that reaches its hand for a target.
class ArmIK : public Component {
 public:
  PLATFORM_COMPONENT_NAME("ArmIK")

  Ref<SceneNode> target;
  ArmBones arm;

  // How strongly the hand reaches for the target, 0..1; 1 unless set.
  float PositionWeight() const { return positionWeight_; }
  // Sets the weight, clamped into 0..1 (NaN reads as 0).
  void SetPositionWeight(float weight);

  // Poses the arm for the current target and weight; the after-frame step calls it.
  void Solve();
  int ExecutionOrder() const override { return kIkOrder; }

 protected:
  // Content values are clamped like SetPositionWeight's.
  void AfterLoad() override { SetPositionWeight(positionWeight_); }
  void AfterFrame() override { Solve(); }

 private:
  friend void RegisterIkComponents(ComponentRegistry& registry);
  float positionWeight_ = 1;
};

// A head that looks at a target.
class LookAtIK : public Component {
 public:
  PLATFORM_COMPONENT_NAME("LookAtIK")

  IkEffector lookAt;
  HeadBone head;

  // Sets the look-at effector's weight (an operation content can bind).
  void SetPositionWeight(float weight) { lookAt.SetPositionWeight(weight); }
  // Poses the head for the current target and weight; the after-frame step calls it.
  void Solve();
  int ExecutionOrder() const override { return kIkOrder; }

 protected:
  void AfterFrame() override { Solve(); }
};

// A whole-body rig whose hands and gaze follow targets.
class FullBodyIK : public Component {
 public:
  PLATFORM_COMPONENT_NAME("FullBodyIK")

  IkEffector leftHand;
  IkEffector rightHand;
  // The head turns toward this effector's target.
  IkEffector lookAt;

  ArmBones leftArm;
  ArmBones rightArm;
  HeadBone head;

  // Poses both arms, then the head; the after-frame step calls it.
  void Solve();
  int ExecutionOrder() const override { return kIkOrder; }

 protected:
  void AfterFrame() override { Solve(); }
};

// Registers the solvers with the content loader:
//   {"type": "ArmIK", "target": "Hold", "positionWeight": 0, "arm": {bones}}
//   {"type": "LookAtIK", "lookAt": {effector}, "head": {head}}
//   {"type": "FullBodyIK", "leftHand": {effector}, "rightHand": {effector}, "lookAt": {effector},
//    "leftArm": {bones}, "rightArm": {bones}, "head": {head}}
// ArmIK and LookAtIK take "SetPositionWeight" as an operation for callback lists and clip events.
// The game's characters (templates Cook and Customer) share one rig that a FullBodyIK can drive: arms
// "Rig/Hips/Body/Left Arm" > "Left Forearm" > "Left Hand" (and the same on the right), head "Rig/Hips/Body/Head";
// the cook's arms bend well toward [-1, -1, -0.4] (left) and [1, -1, -0.4] (right).
void RegisterIkComponents(ComponentRegistry& registry);

}  // namespace Platform
