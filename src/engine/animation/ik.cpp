/*
 * Turns arm and head bones toward target nodes and reads the rigs that do so from content. Each
 * component's Solve() passes its target's position and weight to ArmBones::Reach or HeadBone::Aim,
 * or calls Release when it has no target. Those methods share one order of steps: put back the
 * starting pose, solve, blend by weight, then remember the rotation written. The next solve relies
 * on that memory to tell its own output from fresh animation.
 */
#include "engine/animation/ik.h"

#include <algorithm>
#include <cmath>

#include "engine/core/rotation.h"

namespace Platform {

namespace {

// Shorter vectors count as having no direction, which keeps the divisions and normalizations below
// away from zero.
constexpr float kTinyLength = 1e-6f;

// NaN is tested first because std::clamp would pass it through.
float ClampWeight(float weight) { return std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 1.0f); }

// A unit vector at right angles to the unit vector n.
Vector3 AnyPerpendicular(Vector3 n) {
  // Picks an axis that is not nearly parallel to n, so the cross product cannot vanish. When |n.x|
  // is 0.9 or more, |n.y| is at most about 0.44, which leaves the y axis well clear.
  const Vector3 other = std::fabs(n.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
  return glm::normalize(glm::cross(n, other));
}

// Puts back the rotation a solver started from when the node still shows what that solver wrote, and remembers
// the rotation found now as the pose to start from.
void TakeAnimatedPose(SceneNode& node, IkBoneMemory& kept) {
  // The comparison is exact on purpose: any difference means something else has posed the bone
  // since, and that new pose must stand.
  if (kept.valid && node.LocalRotation() == kept.written) node.SetLocalRotation(kept.before);
  // Stays false until KeepWritten, so a solver that returns early leaves nothing to undo.
  kept.valid = false;
  kept.before = node.LocalRotation();
}

void KeepWritten(SceneNode& node, IkBoneMemory& kept) {
  // Read back from the node, so that the exact comparison in TakeAnimatedPose sees the very value
  // the node holds.
  kept.written = node.LocalRotation();
  kept.valid = true;
}

}  // namespace

// ---- Solvers -------------------------------------------------------------------------------------------

TwoBoneSolution SolveTwoBone(Vector3 shoulder, float upperLength, float lowerLength, Vector3 target, Vector3 bend,
                             Vector3 fallbackAim) {
  const float a = std::max(upperLength, 0.0f);
  const float b = std::max(lowerLength, 0.0f);
  const Vector3 toTarget = target - shoulder;
  const float distance = glm::length(toTarget);
  Vector3 aim;
  if (distance > kTinyLength) {
    aim = toTarget / distance;
  } else if (glm::length(fallbackAim) > kTinyLength) {
    aim = glm::normalize(fallbackAim);
  } else {
    aim = {0, -1, 0};
  }

  const float reach = a + b;
  // The nearest the hand can get to the shoulder. Bones of 3 and 2 cover distances from 1 to 5: a
  // target at 7 puts the hand at 5, one at 0.5 puts it at 1, and neither counts as reached.
  const float fold = std::fabs(a - b);
  TwoBoneSolution out;
  out.reached = distance <= reach && distance >= fold;
  const float d = std::clamp(distance, fold, reach);

  // Removes the part of bend that runs along aim. If nothing is left, bend gives no side and any
  // perpendicular will do.
  Vector3 side = bend - aim * glm::dot(bend, aim);
  side = glm::length(side) > kTinyLength ? glm::normalize(side) : AnyPerpendicular(aim);
  // The elbow lies where the spheres about the shoulder (radius a) and the hand (radius b) meet, on bend's side.
  const float along = d > kTinyLength ? (a * a - b * b + d * d) / (2 * d) : 0.0f;
  // Rounding can push the difference just below zero when the limb is straight, and the square
  // root would then be NaN.
  const float across = std::sqrt(std::max(a * a - along * along, 0.0f));
  out.elbow = shoulder + aim * along + side * across;
  out.hand = shoulder + aim * d;
  return out;
}

void ArmBones::Reach(Vector3 target, float weight) {
  if (!Complete()) return;
  SceneNode& u = *upper;
  SceneNode& l = *lower;
  SceneNode& h = *hand;
  // Must come before any position is read, since the solve starts from the animated pose. It also
  // comes before the weight test, so a weight of 0 still undoes the last solve.
  TakeAnimatedPose(u, upperKept_);
  TakeAnimatedPose(l, lowerKept_);
  weight = ClampWeight(weight);
  if (weight <= 0) return;

  const Vector3 shoulder = u.Position();
  const Vector3 elbow = l.Position();
  const Vector3 wrist = h.Position();
  // Only the direction of bend matters to SolveTwoBone, so neither choice needs unit length.
  const Vector3 bend = bendGoal ? bendGoal->Position() - shoulder
                                : (u.Parent() ? u.Parent()->LocalToWorldDirection(bendDirection) : bendDirection);
  // Bone lengths are measured from the current world positions, so the nodes' scale is already in
  // them. The fallback aim is the arm's present direction.
  const TwoBoneSolution solved =
      SolveTwoBone(shoulder, glm::length(elbow - shoulder), glm::length(wrist - elbow), target, bend, wrist - shoulder);

  // The upper bone swings the elbow into place, then the lower one swings the wrist.
  u.SetRotation(TurnBetween(elbow - shoulder, solved.elbow - shoulder) * u.Rotation());
  // Turning the upper bone carried the lower bone and the hand along, so the positions taken
  // earlier no longer hold and both are read again.
  const Vector3 movedElbow = l.Position();
  l.SetRotation(TurnBetween(h.Position() - movedElbow, solved.hand - movedElbow) * l.Rotation());

  // The solve above is always at full weight; this step takes part of it. At 0.5, each bone ends
  // halfway between its animated and its solved local rotation.
  if (weight < 1) {
    u.SetLocalRotation(Slerp(upperKept_.before, u.LocalRotation(), weight));
    l.SetLocalRotation(Slerp(lowerKept_.before, l.LocalRotation(), weight));
  }
  // Comes after the blend, because the memory must match the final rotation.
  KeepWritten(u, upperKept_);
  KeepWritten(l, lowerKept_);
}

// Handles each bone by itself, so it also works on an arm that is not complete.
void ArmBones::Release() {
  if (upper) TakeAnimatedPose(*upper, upperKept_);
  if (lower) TakeAnimatedPose(*lower, lowerKept_);
}

void HeadBone::Aim(Vector3 target, float weight) {
  if (!head) return;
  SceneNode& node = *head;
  TakeAnimatedPose(node, kept_);
  weight = ClampWeight(weight);
  if (weight <= 0) return;
  const Quaternion animated = node.Rotation();
  const Vector3 toTarget = target - node.Position();
  // A target on the head's origin gives no direction, and the head stays as animated.
  if (glm::length(toTarget) <= kTinyLength) return;
  // Up as animated, so a tilted head stays tilted.
  const Quaternion facing = LookRotation(toTarget, animated * Vector3(0, 1, 0));
  // The limit applies before the weight. With maxAngle 70 and a target 100 degrees away, a weight
  // of 0.5 turns the head 35 degrees.
  node.SetRotation(Slerp(animated, TurnTowards(animated, facing, maxAngle), weight));
  KeepWritten(node, kept_);
}

void HeadBone::Release() {
  if (head) TakeAnimatedPose(*head, kept_);
}

// ---- Components ----------------------------------------------------------------------------------------

void IkEffector::SetPositionWeight(float weight) { positionWeight_ = ClampWeight(weight); }

void ArmIK::SetPositionWeight(float weight) { positionWeight_ = ClampWeight(weight); }

void ArmIK::Solve() {
  if (target) {
    arm.Reach(target->Position(), positionWeight_);
  } else {
    arm.Release();
  }
}

namespace {
void Follow(ArmBones& arm, const IkEffector& effector) {
  if (effector.target) {
    arm.Reach(effector.target->Position(), effector.PositionWeight());
  } else {
    arm.Release();
  }
}

void Follow(HeadBone& head, const IkEffector& effector) {
  if (effector.target) {
    head.Aim(effector.target->Position(), effector.PositionWeight());
  } else {
    head.Release();
  }
}
}  // namespace

void LookAtIK::Solve() { Follow(head, lookAt); }

// Each effector drives its own bones, so one without a target releases only those and leaves the
// others at work.
void FullBodyIK::Solve() {
  Follow(leftArm, leftHand);
  Follow(rightArm, rightHand);
  Follow(head, lookAt);
}

// ---- Content -------------------------------------------------------------------------------------------

void FieldCodec<IkEffector>::Read(IkEffector& out, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_object()) throw FieldError("expected {\"target\": \"node path\", \"positionWeight\": weight}");
  for (const auto& [key, value] : j.items()) {
    if (key == "target") {
      FieldCodec<Ref<SceneNode>>::Read(out.target, value, ctx);
    } else if (key == "positionWeight") {
      float weight = 0;
      FieldCodec<float>::Read(weight, value, ctx);
      // Goes through the setter so that content is clamped too: 2.5 is stored as 1.
      out.SetPositionWeight(weight);
    } else {
      throw FieldError("unknown effector property \"" + key + "\"");
    }
  }
}

