#pragma once
// The animation controller: clips that key the local position, rotation and scale of nodes below the animated
// node, blended by named float and bool parameters that game code feeds, with events that call operations of
// scene components.
//
// An Animator lays three layers over the pose its nodes had when it was created (their rest pose):
//   1. Locomotion: clips placed along a float parameter (idle at 0, walk at 0.45, run at 1) blend by where the
//      parameter lies between their places. Clips with a stride step in time with the ground the animated node
//      covers: one round per stride of horizontal distance, so the feet keep their hold on the floor.
//   2. Overrides: a clip that fades in while a bool parameter is true and out when it is false (a hop pose while
//      "inAir").
//   3. The played clip (Play): laid over the rest on the channels it keys only, so a cheer that keys the arms
//      leaves the walking legs alone; it fades in and out over `fade` seconds.
// Every frame the animator writes the channels its clips key, and only those: tweens and solvers may move the
// others. It runs after the game's frame steps (which feed its parameters) and before the solvers, which work on
// the animated pose.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/math_types.h"
#include "engine/animation/tween.h"

namespace Platform {

class Animator;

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

// Where animators sit in each phase: after the game's steps.
inline constexpr int kAnimatorOrder = 500;

// Poses its node's children from clips by its parameters (see the top of this file).
//
// Clip time and events: each frame every running clip's time moves on (locomotion clips with a stride by the
// distance covered, the others by the frame's duration), and the events passed fire once, in time order: an event
// at time t fires on the advance that starts at or before t and ends past it, or that reaches the end of the round
// when t is the clip's length. So an event at 0 fires on the first frame after Play. A looping clip wraps and fires
// its events again on every round; a clip that does not loop stops at its end. The played clip always fires its
// events; locomotion and override clips fire theirs while they weigh more than half.
class Animator : public Component {
 public:
  PLATFORM_COMPONENT_NAME("Animator")

  // Played when the animator is created; empty plays nothing.
  std::string defaultClip;
  // Seconds over which the played clip fades in after Play and, unless it loops, out before its end; with 0 it
  // shows fully from Play on and a finished clip holds its last pose.
  float fade = 0;
  // Scales every stride: a character built larger steps further per round.
  float strideScale = 1;

  // A float parameter; 0 when never set.
  float GetFloat(std::string_view name) const;
  // Sets a float parameter, creating it when new.
  void SetFloat(std::string_view name, float value);
  // A bool parameter; false when never set.
  bool GetBool(std::string_view name) const;
  // Sets a bool parameter, creating it when new.
  void SetBool(std::string_view name, bool value);

  // Adds a clip, replacing one of the same name. Throws std::invalid_argument for a non-positive length.
  void AddClip(AnimationClip clip);
  // The clip with this name, or nullptr.
  const AnimationClip* FindClip(std::string_view name) const;

  // Starts the named clip from time 0 (also when it is already playing); the rest of the previous clip's
  // events are dropped, even when called from one of them. An unknown name logs a warning and changes nothing.
  void Play(const std::string& clipName);
  // The clip playing, or held at its end; "" before any Play.
  std::string CurrentClip() const;
  // Seconds into the played clip's round.
  float ClipTime() const { return played_.time; }
  // True while a clip runs: a looping clip runs until another is played, any other until its end.
  bool IsPlaying() const { return played_.clip >= 0 && !played_.finished; }

  // How much the clip showed in the last pose, 0..1: a locomotion clip its share of that layer times what the
  // overrides above it left; an override or the played clip its own fade (on the channels it keys).
  float Weight(std::string_view clipName) const;
  // Seconds into the named clip's round in the layer it plays in, or -1 when it plays in none.
  float TimeOf(std::string_view clipName) const;

  // Moves every layer on by seconds, fires the events passed and poses the nodes; the frame step calls it.
  void Advance(float seconds);

  int ExecutionOrder() const override { return kAnimatorOrder; }

 protected:
  void OnCreated() override;
  void OnFrame() override;

