// Tweens of a node's transform, built on the value tweens with the node as their target.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/animation/tween.h"
#include "engine/core/rotation.h"

namespace Platform::Tweens {
namespace {

// The punch's offset, as a fraction of the punch, at eased progress t: out to 1, then `vibrato` swings of a
// size shrinking towards 0, those to the far side cut to elasticity; smooth turns, 0 at both ends.
float PunchShape(float t, int vibrato, float elasticity) {
  if (t <= 0 || t >= 1) return 0;
  const int swings = std::max(vibrato, 0) + 1;
  const float far = std::clamp(elasticity, 0.0f, 1.0f);
  auto peak = [&](int i) {  // i = 0 is the start, swings + 1 the end
    if (i <= 0 || i > swings) return 0.0f;
    const float size = 1.0f - static_cast<float>(i - 1) / static_cast<float>(swings);
    return i % 2 == 1 ? size : -far * size;
  };
  const float segments = static_cast<float>(swings + 1);
  const float position = t * segments;
  const int segment = std::min(static_cast<int>(position), swings);
  const float within = position - static_cast<float>(segment);
  const float blend = (1.0f - std::cos(std::numbers::pi_v<float> * within)) / 2.0f;
  return peak(segment) + (peak(segment + 1) - peak(segment)) * blend;
}

// A point of a jump from start to end in equal parabolic hops rising power along y; exactly end at t = 1.
Vector3 JumpPoint(Vector3 start, Vector3 end, float power, int jumps, float t) {
  const float hops = t * static_cast<float>(jumps);
  const float hop = hops - std::floor(hops);
  return glm::mix(start, end, t) + Vector3(0, 4.0f * power * hop * (1.0f - hop), 0);
}

Vector3 WithAxis(Vector3 v, TweenAxis axis, float value) {
  v[static_cast<int>(axis)] = value;
  return v;
}

}  // namespace

Tween MoveTo(SceneNode& node, Vector3 position, float duration) {
  return VectorTo([&node] { return node.Position(); }, [&node](Vector3 p) { node.SetPosition(p); }, position, duration,
                  node);
}

Tween LocalMoveTo(SceneNode& node, Vector3 position, float duration) {
  return VectorTo([&node] { return node.LocalPosition(); }, [&node](Vector3 p) { node.SetLocalPosition(p); }, position,
                  duration, node);
}

Tween LocalMoveAxisTo(SceneNode& node, TweenAxis axis, float value, float duration) {
  return FloatTo([&node, axis] { return node.LocalPosition()[static_cast<int>(axis)]; },
                 [&node, axis](float v) { node.SetLocalPosition(WithAxis(node.LocalPosition(), axis, v)); }, value,
                 duration, node);
}

namespace {

// A jump through the node's world or local position, read and written by get and set.
template <class Get, class Set>
Tween Jump(SceneNode& node, Vector3 position, float power, int jumps, float duration, Get get, Set set) {
  jumps = std::max(jumps, 1);
  return Custom(node, duration, [&node, position, power, jumps, get, set] {
    const Vector3 start = (node.*get)();
    return TweenWriter([&node, start, position, power, jumps, set](float t) {
      (node.*set)(JumpPoint(start, position, power, jumps, t));
    });
  });
}

}  // namespace

Tween JumpTo(SceneNode& node, Vector3 position, float power, int jumps, float duration) {
  return Jump(node, position, power, jumps, duration, &SceneNode::Position, &SceneNode::SetPosition);
}

Tween LocalJumpTo(SceneNode& node, Vector3 position, float power, int jumps, float duration) {
  return Jump(node, position, power, jumps, duration, &SceneNode::LocalPosition, &SceneNode::SetLocalPosition);
}

Tween ScaleTo(SceneNode& node, Vector3 scale, float duration) {
  return VectorTo([&node] { return node.LocalScale(); }, [&node](Vector3 s) { node.SetLocalScale(s); }, scale, duration,
                  node);
}

Tween ScaleAxisTo(SceneNode& node, TweenAxis axis, float value, float duration) {
  return FloatTo([&node, axis] { return node.LocalScale()[static_cast<int>(axis)]; },
                 [&node, axis](float v) { node.SetLocalScale(WithAxis(node.LocalScale(), axis, v)); }, value, duration,
                 node);
}

namespace {

// Rotation tweens of either space: read and write the rotation, or the Euler angles, of that space.
struct RotationAccess {
  Quaternion (SceneNode::*rotation)() const;
  void (SceneNode::*setRotation)(Quaternion);
  Vector3 (SceneNode::*euler)() const;
  void (SceneNode::*setEuler)(Vector3);
};

Tween Turn(SceneNode& node, RotationAccess access, Vector3 eulerDegrees, float duration, TurnMode mode) {
  if (mode == TurnMode::FullAngles)
    return VectorTo([&node, access] { return (node.*access.euler)(); },
                    [&node, access](Vector3 e) { (node.*access.setEuler)(e); }, eulerDegrees, duration, node);
  const Quaternion end = FromEulerDegrees(eulerDegrees);
  return Custom(node, duration, [&node, access, end] {
    const Quaternion start = (node.*access.rotation)();
    return TweenWriter(
        [&node, access, start, end](float t) { (node.*access.setRotation)(t >= 1 ? end : Slerp(start, end, t)); });
  });
}

}  // namespace

Tween RotateTo(SceneNode& node, Vector3 eulerDegrees, float duration, TurnMode mode) {
  return Turn(node,
              {&SceneNode::Rotation, &SceneNode::SetRotation, &SceneNode::EulerAngles, &SceneNode::SetEulerAngles},
              eulerDegrees, duration, mode);
}

Tween LocalRotateTo(SceneNode& node, Vector3 eulerDegrees, float duration, TurnMode mode) {
  return Turn(node,
              {&SceneNode::LocalRotation, &SceneNode::SetLocalRotation, &SceneNode::LocalEulerAngles,
               &SceneNode::SetLocalEulerAngles},
              eulerDegrees, duration, mode);
}

Tween PunchScale(SceneNode& node, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Custom(node, duration, [&node, punch, vibrato, elasticity] {
    const Vector3 start = node.LocalScale();
    return TweenWriter([&node, start, punch, vibrato, elasticity](float t) {
      node.SetLocalScale(start + punch * PunchShape(t, vibrato, elasticity));
    });
  });
}

Tween PunchRotation(SceneNode& node, Vector3 punchDegrees, float duration, int vibrato, float elasticity) {
  return Custom(node, duration, [&node, punchDegrees, vibrato, elasticity] {
    const Quaternion start = node.LocalRotation();
    return TweenWriter([&node, start, punchDegrees, vibrato, elasticity](float t) {
      const float shape = PunchShape(t, vibrato, elasticity);
      node.SetLocalRotation(shape == 0 ? start : FromEulerDegrees(punchDegrees * shape) * start);
    });
  });
}

}  // namespace Platform::Tweens