void FieldCodec<ArmBones>::Read(ArmBones& out, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("upper") || !j.contains("lower") || !j.contains("hand"))
    throw FieldError("an arm needs \"upper\", \"lower\" and \"hand\" bones");
  for (const auto& [key, value] : j.items()) {
    if (key == "upper") {
      FieldCodec<Ref<SceneNode>>::Read(out.upper, value, ctx);
    } else if (key == "lower") {
      FieldCodec<Ref<SceneNode>>::Read(out.lower, value, ctx);
    } else if (key == "hand") {
      FieldCodec<Ref<SceneNode>>::Read(out.hand, value, ctx);
    } else if (key == "bendGoal") {
      FieldCodec<Ref<SceneNode>>::Read(out.bendGoal, value, ctx);
    } else if (key == "bendDirection") {
      FieldCodec<Vector3>::Read(out.bendDirection, value, ctx);
    } else {
      throw FieldError("unknown arm property \"" + key + "\"");
    }
  }
  // Runs after the bones above are resolved.
  ctx.ResolveNode(".", [&out](SceneNode&) {
    // Climbs from the node's parent, so the ancestor may be several levels up, but a node is not
    // below itself. An empty node gives false, so a bone that did not resolve fails the checks
    // too.
    auto below = [](const SceneNode* node, const SceneNode* ancestor) {
      for (const SceneNode* p = node ? node->Parent() : nullptr; p; p = p->Parent())
        if (p == ancestor) return true;
      return false;
    };
    if (!below(out.lower.get(), out.upper.get())) throw FieldError("the lower bone is not under the upper bone");
    if (!below(out.hand.get(), out.lower.get())) throw FieldError("the hand is not under the lower bone");
  });
}

