/*
 * Reads clips from content and plays them, running each clip's events as its time passes them.
 * Play picks a clip by index and resets the time; OnFrame then feeds the frame's duration to
 * Advance, which splits it at the clip's end and hands each stretch to FireEvents. Events run
 * arbitrary operations, so they may call Play or AddClip in the middle of an advance. The plays_
 * counter reveals the first, and copying what is still needed before the events run covers the
 * second.
 */
#include "platform/animation.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/log.h"
#include "platform/scene_node.h"
#include "platform/time.h"

namespace Platform {

using nlohmann::json;

// ---- Content -----------------------------------------------------------------------------------------

void FieldCodec<AnimationEvent>::Read(AnimationEvent& out, const json& j, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("time")) throw FieldError("an animation event needs a \"time\"");
  FieldCodec<float>::Read(out.time, j["time"], ctx);
  // The rest is one callback-list entry; the list codec binds and wires it.
  json callback = j;
  // The time is taken out of a copy, so the callback codec sees just the keys of a callback entry.
  callback.erase("time");
  FieldCodec<CallbackList>::Read(out.call, json::array({callback}), ctx);
}

void FieldCodec<AnimationClip>::Read(AnimationClip& out, const json& j, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("name") || !j.contains("length"))
    throw FieldError("a clip needs a \"name\" and a \"length\"");
  // Unknown keys are refused, so a misspelt optional key such as "loops" fails the load instead of
  // being ignored.
  for (const auto& [key, value] : j.items())
    if (key != "name" && key != "length" && key != "loop" && key != "events")
      throw FieldError("unknown clip property \"" + key + "\"");
  FieldCodec<std::string>::Read(out.name, j["name"], ctx);
  FieldCodec<float>::Read(out.length, j["length"], ctx);
  // Written as a negated test so that NaN is refused as well as zero and negative lengths.
  if (!(out.length > 0)) throw FieldError("clip \"" + out.name + "\" needs a positive length");
  out.loop = false;
  if (j.contains("loop")) FieldCodec<bool>::Read(out.loop, j["loop"], ctx);
  out.events.clear();
  if (j.contains("events")) FieldCodec<std::vector<AnimationEvent>>::Read(out.events, j["events"], ctx);
  // Both ends are allowed: an event at exactly the clip's length fires when the round ends.
  for (const AnimationEvent& e : out.events)
    if (e.time < 0 || e.time > out.length)
      throw FieldError("clip \"" + out.name + "\" has an event at " + std::to_string(e.time) + ", outside its length");
}

void FieldCodec<std::vector<AnimationClip>>::Read(std::vector<AnimationClip>& out, const json& j, LoadContext& ctx) {
  if (!j.is_array()) throw FieldError("expected a list of clips");
  // Sized once: the events' callback lists are wired by address after the whole tree exists.
  out.clear();
  out.resize(j.size());
  std::set<std::string> names;
  for (size_t i = 0; i < j.size(); ++i) {
    FieldCodec<AnimationClip>::Read(out[i], j[i], ctx);
    if (!names.insert(out[i].name).second) throw FieldError("two clips are named \"" + out[i].name + "\"");
  }
}

// ---- Parameters and clips ------------------------------------------------------------------------------

float Animator::GetFloat(std::string_view name) const {
  // The map's transparent comparison lets a string_view be looked up without building a
  // std::string.
  auto it = floats_.values.find(name);
  return it == floats_.values.end() ? 0.0f : it->second;
}