 private:
  friend void RegisterAnimationComponents(ComponentRegistry& registry);
  friend struct FieldCodec<AnimatorClips>;
  friend struct FieldCodec<LocomotionBlend>;
  friend struct FieldCodec<ClipOverrides>;

  // Where a clip is in its round.
  struct Playhead {
    int clip = -1;
    float time = 0;
    bool finished = false;
  };
  // A node some clip keys, its rest pose, which channels are keyed, and the pose being built.
  struct Slot {
    Ref<SceneNode> node;
    Vector3 restPosition{0, 0, 0};
    Quaternion restRotation{1, 0, 0, 0};
    Vector3 restScale{1, 1, 1};
    bool keysPosition = false, keysRotation = false, keysScale = false;
    // The pose being built, and the weighted sums of the locomotion layer.
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    Vector3 sumPosition{0, 0, 0}, sumScale{0, 0, 0};
    Quaternion sumRotation{0, 0, 0, 0};
    float positionWeight = 0, rotationWeight = 0, scaleWeight = 0;

    // Back to the rest pose, sums empty.
    void Reset();
    // Adds the track's values at time with weight w to the sums.
    void Add(const ClipTrack& track, float time, float w);
    // Turns the sums into the pose, the rest pose filling what the weights leave.
    void Settle();
  };

  // Content checks, run once the tree is built; they throw FieldError.
  void CheckClipTargets();
  void CheckLocomotion() const;
  void CheckOverrides() const;

  int ClipIndex(std::string_view name) const;
  // Finds the nodes of clips added since the last call and records their rest poses.
  void BindNewClips();
  // Moves a playhead on by seconds and fires the events passed when asked; false when an event played another
  // clip, which ends this advance of the played clip.
  bool MoveHead(Playhead& head, float seconds, bool fireEvents);
  bool FireEvents(int clip, float from, float to, bool roundEnds);
  // Horizontal distance the node moved since the last advance (a jump of a spawn or teleport counts as none).
  float TakeGroundDistance();
  void AdvanceLocomotion(float seconds);
  void AdvanceOverrides(float seconds);
  void AdvancePlayed(float seconds);
  void Pose();
  // True when nobody draws and everything below the animator's node only shows: the pose would change nothing
  // the game reads, so it is not worked out (clip times, weights and events go on all the same).
  bool PoseUnseen();
  // Lays clip at time over the pose being built with weight w, on the channels it keys.
  void Lay(int clip, float time, float w);

  AnimatorClips clips_{*this};
  LocomotionBlend locomotion_{*this};
  ClipOverrides overrides_{*this};
  AnimatorParameters<float> floats_;
  AnimatorParameters<bool> bools_;

  std::vector<Slot> slots_;
  std::vector<std::vector<int>> trackSlots_;  // per clip, per track: index into slots_, -1 when its node is missing
  Playhead played_;
  float playedWeight_ = 0;
  unsigned plays_ = 0;  // counts Play calls, so an event can tell that it started another clip
  std::vector<Playhead> motionHeads_;
  std::vector<float> motionWeights_;
  float stridePhase_ = 0;  // 0..1, shared by the locomotion clips with a stride
  std::vector<Playhead> overrideHeads_;
  std::vector<float> overrideWeights_;
  Vector3 lastPosition_{0, 0, 0};
  bool hasLastPosition_ = false;
  // PoseUnseen's answer, and the hierarchy and component versions it was worked out at.
  bool poseUnseen_ = false;
  std::uint64_t unseenHierarchy_ = ~std::uint64_t{0};
  std::uint64_t unseenComponents_ = ~std::uint64_t{0};
};

// Registers Animator with the content loader: {"type": "Animator", "floats": {"speed": 0}, "bools": {"inAir":
// false}, "clips": ["Idle", "Walk", {inline clip}], "locomotion": {...}, "overrides": [...], "defaultClip": "Idle",
// "fade": 0.2, "strideScale": 1}. "Play" is an operation content can bind.
void RegisterAnimationComponents(ComponentRegistry& registry);

}  // namespace Platform
