#pragma once
// Animation clips: keyed tracks of nodes, events, and how animators' clips, locomotion blends and overrides are
// written in content.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/tween.h"
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/math_types.h"

namespace Platform {

class Animator;

// The JSON path of item i of the list at base ("/tracks/2"), for messages about a clip.
inline std::string ClipItemPath(const std::string& base, size_t i) { return base + "/" + std::to_string(i); }

// A value at a moment of a clip; ease shapes the way from this key to the next.
template <class V>
struct ClipKey {
  float time = 0;
  V value{};
  Ease ease = Ease::Linear;
};

// The keys of one node. Each channel's keys run in strictly rising time order; a channel without keys is left
// alone.
struct ClipTrack {
  // Path of the node below the animated node ("Rig/Hips/Body"); "." is the animated node itself.
  std::string node = ".";
  std::vector<ClipKey<Vector3>> position;
  std::vector<ClipKey<Quaternion>> rotation;
  std::vector<ClipKey<Vector3>> scale;
};

// The value of a channel at time t: exactly the key's value at a key's time, eased between keys, the first
// key's before it and the last key's after it. The keys must not be empty.
Vector3 SampleKeys(const std::vector<ClipKey<Vector3>>& keys, float t);
Quaternion SampleKeys(const std::vector<ClipKey<Quaternion>>& keys, float t);

// A moment of a clip: when the clip's time passes it, its operation runs.
struct AnimationEvent {
  float time = 0;
  // The node whose component is called, as a path below the animated node.
  std::string target = ".";
  // The component type called (content sets it; the call is wired to that component on the target node).
  const ComponentType* type = nullptr;
  CallbackList call;
};

// A named stretch of animation: its tracks and its events.
struct AnimationClip {
  std::string name;
  // Seconds; positive.
  float length = 1;
  bool loop = false;
  // Horizontal distance one round covers when the clip plays in the locomotion layer, at stride scale 1; 0 for
  // clips that keep their own time. Only looping clips have one.
  float stride = 0;
  std::vector<ClipTrack> tracks;
  // In any order; they fire in time order.
  std::vector<AnimationEvent> events;
  // The file a clip was read from ("animations/Walk.json"), "" for clips written inside an animator.
  std::string source;
};

// A clip in content: the name of a file animations/<name>.json, or the same keys written in place with a "name".
// The keys: {"length": 0.8, "loop": true, "stride": 1.7, "ease": "InOutSine", "tracks": [...], "events": [...]}
// with tracks {"node": "Rig/Hips", "position": [[time, [x, y, z]], ...], "rotation": [[time, [x, y, z] in Euler
// degrees, "OutQuad"], ...], "scale": [[time, [x, y, z] or s], ...]} (a key's third item overrides the clip's
// "ease", which is Linear unless given) and events {"time": 0.5, "target": "node path", "component": "Type",
// "call": "Operation", "arg": value}, target defaulting to the animated node. A length is required, keys and
// events lie within it.
template <>
struct FieldCodec<AnimationClip> {
  static void Read(AnimationClip& out, const nlohmann::json& j, LoadContext& ctx);
};

// The clips of one animator; names are unique, and once the tree is built every track's node and event target
// must exist below the animator's node.
struct AnimatorClips {
  explicit AnimatorClips(Animator& owner) : owner(&owner) {}
  Animator* owner;
  std::vector<AnimationClip> list;
};
template <>
struct FieldCodec<AnimatorClips> {
  static void Read(AnimatorClips& out, const nlohmann::json& j, LoadContext& ctx);
};

// Clips placed along a float parameter: {"parameter": "speed", "motions": [{"clip": "Idle", "at": 0}, ...]},
// places strictly rising. Below the first place the first clip plays alone, above the last the last.
struct LocomotionBlend {
  explicit LocomotionBlend(Animator& owner) : owner(&owner) {}
  struct Motion {
    std::string clip;
    float at = 0;
  };
  Animator* owner;
  std::string parameter = "speed";
  std::vector<Motion> motions;
};
template <>
struct FieldCodec<LocomotionBlend> {
  static void Read(LocomotionBlend& out, const nlohmann::json& j, LoadContext& ctx);
};

// Clips shown while bool parameters are true: [{"when": "inAir", "clip": "Hop", "fade": 0.1}, ...]; later ones lie
// over earlier ones. fade: seconds to blend fully in or out (0: at once).
struct ClipOverrides {
  explicit ClipOverrides(Animator& owner) : owner(&owner) {}
  struct Override {
    std::string when;
    std::string clip;
    float fade = 0.1f;
  };
  Animator* owner;
  std::vector<Override> list;
};
template <>
struct FieldCodec<ClipOverrides> {
  static void Read(ClipOverrides& out, const nlohmann::json& j, LoadContext& ctx);
};

// Named parameters of one kind, as content writes them: {"speed": 0}.
template <class V>
struct AnimatorParameters {
  std::map<std::string, V, std::less<>> values;
};
template <class V>
struct FieldCodec<AnimatorParameters<V>> {
  static void Read(AnimatorParameters<V>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) throw FieldError("expected {\"name\": value, ...}");
    out.values.clear();
    for (const auto& [name, value] : j.items()) FieldCodec<V>::Read(out.values[name], value, ctx);
  }
};

}  // namespace Platform