void Animator::SetFloat(std::string_view name, float value) {
  floats_.values.insert_or_assign(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.values.find(name);
  return it != bools_.values.end() && it->second;
}

void Animator::SetBool(std::string_view name, bool value) { bools_.values.insert_or_assign(std::string(name), value); }

void Animator::AddClip(AnimationClip clip) {
  if (!(clip.length > 0)) throw std::invalid_argument("clip \"" + clip.name + "\" needs a positive length");
  for (AnimationClip& existing : clips_)
    if (existing.name == clip.name) {
      // Replacing in place keeps the clip's index, so current_ still refers to the same name.
      existing = std::move(clip);
      return;
    }
  // Growing the list may move the clips, which invalidates pointers from FindClip; current_ is an
  // index and survives.
  clips_.push_back(std::move(clip));
}

const AnimationClip* Animator::FindClip(std::string_view name) const {
  for (const AnimationClip& clip : clips_)
    if (clip.name == name) return &clip;
  return nullptr;
}

// ---- Playing -------------------------------------------------------------------------------------------

void Animator::Play(const std::string& clipName) {
  const AnimationClip* clip = FindClip(clipName);
  if (!clip) {
    Log::Warning("Animator on \"" + Node().Name() + "\" has no clip \"" + clipName + "\"");
    return;
  }
  current_ = static_cast<int>(clip - clips_.data());
  time_ = 0;
  finished_ = false;
  // Counted even when the same clip restarts, which comparing current_ alone would miss.
  ++plays_;
}

std::string Animator::CurrentClip() const {
  return current_ >= 0 ? clips_[static_cast<size_t>(current_)].name : std::string();
}

bool Animator::FireEvents(float from, float to, bool roundEnds) {
  // Copies: an event may add clips or play another one while the rest wait.
  std::vector<AnimationEvent> due;
  // The end is left out so that an event on the border of two advances fires once: with steps 0.4
  // to 0.5 and 0.5 to 0.6, an event at 0.5 fires in the second. At the end of a round no later
  // stretch would pick it up, so the end is included.
  for (const AnimationEvent& e : clips_[static_cast<size_t>(current_)].events)
    if (e.time >= from && (e.time < to || (roundEnds && e.time <= to))) due.push_back(e);
  // Stable, so events at the same time run in the order content lists them.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  const unsigned plays = plays_;
  for (const AnimationEvent& e : due) {
    e.call.Invoke();
    // The new clip has already set current_ and time_; false tells Advance to leave them alone. A
    // Play with an unknown name does not count, so the remaining events still run.
    if (plays_ != plays) return false;
  }
  return true;
}

void Animator::Advance(float seconds) {
  // A zero, negative or NaN step does nothing, so events at the current time wait for the next
  // real step.
  if (!IsPlaying() || !(seconds > 0)) return;
  float from = time_;
  float left = seconds;
  for (;;) {
    const AnimationClip& clip = clips_[static_cast<size_t>(current_)];
    // Length and loop are copied because an event that adds a clip can move the list and leave the
    // reference dangling.
    const float length = clip.length;
    const bool loop = clip.loop;
    if (from + left < length) {
      // time_ is written after the events, so ClipTime called from one of them still gives the
      // time at which this advance began.
      if (FireEvents(from, from + left, false)) time_ = from + left;
      return;
    }
    // What is left carries into the next round: a looping clip of length 1 at 0.8, advanced by
    // 0.5, fires 0.8 to 1, keeps 0.3 and ends at 0.3.
    left -= length - from;
    if (!FireEvents(from, length, true)) return;
    if (!loop) {
      time_ = length;
      finished_ = true;
      return;
    }
    from = 0;
  }
}

void Animator::OnCreated() {
  // The clip must be in the list by now; otherwise Play logs its warning and nothing runs.
  if (!defaultClip.empty()) Play(defaultClip);
}

void Animator::OnFrame() { Advance(Time::FrameDuration()); }

// Play is offered as an operation, so callback lists, a clip's own events included, can start a
// clip by name.
void RegisterAnimationComponents(ComponentRegistry& registry) {
  registry.Register<Animator>("Animator")
      .Field("floats", &Animator::floats_)
      .Field("bools", &Animator::bools_)
      .Field("clips", &Animator::clips_)
      .Field("defaultClip", &Animator::defaultClip)
      .Operation("Play", &Animator::Play);
}

}  // namespace Platform
