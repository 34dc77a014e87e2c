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

template <class V, class Blend>
V Sample(const std::vector<ClipKey<V>>& keys, float t, Blend blend) {
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t < keys[i].time) {
      const ClipKey<V>& from = keys[i - 1];
      const float progress = EaseAt(from.ease, (t - from.time) / (keys[i].time - from.time));
      return progress == 0 ? from.value : blend(from.value, keys[i].value, progress);
    }
  }
  return keys.back().value;
}

}  // namespace

Vector3 SampleKeys(const std::vector<ClipKey<Vector3>>& keys, float t) {
  return Sample(keys, t, [](Vector3 a, Vector3 b, float p) { return a + (b - a) * p; });
}

Quaternion SampleKeys(const std::vector<ClipKey<Quaternion>>& keys, float t) {
  // glm's blend takes the short way and, unlike Slerp, follows eases that overshoot.
  return Sample(keys, t, [](Quaternion a, Quaternion b, float p) { return glm::normalize(glm::slerp(a, b, p)); });
}

// ---- Content -----------------------------------------------------------------------------------------

namespace {

const std::pair<const char*, Ease> kEaseNames[] = {
    {"Linear", Ease::Linear},         {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic}, {"OutElastic", Ease::OutElastic}, {"InBack", Ease::InBack},
    {"OutBack", Ease::OutBack},
};

Ease ReadEase(const json& j) {
  if (j.is_string())
    for (const auto& named : kEaseNames)
      if (j.get<std::string>() == named.first) return named.second;
  throw FieldError(
      "unknown ease (Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, "
      "InOutCubic, OutElastic, InBack or OutBack)");
}

std::string Item(const std::string& base, size_t i) { return base + "/" + std::to_string(i); }

// Reads clips, keeping in where the JSON path (within the clip) of what it reads, for messages.
class ClipReader {
 public:
  ClipReader(LoadContext& ctx, std::string& where) : ctx_(ctx), where_(where) {}

  // Everything but the events; inPlace clips carry their own name.
  void Body(AnimationClip& out, const json& j, bool inPlace) {
    where_.clear();
    if (!j.is_object()) throw FieldError("expected a clip (a JSON object)");
    if (inPlace ? !j.contains("name") || !j.contains("length") : !j.contains("length"))
      throw FieldError(inPlace ? "a clip needs a \"name\" and a \"length\"" : "a clip needs a \"length\"");
    for (const auto& item : j.items()) {
      const std::string& key = item.key();
      const bool known = key == "length" || key == "loop" || key == "stride" || key == "ease" || key == "tracks" ||
                         key == "events" || (inPlace && key == "name");
      if (!known) throw FieldError("unknown clip property \"" + key + "\"");
    }
    if (inPlace) Read("/name", out.name, j["name"]);
    Read("/length", out.length, j["length"]);
    if (!(out.length > 0)) throw FieldError("clip \"" + out.name + "\" needs a positive length");
    out.loop = false;
    if (j.contains("loop")) Read("/loop", out.loop, j["loop"]);
    out.stride = 0;
    if (j.contains("stride")) {
      Read("/stride", out.stride, j["stride"]);
      if (!(out.stride >= 0)) throw FieldError("a stride is 0 or more");
      if (out.stride > 0 && !out.loop) throw FieldError("only a looping clip has a stride");
    }
    defaultEase_ = Ease::Linear;
    if (j.contains("ease")) {
      where_ = "/ease";
      defaultEase_ = ReadEase(j["ease"]);
    }
    out.tracks.clear();
    if (j.contains("tracks")) {
      where_ = "/tracks";
      const json& tracks = j["tracks"];
      if (!tracks.is_array()) throw FieldError("expected a list of tracks");
      out.tracks.resize(tracks.size());
      for (size_t i = 0; i < tracks.size(); ++i) Track(out.tracks[i], tracks[i], Item("/tracks", i), out.length);
    }
    where_.clear();
  }

  void Events(AnimationClip& out, const json& j) {
    out.events.clear();
    if (!j.contains("events")) return;
    where_ = "/events";
    const json& events = j["events"];
    if (!events.is_array()) throw FieldError("expected a list of events");
    out.events.resize(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
      where_ = Item("/events", i);
      Event(out.events[i], events[i], out);
    }
    where_.clear();
  }

 private:
  template <class V>
  void Read(const std::string& at, V& value, const json& j) {
    where_ = at;
    FieldCodec<V>::Read(value, j, ctx_);
  }

