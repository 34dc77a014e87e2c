#pragma once
// The animation controller: named float and bool parameters that game code feeds, and clips whose time
// advances every frame and whose events call operations of scene components, bound in content like callback
// lists.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/content.h"

namespace Platform {

// A moment of a clip: when the clip's time passes it, its operations run.
struct AnimationEvent {
  float time = 0;
  CallbackList call;
};

// A named stretch of animation time with its events.
struct AnimationClip {
  std::string name;
  // Seconds; positive.
  float length = 1;
  bool loop = false;
  // In any order; they fire in time order.
  std::vector<AnimationEvent> events;
};

// Events in content: {"time": 0.5, "target": "node path", "component": "Type", "call": "Operation", "arg": value}.
template <>
struct FieldCodec<AnimationEvent> {
  static void Read(AnimationEvent& out, const nlohmann::json& j, LoadContext& ctx);
};
// Clips in content: {"name": "Wave", "length": 1.5, "loop": false, "events": [...]}; a length is required and
// every event lies within it.
template <>
struct FieldCodec<AnimationClip> {
  static void Read(AnimationClip& out, const nlohmann::json& j, LoadContext& ctx);
};
// A clip list; names are unique.
template <>
struct FieldCodec<std::vector<AnimationClip>> {
  static void Read(std::vector<AnimationClip>& out, const nlohmann::json& j, LoadContext& ctx);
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

// Plays one clip at a time on its node. Each frame the clip's time moves on by the frame's duration, and
// every event passed fires once, in time order: an event at time t fires on the advance that starts at or
// before t and ends past it, or that reaches the end of the round when t is the clip's length. So an event at
// 0 fires on the first frame after Play. A looping clip wraps and fires its events again on every round; a clip
// that does not loop stops at its end.
class Animator : public Component {
 public:
  PLATFORM_COMPONENT_NAME("Animator")

  // Played when the animator is created; empty plays nothing.
  std::string defaultClip;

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
  // Seconds into the current clip's round.
  float ClipTime() const { return time_; }
  // True while a clip runs: a looping clip runs until another is played, any other until its end.
  bool IsPlaying() const { return current_ >= 0 && !finished_; }

  // Moves the current clip on by seconds and fires the events passed; the frame step calls it.
  void Advance(float seconds);

 protected:
  void OnCreated() override;
  void OnFrame() override;

 private:
  friend void RegisterAnimationComponents(ComponentRegistry& registry);
  // Fires the events in [from, to), or [from, to] when the round ends at to; false when one of them played
  // another clip.
  bool FireEvents(float from, float to, bool roundEnds);

  std::vector<AnimationClip> clips_;
  AnimatorParameters<float> floats_;
  AnimatorParameters<bool> bools_;
  int current_ = -1;
  float time_ = 0;
  bool finished_ = false;
  unsigned plays_ = 0;  // counts Play calls, so an event can tell that it started another clip
};

// Registers Animator with the content loader: {"type": "Animator", "floats": {"speed": 0},
// "bools": {"inAir": false}, "clips": [...], "defaultClip": "Idle"}.
void RegisterAnimationComponents(ComponentRegistry& registry);

}  // namespace Platform
