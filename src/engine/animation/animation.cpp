/*
 * Runs an animator's clips from frame to frame and decides how much each one shows. Advance is the
 * hub: it binds clips added since the last call, moves the overrides, the locomotion layer and the
 * played clip, and then poses the nodes unless the pose would go unseen. Playheads refer to clips
 * by index into the clip list, and the per-clip track table runs parallel to that list. Events
 * fire in the middle of an advance and may call back into the animator, so the time-keeping code
 * copies what it needs before firing them.
 */
#include "engine/animation/animation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/rotation.h"
#include "engine/core/scene_node.h"
#include "engine/core/time.h"

namespace Platform {

using nlohmann::json;

namespace {

// A node further than this from where it was a frame ago was placed, not walked: its steps do not count.
constexpr float kTeleportDistance = 1;
// Stepping clips never run faster than this many rounds a second, whatever the node's speed.
constexpr float kMaxStrideRounds = 4;

}  // namespace

// Besides checking paths, this wires each event: the component found on the target node becomes
// target 0 of the event's call. It therefore has to run before such an event can reach its
// component. An event without a component type is rejected like one whose component is missing.
void Animator::CheckClipTargets() {
  for (AnimationClip& clip : clips_.list) {
    const std::string name = clip.source.empty() ? "clip \"" + clip.name + "\"" : clip.source;
    auto below = [&](const std::string& path, const std::string& where) -> SceneNode& {
      SceneNode* node = path == "." || path.empty() ? &Node() : Node().Find(path);
      if (!node)
        throw FieldError(name + ": " + where + ": no node at path \"" + path + "\" below \"" + Node().Name() + "\"");
      return *node;
    };
    for (size_t i = 0; i < clip.tracks.size(); ++i) below(clip.tracks[i].node, ClipItemPath("/tracks", i));
    for (size_t i = 0; i < clip.events.size(); ++i) {
      AnimationEvent& e = clip.events[i];
      SceneNode& node = below(e.target, ClipItemPath("/events", i));
      Component* target = e.type ? e.type->findOn(node) : nullptr;
      if (!target)
        throw FieldError(name + ": " + ClipItemPath("/events", i) + ": the node \"" + e.target + "\" has no \"" +
                         (e.type ? e.type->name : std::string("?")) + "\"");
      e.call.SetTarget(0, target);
    }
  }
}

void Animator::CheckLocomotion() const {
  for (const LocomotionBlend::Motion& m : locomotion_.motions)
    if (ClipIndex(m.clip) < 0) throw FieldError("the animator has no clip \"" + m.clip + "\" to place");
}

void Animator::CheckOverrides() const {
  for (const ClipOverrides::Override& o : overrides_.list)
    if (ClipIndex(o.clip) < 0) throw FieldError("the animator has no clip \"" + o.clip + "\" to show");
}

// ---- Parameters and clips ------------------------------------------------------------------------------

float Animator::GetFloat(std::string_view name) const {
  auto it = floats_.values.find(name);
  return it == floats_.values.end() ? 0.0f : it->second;
}

void Animator::SetFloat(std::string_view name, float value) {
  // The map compares string views directly, so updating a known parameter builds no temporary
  // string; only a new name pays for one.
  if (auto it = floats_.values.find(name); it != floats_.values.end()) {
    it->second = value;
    return;
  }
  floats_.values.emplace(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.values.find(name);
  return it != bools_.values.end() && it->second;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (auto it = bools_.values.find(name); it != bools_.values.end()) {
    it->second = value;
    return;
  }
  bools_.values.emplace(std::string(name), value);
}

void Animator::AddClip(AnimationClip clip) {
  // Written as a negation so that NaN is refused too. MoveHead relies on a positive length: a
  // looping clip of length 0 would never use up the time left.
  if (!(clip.length > 0)) throw std::invalid_argument("clip \"" + clip.name + "\" needs a positive length");
  const int existing = ClipIndex(clip.name);
  // Replacing in place keeps the clip's index, so playheads that already point at it stay valid.
  if (existing >= 0) {
    clips_.list[static_cast<size_t>(existing)] = std::move(clip);
    // Its tracks may key other nodes now.
    trackSlots_.resize(static_cast<size_t>(existing));
    return;
  }
  clips_.list.push_back(std::move(clip));
}

int Animator::ClipIndex(std::string_view name) const {
  for (size_t i = 0; i < clips_.list.size(); ++i)
    if (clips_.list[i].name == name) return static_cast<int>(i);
  return -1;
}

const AnimationClip* Animator::FindClip(std::string_view name) const {
  const int i = ClipIndex(name);
  return i < 0 ? nullptr : &clips_.list[static_cast<size_t>(i)];
}

// The size of trackSlots_ marks how many clips are bound, so only those past it are handled. Clips
// that key the same node share one slot, and its rest pose is taken when the node is first met,
// not again for later clips. The channel flags add up over all these clips.
void Animator::BindNewClips() {
  for (size_t c = trackSlots_.size(); c < clips_.list.size(); ++c) {
    const AnimationClip& clip = clips_.list[c];
    std::vector<int>& slotOfTrack = trackSlots_.emplace_back();
    for (const ClipTrack& track : clip.tracks) {
      SceneNode* node = track.node == "." || track.node.empty() ? &Node() : Node().Find(track.node);
      if (!node) {
        Log::Warning("Animator on \"" + Node().Name() + "\": clip \"" + clip.name + "\" keys \"" + track.node +
                     "\", which is not below it");
        // The placeholder keeps this list in step with clip.tracks, so later tracks still find
        // their own slot.
        slotOfTrack.push_back(-1);
        continue;
      }
      auto it = std::find_if(slots_.begin(), slots_.end(), [node](const Slot& s) { return s.node.get() == node; });
      if (it == slots_.end()) {
        Slot slot;
        slot.node = node;
        slot.restPosition = node->LocalPosition();
        slot.restRotation = node->LocalRotation();
        slot.restScale = node->LocalScale();
        it = slots_.insert(slots_.end(), slot);
      }
      it->keysPosition |= !track.position.empty();
      it->keysRotation |= !track.rotation.empty();
      it->keysScale |= !track.scale.empty();
      slotOfTrack.push_back(static_cast<int>(it - slots_.begin()));
    }
  }
}

// ---- Playing -------------------------------------------------------------------------------------------

void Animator::Play(const std::string& clipName) {
  const int clip = ClipIndex(clipName);
  if (clip < 0) {
    Log::Warning("Animator on \"" + Node().Name() + "\" has no clip \"" + clipName + "\"");
    return;
  }
  // Resetting the playhead and raising the counter belong together: a FireEvents loop in progress
  // compares the counter to learn that its clip was replaced.
  played_ = {clip, 0, false};
  ++plays_;
}

std::string Animator::CurrentClip() const {
  return played_.clip >= 0 ? clips_.list[static_cast<size_t>(played_.clip)].name : std::string();
}

// The layers are searched from the top down, so a clip used in several reports the topmost one. A
// locomotion share is reduced by every override: a share of 0.6 under one override at 0.25 gives
// 0.6 * 0.75 = 0.45.
float Animator::Weight(std::string_view clipName) const {
  const int clip = ClipIndex(clipName);
  if (clip < 0) return 0;
  if (clip == played_.clip) return playedWeight_;
  for (size_t k = 0; k < overrideHeads_.size(); ++k)
    if (overrideHeads_[k].clip == clip) return overrideWeights_[k];
  float uncovered = 1;
  for (float w : overrideWeights_) uncovered *= 1 - w;
  for (size_t m = 0; m < motionHeads_.size(); ++m)
    if (motionHeads_[m].clip == clip) return motionWeights_[m] * uncovered;
  return 0;
}

float Animator::TimeOf(std::string_view clipName) const {
  const int clip = ClipIndex(clipName);
  if (clip < 0) return -1;
  if (clip == played_.clip) return played_.time;
  // An override that has faded out entirely is passed over, so the clip may still be found in the
  // locomotion layer.
  for (size_t k = 0; k < overrideHeads_.size(); ++k)
    if (overrideHeads_[k].clip == clip && overrideWeights_[k] > 0) return overrideHeads_[k].time;
  for (const Playhead& head : motionHeads_)
    if (head.clip == clip) return head.time;
  return -1;
}

bool Animator::FireEvents(int clip, float from, float to, bool roundEnds) {
  // Copies: an event may add clips or play another one while the rest wait.
  std::vector<AnimationEvent> due;
  for (const AnimationEvent& e : clips_.list[static_cast<size_t>(clip)].events)
    if (e.time >= from && (e.time < to || (roundEnds && e.time <= to))) due.push_back(e);
  // The stable sort keeps events with equal times in the order the clip lists them.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  const unsigned plays = plays_;
  for (const AnimationEvent& e : due) {
    e.call.Invoke();
    if (plays_ != plays) return false;
  }
  return true;
}

// Walks the time through as many rounds as it covers. A looping clip of length 1 at 0.8, moved by
// 0.5, fires 0.8 to 1 including the end, has 0.3 left, fires 0 to 0.3 and stops at 0.3. Landing
// exactly on the end counts as completing the round, so a loop then rests at 0.
bool Animator::MoveHead(Playhead& head, float seconds, bool fireEvents) {
  if (head.clip < 0 || head.finished || !(seconds > 0)) return true;
  float from = head.time;
  float left = seconds;
  for (;;) {
    const AnimationClip& clip = clips_.list[static_cast<size_t>(head.clip)];
    // Length and loop are copied because an event may add clips, which can move the list's storage
    // and leave the reference dangling. The clip is looked up afresh on each round for the same
    // reason.
    const float length = clip.length;
    const bool loop = clip.loop;
    if (from + left < length) {
      // Returns without writing the head: for the played clip, Play has already reset it, and
      // storing the old time would spoil the new clip's start.
      if (fireEvents && !FireEvents(head.clip, from, from + left, false)) return false;
      head.time = from + left;
      return true;
    }
    left -= length - from;
    if (fireEvents && !FireEvents(head.clip, from, length, true)) return false;
    if (!loop) {
      head.time = length;
      head.finished = true;
      return true;
    }
    from = 0;
    // Rounds with no events to fire need no walking through.
    if (!fireEvents) left = std::fmod(left, length);
  }
}

// Height is ignored, so jumping on the spot covers no ground. The first call has nothing to
// compare with and gives 0. Each call moves the reference point, so a second call in the same
// advance would measure nothing.
float Animator::TakeGroundDistance() {
  const Vector3 here = Node().Position();
  float distance = 0;
  if (hasLastPosition_) {
    distance = std::hypot(here.x - lastPosition_.x, here.z - lastPosition_.z);
    if (distance > kTeleportDistance) distance = 0;
  }
  lastPosition_ = here;
  hasLastPosition_ = true;
  return distance;
}

void Animator::AdvanceOverrides(float seconds) {
  if (overrideHeads_.size() != overrides_.list.size()) {
    overrideHeads_.assign(overrides_.list.size(), {});
    overrideWeights_.assign(overrides_.list.size(), 0);
    for (size_t k = 0; k < overrides_.list.size(); ++k) overrideHeads_[k].clip = ClipIndex(overrides_.list[k].clip);
  }
  for (size_t k = 0; k < overrides_.list.size(); ++k) {
    const ClipOverrides::Override& o = overrides_.list[k];
    Playhead& head = overrideHeads_[k];
    float& w = overrideWeights_[k];
    const float target = GetBool(o.when) ? 1.0f : 0.0f;
    if (target > 0 && w == 0) head = {head.clip, 0, false};  // each showing starts from the clip's beginning
    const float step = o.fade > 0 ? seconds / o.fade : 1.0f;
    // Moves at a constant rate and stops at the target: with a fade of 0.1 s and frames of 0.02 s
    // the step is 0.2, so a full fade takes five frames. If the parameter turns true again during
    // a fade-out, the weight climbs from where it is and the clip goes on without restarting.
    w = target > w ? std::min(target, w + step) : std::max(target, w - step);
    if (w > 0) MoveHead(head, seconds, w > 0.5f);
  }
}

void Animator::AdvanceLocomotion(float seconds) {
  const size_t count = locomotion_.motions.size();
  if (motionHeads_.size() != count) {
    motionHeads_.assign(count, {});
    motionWeights_.assign(count, 0);
    for (size_t m = 0; m < count; ++m) motionHeads_[m].clip = ClipIndex(locomotion_.motions[m].clip);
  }
  // Taken even when there are no motions, so that the stored position keeps following the node.
  const float distance = TakeGroundDistance();
  if (count == 0) return;

  // Weights: the two motions placed around the parameter share it by how close it lies to each.
  const float s = GetFloat(locomotion_.parameter);
  std::fill(motionWeights_.begin(), motionWeights_.end(), 0.0f);
  if (s <= locomotion_.motions.front().at) {
    motionWeights_.front() = 1;
  } else if (s >= locomotion_.motions.back().at) {
    motionWeights_.back() = 1;
  } else {
    for (size_t m = 0; m + 1 < count; ++m) {
      const float a = locomotion_.motions[m].at;
      const float b = locomotion_.motions[m + 1].at;
      if (s >= a && s < b) {
        // With places 0, 0.45 and 1, a parameter of 0.725 gives u = 0.275 / 0.55 = 0.5, half of
        // each neighbour. Strictly rising places keep the divisor above zero.
        const float u = (s - a) / (b - a);
        motionWeights_[m] = 1 - u;
        motionWeights_[m + 1] = u;
        break;
      }
    }
  }

  // The stepping clips go round once per stride of ground covered. Blended with a clip that does not step, the
  // swing shrinks with the weight and so does the stride.
  float stride = 0;
  for (size_t m = 0; m < count; ++m)
    if (motionHeads_[m].clip >= 0)
      stride += motionWeights_[m] * clips_.list[static_cast<size_t>(motionHeads_[m].clip)].stride * strideScale;
  // The threshold avoids dividing by a stride of nearly nothing, as when only an idle clip shows.
  // The cap limits a frame of 0.02 s to 0.08 rounds.
  const float rounds = stride > 1e-4f ? std::min(distance / stride, seconds * kMaxStrideRounds) : 0.0f;
  const float phase = std::fmod(stridePhase_ + rounds, 1.0f);

  float uncovered = 1;
  for (float w : overrideWeights_) uncovered *= 1 - w;
  for (size_t m = 0; m < count; ++m) {
    Playhead& head = motionHeads_[m];
    if (head.clip < 0) continue;
    const AnimationClip& clip = clips_.list[static_cast<size_t>(head.clip)];
    // Uses the override weights of this same advance, which is why AdvanceOverrides has to run
    // first.
    const bool shows = motionWeights_[m] * uncovered > 0.5f;
    if (clip.stride > 0) {
      const float length = clip.length;
      // Moving the head by the rounds covered fires the events passed; the shared phase then sets
      // its time. Clips with weight 0 move along as well, so one that blends in later is already
      // in step.
      MoveHead(head, rounds * length, shows);
      head.time = phase * length;  // all stepping clips keep one phase
    } else {
      MoveHead(head, seconds, shows);
    }
  }
  stridePhase_ = phase;
}

void Animator::AdvancePlayed(float seconds) {
  if (IsPlaying() && !MoveHead(played_, seconds, true)) {
    // Play has put the new clip at time 0, where a fade has only just begun; its time starts
    // moving on the next advance.
    playedWeight_ = fade > 0 ? 0 : 1;  // another clip was just played
    return;
  }
  if (played_.clip < 0) {
    playedWeight_ = 0;
  } else if (fade <= 0) {
    playedWeight_ = 1;
  } else {
    const AnimationClip& clip = clips_.list[static_cast<size_t>(played_.clip)];
    // The smaller of the two ramps wins. With a fade of 0.2 and a length of 1, time 0.05 gives
    // 0.25 and time 0.9 gives 0.5; a finished clip reaches 0 and stops showing. A looping clip has
    // no way out, but its fade-in is computed from the time in the round.
    const float in = played_.time / fade;
    const float out = clip.loop ? 1.0f : (clip.length - played_.time) / fade;
    playedWeight_ = std::clamp(std::min(in, out), 0.0f, 1.0f);
  }
}

void Animator::Advance(float seconds) {
  // Zero, negative and NaN durations leave times, weights and nodes as they were.
  if (!(seconds > 0)) return;
  BindNewClips();
  AdvanceOverrides(seconds);
  AdvanceLocomotion(seconds);
  AdvancePlayed(seconds);
  if (!PoseUnseen()) Pose();
}

namespace {

// Looks at the components of all descendants but not at those of the node itself, and stops at the
// first that does more than show.
bool OnlyShowsBelow(const SceneNode& node) {
  for (const SceneNode* child : node.Children()) {
    for (const auto& c : child->Components())
      if (!c->OnlyShows()) return false;
    if (!OnlyShowsBelow(*child)) return false;
  }
  return true;
}

}  // namespace

bool Animator::PoseUnseen() {
  const Engine& e = engine();
  if (!e.Headless()) return false;
  // What lies below changes only with the hierarchy or with components joining or leaving.
  if (unseenHierarchy_ != SceneNode::HierarchyClock() || unseenComponents_ != e.ComponentsVersion()) {
    poseUnseen_ = OnlyShowsBelow(Node());
    unseenHierarchy_ = SceneNode::HierarchyClock();
    unseenComponents_ = e.ComponentsVersion();
  }
  return poseUnseen_;
}

void Animator::OnCreated() {
  // Binding here records the rest poses before the first advance can move a node.
  BindNewClips();
  if (!defaultClip.empty()) Play(defaultClip);
}

void Animator::OnFrame() { Advance(Time::FrameDuration()); }

// The limits match the arithmetic above: a strideScale of 0 would make every stride 0 and stop the
// stepping clips.
void RegisterAnimationComponents(ComponentRegistry& registry) {
  registry.Register<Animator>("Animator")
      .Field("floats", &Animator::floats_)
      .Field("bools", &Animator::bools_)
      .Field("clips", &Animator::clips_)
      .Field("locomotion", &Animator::locomotion_)
      .Field("overrides", &Animator::overrides_)
      .Field("defaultClip", &Animator::defaultClip)
      .Field("fade", &Animator::fade, AtLeast(0))
      .Field("strideScale", &Animator::strideScale, Above(0))
      .Operation("Play", &Animator::Play);
}

}  // namespace Platform