  void Track(ClipTrack& out, const json& j, const std::string& at, float length) {
    where_ = at;
    if (!j.is_object()) throw FieldError("expected a track {\"node\": path, \"rotation\": [...], ...}");
    for (const auto& item : j.items()) {
      const std::string& key = item.key();
      if (key == "node") {
        Read(at + "/node", out.node, item.value());
      } else if (key == "position") {
        Keys(out.position, item.value(), at + "/position", length,
             [this](const json& v, Vector3& value) { FieldCodec<Vector3>::Read(value, v, ctx_); });
      } else if (key == "rotation") {
        Keys(out.rotation, item.value(), at + "/rotation", length,
             [this](const json& v, Quaternion& value) { FieldCodec<Quaternion>::Read(value, v, ctx_); });
      } else if (key == "scale") {
        Keys(out.scale, item.value(), at + "/scale", length, [this](const json& v, Vector3& value) {
          if (v.is_number()) {
            value = Vector3(v.get<float>());
          } else {
            FieldCodec<Vector3>::Read(value, v, ctx_);
          }
        });
      } else {
        throw FieldError("unknown track property \"" + key + "\" (node, position, rotation or scale)");
      }
    }
  }

  template <class V, class ReadValue>
  void Keys(std::vector<ClipKey<V>>& out, const json& j, const std::string& at, float length, ReadValue readValue) {
    where_ = at;
    if (!j.is_array() || j.empty()) throw FieldError("expected a list of keys [time, value] or [time, value, ease]");
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      where_ = Item(at, i);
      const json& key = j[i];
      if (!key.is_array() || key.size() < 2 || key.size() > 3 || !key[0].is_number())
        throw FieldError("expected a key [time, value] or [time, value, ease]");
      out[i].time = key[0].get<float>();
      if (out[i].time < 0 || out[i].time > length)
        throw FieldError(fmt::format("a key at {} lies outside the clip's length", out[i].time));
      if (i > 0 && !(out[i].time > out[i - 1].time)) throw FieldError("keys run in strictly rising time order");
      readValue(key[1], out[i].value);
      out[i].ease = key.size() == 3 ? ReadEase(key[2]) : defaultEase_;
    }
  }

  void Event(AnimationEvent& out, const json& j, const AnimationClip& clip) {
    if (!j.is_object() || !j.contains("time") || !j.contains("component") || !j.contains("call"))
      throw FieldError("an animation event needs a \"time\", a \"component\" and a \"call\"");
    for (const auto& item : j.items()) {
      const std::string& key = item.key();
      if (key != "time" && key != "target" && key != "component" && key != "call" && key != "arg")
        throw FieldError("unknown event property \"" + key + "\"");
    }
    FieldCodec<float>::Read(out.time, j["time"], ctx_);
    if (out.time < 0 || out.time > clip.length)
      throw FieldError(fmt::format("clip \"{}\" has an event at {}, outside its length", clip.name, out.time));
    out.target = ".";
    if (j.contains("target")) FieldCodec<std::string>::Read(out.target, j["target"], ctx_);
    std::string typeName, call;
    FieldCodec<std::string>::Read(typeName, j["component"], ctx_);
    FieldCodec<std::string>::Read(call, j["call"], ctx_);
    const ComponentType& type = ctx_.FindType(typeName);
    const ComponentType::Operation* op = type.FindOperation(call);
    if (!op) throw FieldError("\"" + typeName + "\" has no operation \"" + call + "\"");
    out.type = &type;
    // The target is wired once the animated node's tree exists.
    out.call = CallbackList();
    out.call.Add(Ref<Component>(), call, op->bind(j.contains("arg") ? j["arg"] : json(), ctx_));
  }

  LoadContext& ctx_;
  std::string& where_;
  Ease defaultEase_ = Ease::Linear;
};

// "reason", or "where: reason" when there is a place to name.
std::string Placed(const std::string& where, const std::string& reason) {
  return where.empty() ? reason : where + ": " + reason;
}

}  // namespace

