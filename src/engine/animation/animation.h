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

#include "engine/animation/animation_clip.h"
#include "engine/animation/tween.h"
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/math_types.h"

namespace Platform {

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