void FieldCodec<HeadBone>::Read(HeadBone& out, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("node")) throw FieldError("a head needs a \"node\"");
  for (const auto& [key, value] : j.items()) {
    if (key == "node") {
      FieldCodec<Ref<SceneNode>>::Read(out.head, value, ctx);
    } else if (key == "maxAngle") {
      FieldCodec<float>::Read(out.maxAngle, value, ctx);
      // Refuses NaN as well as negative angles.
      if (!(out.maxAngle >= 0)) throw FieldError("a head's maxAngle is 0 or more degrees");
    } else {
      throw FieldError("unknown head property \"" + key + "\"");
    }
  }
}

void RegisterIkComponents(ComponentRegistry& registry) {
  // The weight is loaded straight into the private field, past the setter, so ArmIK::AfterLoad
  // clamps it afterwards.
  registry.Register<ArmIK>("ArmIK")
      .Field("target", &ArmIK::target)
      .Field("positionWeight", &ArmIK::positionWeight_)
      .Field("arm", &ArmIK::arm)
      .Operation("SetPositionWeight", &ArmIK::SetPositionWeight);
  registry.Register<LookAtIK>("LookAtIK")
      .Field("lookAt", &LookAtIK::lookAt)
      .Field("head", &LookAtIK::head)
      .Operation("SetPositionWeight", &LookAtIK::SetPositionWeight);
  // Has no weight field of its own: weights arrive inside the three effectors, whose codec clamps
  // them.
  registry.Register<FullBodyIK>("FullBodyIK")
      .Field("leftHand", &FullBodyIK::leftHand)
      .Field("rightHand", &FullBodyIK::rightHand)
      .Field("lookAt", &FullBodyIK::lookAt)
      .Field("leftArm", &FullBodyIK::leftArm)
      .Field("rightArm", &FullBodyIK::rightArm)
      .Field("head", &FullBodyIK::head);
}

}  // namespace Platform