void FieldCodec<AnimationClip>::Read(AnimationClip& out, const json& j, LoadContext& ctx) {
  std::string where;
  ClipReader reader(ctx, where);
  if (!j.is_string()) {
    if (!j.is_object()) throw FieldError("expected a clip's name or a clip {\"name\": ..., \"length\": ...}");
    try {
      reader.Body(out, j, /*inPlace=*/true);
      reader.Events(out, j);
    } catch (const FieldError& e) {
      throw FieldError(Placed(where, e.what()));
    }
    out.source.clear();
    return;
  }
  const std::string name = j.get<std::string>();
  const std::string file = "animations/" + name + ".json";
  // The keys are read once and shared; the events are bound for each copy, to its own nodes.
  const auto shared = ctx.content().SharedAsset<AnimationClip>("animations", name, [&](const json& asset) {
    auto clip = std::make_shared<AnimationClip>();
    try {
      reader.Body(*clip, asset, /*inPlace=*/false);
    } catch (const FieldError& e) {
      throw FieldError(file + ": " + Placed(where, e.what()));
    }
    clip->name = name;
    clip->source = file;
    return clip;
  });
  out = *shared;
  try {
    reader.Events(out, *ctx.content().AssetJson("animations", name));
  } catch (const FieldError& e) {
    throw FieldError(file + ": " + Placed(where, e.what()));
  }
}

void FieldCodec<AnimatorClips>::Read(AnimatorClips& out, const json& j, LoadContext& ctx) {
  if (!j.is_array()) throw FieldError("expected a list of clips");
  out.list.clear();
  out.list.resize(j.size());
  std::set<std::string> names;
  for (size_t i = 0; i < j.size(); ++i) {
    try {
      FieldCodec<AnimationClip>::Read(out.list[i], j[i], ctx);
    } catch (const FieldError& e) {
      // Clips written in place are named by their place in the list.
      if (!j[i].is_object()) throw;
      const std::string reason = e.what();
      throw FieldError("/" + std::to_string(i) + (reason.starts_with("/") ? reason : ": " + reason));
    }
    if (!names.insert(out.list[i].name).second) throw FieldError("two clips are named \"" + out.list[i].name + "\"");
  }
  Animator* owner = out.owner;
  ctx.ResolveNode(".", [owner](SceneNode&) { owner->CheckClipTargets(); });
}

void FieldCodec<LocomotionBlend>::Read(LocomotionBlend& out, const json& j, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("motions"))
    throw FieldError("expected {\"parameter\": \"speed\", \"motions\": [{\"clip\": name, \"at\": value}, ...]}");
  for (const auto& item : j.items())
    if (item.key() != "parameter" && item.key() != "motions")
      throw FieldError("unknown locomotion property \"" + item.key() + "\"");
  out.parameter = "speed";
  if (j.contains("parameter")) FieldCodec<std::string>::Read(out.parameter, j["parameter"], ctx);
  const json& motions = j["motions"];
  if (!motions.is_array() || motions.empty()) throw FieldError("expected a non-empty list of motions");
  out.motions.assign(motions.size(), {});
  for (size_t i = 0; i < motions.size(); ++i) {
    const json& m = motions[i];
    if (!m.is_object() || !m.contains("clip") || !m.contains("at") || m.size() != 2)
      throw FieldError("motion " + std::to_string(i) + ": expected {\"clip\": name, \"at\": value}");
    FieldCodec<std::string>::Read(out.motions[i].clip, m["clip"], ctx);
    FieldCodec<float>::Read(out.motions[i].at, m["at"], ctx);
    if (i > 0 && !(out.motions[i].at > out.motions[i - 1].at))
      throw FieldError("motion " + std::to_string(i) + ": the places rise strictly");
  }
  const LocomotionBlend* blend = &out;
  ctx.ResolveNode(".", [blend](SceneNode&) { blend->owner->CheckLocomotion(); });
}

void FieldCodec<ClipOverrides>::Read(ClipOverrides& out, const json& j, LoadContext& ctx) {
  if (!j.is_array()) throw FieldError("expected a list of overrides");
  out.list.assign(j.size(), {});
  for (size_t i = 0; i < j.size(); ++i) {
    const json& o = j[i];
    const std::string at = "override " + std::to_string(i) + ": ";
    if (!o.is_object() || !o.contains("when") || !o.contains("clip"))
      throw FieldError(at + "expected {\"when\": bool parameter, \"clip\": name, \"fade\": seconds}");
    for (const auto& item : o.items())
      if (item.key() != "when" && item.key() != "clip" && item.key() != "fade")
        throw FieldError(at + "unknown override property \"" + item.key() + "\"");
    FieldCodec<std::string>::Read(out.list[i].when, o["when"], ctx);
    FieldCodec<std::string>::Read(out.list[i].clip, o["clip"], ctx);
    if (o.contains("fade")) FieldCodec<float>::Read(out.list[i].fade, o["fade"], ctx);
    if (!(out.list[i].fade >= 0)) throw FieldError(at + "a fade is 0 or more seconds");
  }
  const ClipOverrides* overrides = &out;
  ctx.ResolveNode(".", [overrides](SceneNode&) { overrides->owner->CheckOverrides(); });
}

void Animator::CheckClipTargets() {
  for (AnimationClip& clip : clips_.list) {
    const std::string name = clip.source.empty() ? "clip \"" + clip.name + "\"" : clip.source;
    auto below = [&](const std::string& path, const std::string& where) -> SceneNode& {
      SceneNode* node = path == "." || path.empty() ? &Node() : Node().Find(path);
      if (!node)
        throw FieldError(name + ": " + where + ": no node at path \"" + path + "\" below \"" + Node().Name() + "\"");
      return *node;
    };
    for (size_t i = 0; i < clip.tracks.size(); ++i) below(clip.tracks[i].node, Item("/tracks", i));
    for (size_t i = 0; i < clip.events.size(); ++i) {
      AnimationEvent& e = clip.events[i];
      SceneNode& node = below(e.target, Item("/events", i));
      Component* target = e.type ? e.type->findOn(node) : nullptr;
      if (!target)
        throw FieldError(name + ": " + Item("/events", i) + ": the node \"" + e.target + "\" has no \"" +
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
  if (!(clip.length > 0)) throw std::invalid_argument("clip \"" + clip.name + "\" needs a positive length");
  const int existing = ClipIndex(clip.name);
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

void Animator::BindNewClips() {
  for (size_t c = trackSlots_.size(); c < clips_.list.size(); ++c) {
    const AnimationClip& clip = clips_.list[c];
    std::vector<int>& slotOfTrack = trackSlots_.emplace_back();
    for (const ClipTrack& track : clip.tracks) {
      SceneNode* node = track.node == "." || track.node.empty() ? &Node() : Node().Find(track.node);
      if (!node) {
        Log::Warning("Animator on \"" + Node().Name() + "\": clip \"" + clip.name + "\" keys \"" + track.node +
                     "\", which is not below it");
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
  played_ = {clip, 0, false};
  ++plays_;
}

std::string Animator::CurrentClip() const {
  return played_.clip >= 0 ? clips_.list[static_cast<size_t>(played_.clip)].name : std::string();
}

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
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  const unsigned plays = plays_;
  for (const AnimationEvent& e : due) {
    e.call.Invoke();
    if (plays_ != plays) return false;
  }
  return true;
}

bool Animator::MoveHead(Playhead& head, float seconds, bool fireEvents) {
  if (head.clip < 0 || head.finished || !(seconds > 0)) return true;
  float from = head.time;
  float left = seconds;
  for (;;) {
    const AnimationClip& clip = clips_.list[static_cast<size_t>(head.clip)];
    const float length = clip.length;
    const bool loop = clip.loop;
    if (from + left < length) {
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
  const float rounds = stride > 1e-4f ? std::min(distance / stride, seconds * kMaxStrideRounds) : 0.0f;
  const float phase = std::fmod(stridePhase_ + rounds, 1.0f);

  float uncovered = 1;
  for (float w : overrideWeights_) uncovered *= 1 - w;
  for (size_t m = 0; m < count; ++m) {
    Playhead& head = motionHeads_[m];
    if (head.clip < 0) continue;
    const AnimationClip& clip = clips_.list[static_cast<size_t>(head.clip)];
    const bool shows = motionWeights_[m] * uncovered > 0.5f;
    if (clip.stride > 0) {
      const float length = clip.length;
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
    playedWeight_ = fade > 0 ? 0 : 1;  // another clip was just played
    return;
  }
  if (played_.clip < 0) {
    playedWeight_ = 0;
  } else if (fade <= 0) {
    playedWeight_ = 1;
  } else {
    const AnimationClip& clip = clips_.list[static_cast<size_t>(played_.clip)];
    const float in = played_.time / fade;
    const float out = clip.loop ? 1.0f : (clip.length - played_.time) / fade;
    playedWeight_ = std::clamp(std::min(in, out), 0.0f, 1.0f);
  }
}

void Animator::Advance(float seconds) {
  if (!(seconds > 0)) return;
  BindNewClips();
  AdvanceOverrides(seconds);
  AdvanceLocomotion(seconds);
  AdvancePlayed(seconds);
  if (!PoseUnseen()) Pose();
}

namespace {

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

// ---- Posing --------------------------------------------------------------------------------------------

void Animator::Lay(int clip, float time, float w) {
  const AnimationClip& c = clips_.list[static_cast<size_t>(clip)];
  const std::vector<int>& slotOfTrack = trackSlots_[static_cast<size_t>(clip)];
  for (size_t t = 0; t < c.tracks.size(); ++t) {
    if (slotOfTrack[t] < 0) continue;
    Slot& slot = slots_[static_cast<size_t>(slotOfTrack[t])];
    const ClipTrack& track = c.tracks[t];
    if (!track.position.empty()) {
      const Vector3 v = SampleKeys(track.position, time);
      slot.position = w >= 1 ? v : glm::mix(slot.position, v, w);
    }
    if (!track.rotation.empty()) {
      const Quaternion q = SampleKeys(track.rotation, time);
      slot.rotation = w >= 1 ? q : Slerp(slot.rotation, q, w);
    }
    if (!track.scale.empty()) {
      const Vector3 v = SampleKeys(track.scale, time);
      slot.scale = w >= 1 ? v : glm::mix(slot.scale, v, w);
    }
  }
}

void Animator::Pose() {
  const bool anyMotion = std::any_of(motionWeights_.begin(), motionWeights_.end(), [](float w) { return w > 0; });
  const bool anyOverride = std::any_of(overrideWeights_.begin(), overrideWeights_.end(), [](float w) { return w > 0; });
  // With nothing showing, the nodes are left as they are.
  if (slots_.empty() || (!anyMotion && !anyOverride && playedWeight_ <= 0)) return;
  for (Slot& slot : slots_) slot.Reset();
  // Locomotion: the weighted mean of the motions; a channel a motion does not key counts as rest pose in its share.
  for (size_t m = 0; m < motionHeads_.size(); ++m) {
    const float w = motionWeights_[m];
    const int clip = motionHeads_[m].clip;
    if (w <= 0 || clip < 0) continue;
    const AnimationClip& c = clips_.list[static_cast<size_t>(clip)];
    const std::vector<int>& slotOfTrack = trackSlots_[static_cast<size_t>(clip)];
    for (size_t t = 0; t < c.tracks.size(); ++t)
      if (slotOfTrack[t] >= 0) slots_[static_cast<size_t>(slotOfTrack[t])].Add(c.tracks[t], motionHeads_[m].time, w);
  }
  for (Slot& slot : slots_) slot.Settle();
  for (size_t k = 0; k < overrideHeads_.size(); ++k)
    if (overrideWeights_[k] > 0 && overrideHeads_[k].clip >= 0)
      Lay(overrideHeads_[k].clip, overrideHeads_[k].time, overrideWeights_[k]);
  if (playedWeight_ > 0 && played_.clip >= 0) Lay(played_.clip, played_.time, playedWeight_);

  for (const Slot& slot : slots_) {
    SceneNode* node = slot.node.get();
    if (!node) continue;
    if (slot.keysPosition) node->SetLocalPosition(slot.position);
    if (slot.keysRotation) node->SetLocalRotation(slot.rotation);
    if (slot.keysScale) node->SetLocalScale(slot.scale);
  }
}

void Animator::Slot::Reset() {
  position = restPosition;
  rotation = restRotation;
  scale = restScale;
  sumPosition = sumScale = Vector3(0);
  sumRotation = Quaternion(0, 0, 0, 0);
  positionWeight = rotationWeight = scaleWeight = 0;
}

void Animator::Slot::Add(const ClipTrack& track, float time, float w) {
  if (!track.position.empty()) {
    sumPosition += SampleKeys(track.position, time) * w;
    positionWeight += w;
  }
  if (!track.rotation.empty()) {
    Quaternion q = SampleKeys(track.rotation, time);
    // All on the same side as the first one added, so that they do not cancel out.
    if (rotationWeight > 0 && glm::dot(q, sumRotation) < 0) q = -q;
    sumRotation = sumRotation + q * w;
    rotationWeight += w;
  }
  if (!track.scale.empty()) {
    sumScale += SampleKeys(track.scale, time) * w;
    scaleWeight += w;
  }
}

void Animator::Slot::Settle() {
  // A lone motion with the whole weight lands exactly on its keys: w * v + 0 * rest is v.
  if (positionWeight > 0) position = sumPosition + restPosition * (1 - std::min(positionWeight, 1.0f));
  if (scaleWeight > 0) scale = sumScale + restScale * (1 - std::min(scaleWeight, 1.0f));
  if (rotationWeight > 0) {
    Quaternion rest = restRotation;
    if (glm::dot(rest, sumRotation) < 0) rest = -rest;
    rotation = glm::normalize(sumRotation + rest * (1 - std::min(rotationWeight, 1.0f)));
  }
}

void Animator::OnCreated() {
  BindNewClips();
  if (!defaultClip.empty()) Play(defaultClip);
}

void Animator::OnFrame() { Advance(Time::FrameDuration()); }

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
