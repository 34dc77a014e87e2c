// Reads animators' clips, locomotion blends and overrides from content, with the place of every fault.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

#include "engine/animation/animation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/rotation.h"
#include "engine/core/scene_node.h"
#include "engine/core/time.h"

namespace Platform {

using nlohmann::json;

namespace {

// What one clip may hold: far beyond any character's animation, and small enough that reading every clip stays a
// small part of a start.
constexpr float kMostClipSeconds = 3600;
constexpr size_t kMostTracks = 256;
constexpr size_t kMostKeys = 10000;  // in one track's position, rotation or scale
constexpr size_t kMostEvents = 1000;

// ReadEase compares these names exactly, case included. Its error message lists the same names by
// hand, so a new ease belongs in both places.
const std::pair<const char*, Ease> kEaseNames[] = {
    {"Linear", Ease::Linear},         {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic}, {"OutElastic", Ease::OutElastic}, {"InBack", Ease::InBack},
    {"OutBack", Ease::OutBack},
};

// Anything but a string skips the search and ends in the same error as an unknown name.
Ease ReadEase(const json& j) {
  if (j.is_string())
    for (const auto& named : kEaseNames)
      if (j.get<std::string>() == named.first) return named.second;
  throw FieldError(
      "unknown ease (Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, "
      "InOutCubic, OutElastic, InBack or OutBack)");
}

// Reads clips, keeping in where the JSON path (within the clip) of what it reads, for messages.
class ClipReader {
 public:
  // Both references must outlive the reader. The caller owns the string, so it still holds the
  // last place reached when a catch block reads it after a throw.
  ClipReader(LoadContext& ctx, std::string& where) : ctx_(ctx), where_(where) {}

  // Everything but the events; inPlace clips carry their own name.
  void Body(AnimationClip& out, const json& j, bool inPlace) {
    // An empty place means the clip as a whole, so the next messages carry no path.
    where_.clear();
    if (!j.is_object()) throw FieldError("expected a clip (a JSON object)");
    // A clip in a file takes its name from the file, so only clips written in place must bring
    // one.
    if (inPlace ? !j.contains("name") || !j.contains("length") : !j.contains("length"))
      throw FieldError(inPlace ? "a clip needs a \"name\" and a \"length\"" : "a clip needs a \"length\"");
    // Unknown keys are refused so that a misspelled one cannot silently leave its default in
    // force. "events" passes here although Events() reads it later, and "name" is refused in a
    // clip file.
    for (const auto& item : j.items()) {
      const std::string& key = item.key();
      const bool known = key == "length" || key == "loop" || key == "stride" || key == "ease" || key == "tracks" ||
                         key == "events" || (inPlace && key == "name");
      if (!known) throw FieldError("unknown clip property \"" + key + "\"");
    }
    // Read before the length, whose error messages quote the name.
    if (inPlace) Read("/name", out.name, j["name"]);
    Read("/length", out.length, j["length"]);
    // Written as a negated comparison so that NaN fails too; the upper limit below does the same.
    if (!(out.length > 0)) throw FieldError("clip \"" + out.name + "\" needs a positive length");
    if (!(out.length <= kMostClipSeconds))
      throw FieldError(fmt::format("clip \"{}\" is longer than {} s", out.name, kMostClipSeconds));
    // Optional properties are set to their defaults first, so nothing an earlier read left in out
    // survives.
    out.loop = false;
    if (j.contains("loop")) Read("/loop", out.loop, j["loop"]);
    out.stride = 0;
    if (j.contains("stride")) {
      Read("/stride", out.stride, j["stride"]);
      if (!(out.stride >= 0)) throw FieldError("a stride is 0 or more");
      // Needs the loop flag, which is why "loop" is read before "stride".
      if (out.stride > 0 && !out.loop) throw FieldError("only a looping clip has a stride");
    }
    // Has to be settled before the tracks, because Keys() copies it into each key without an ease
    // of its own. With "ease": "OutQuad", the key [0.5, v] gets OutQuad while [0.5, v, "Linear"]
    // stays linear.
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
      // Checked before the resize, so an oversized list allocates nothing.
      if (tracks.size() > kMostTracks) throw FieldError(fmt::format("more than {} tracks", kMostTracks));
      out.tracks.resize(tracks.size());
      for (size_t i = 0; i < tracks.size(); ++i)
        Track(out.tracks[i], tracks[i], ClipItemPath("/tracks", i), out.length);
    }
    // Forgets the last track's place, so that a later error is not pinned on it.
    where_.clear();
  }

  // Call this after Body(): event times are checked against out.length. It is separate because
  // Body's result can be shared between animators, while events are bound through one load's
  // context.
  void Events(AnimationClip& out, const json& j) {
    // Cleared before the early return, so a clip without "events" ends up with an empty list.
    out.events.clear();
    if (!j.contains("events")) return;
    where_ = "/events";
    const json& events = j["events"];
    if (!events.is_array()) throw FieldError("expected a list of events");
    if (events.size() > kMostEvents) throw FieldError(fmt::format("more than {} events", kMostEvents));
    out.events.resize(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
      where_ = ClipItemPath("/events", i);
      Event(out.events[i], events[i], out);
    }
    where_.clear();
  }

 private:
  template <class V>
  void Read(const std::string& at, V& value, const json& j) {
    // Set before decoding, so that if the codec throws, the caller's message points at this value.
    where_ = at;
    FieldCodec<V>::Read(value, j, ctx_);
  }

  // Fills one track from whichever properties are present. A channel that is not listed keeps its
  // empty key list, which Animator::Lay and Slot::Add take as "not keyed" and skip.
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
          // A single number scales all axes alike: 2 becomes (2, 2, 2).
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

  // Reads one channel; only decoding the value differs by type, and readValue does that. A list
  // that passes is never empty, and its times rise strictly within 0..length. In a clip of length
  // 2, the times 0, 0.5, 2 pass, while 0, 0.5, 0.5 fail on the third key.
  template <class V, class ReadValue>
  void Keys(std::vector<ClipKey<V>>& out, const json& j, const std::string& at, float length, ReadValue readValue) {
    where_ = at;
    if (!j.is_array() || j.empty()) throw FieldError("expected a list of keys [time, value] or [time, value, ease]");
    if (j.size() > kMostKeys) throw FieldError(fmt::format("more than {} keys", kMostKeys));
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      where_ = ClipItemPath(at, i);
      const json& key = j[i];
      if (!key.is_array() || key.size() < 2 || key.size() > 3 || !key[0].is_number())
        throw FieldError("expected a key [time, value] or [time, value, ease]");
      out[i].time = key[0].get<float>();
      // Both ends are allowed, so a key may sit exactly at 0 or at the clip's length.
      if (out[i].time < 0 || out[i].time > length)
        throw FieldError(fmt::format("a key at {} lies outside the clip's length", out[i].time));
      // Compares the stored floats, so two times that differ in the JSON but round to the same
      // float are refused as well. Neighbouring keys therefore never have a zero span between
      // them.
      if (i > 0 && !(out[i].time > out[i - 1].time)) throw FieldError("keys run in strictly rising time order");
      readValue(key[1], out[i].value);
      out[i].ease = key.size() == 3 ? ReadEase(key[2]) : defaultEase_;
    }
  }

  // Resolves the component type and operation by name while loading, so a wrong name fails here
  // with its place instead of when the event is due.
  void Event(AnimationEvent& out, const json& j, const AnimationClip& clip) {
    if (!j.is_object() || !j.contains("time") || !j.contains("component") || !j.contains("call"))
      throw FieldError("an animation event needs a \"time\", a \"component\" and a \"call\"");
    for (const auto& item : j.items()) {
      const std::string& key = item.key();
      if (key != "time" && key != "target" && key != "component" && key != "call" && key != "arg")
        throw FieldError("unknown event property \"" + key + "\"");
    }
    FieldCodec<float>::Read(out.time, j["time"], ctx_);
    // An event may sit exactly at the start or the end of the clip.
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
    // Keeps the address of the type, so the type must outlive the clip.
    out.type = &type;
    // The target is wired once the animated node's tree exists.
    out.call = CallbackList();
    // The list is fresh and gets exactly one call, with an empty component reference for now.
    // Without "arg" the operation is bound to a null JSON value.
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

// Takes two forms: an object is a clip written in place, a string names a clip file. Both run the
// same reader, and both turn its errors into messages with a place; those for a file start with
// the file's path.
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
    // An empty source marks a clip that came from no file.
    out.source.clear();
    return;
  }
  const std::string name = j.get<std::string>();
  // The name "walk" gives "animations/walk.json", which serves both as the clip's source and as
  // the start of its error messages.
  const std::string file = "animations/" + name + ".json";
  // The keys are read once and shared; the events are bound for each copy, to its own nodes.
  const auto shared = ctx.content().SharedAsset<AnimationClip>("animations", name, [&](const json& asset) {
    // Uses reader, where and file by reference, so it may only run during this call. It adds the
    // file's path to errors itself, since SharedAsset is called outside the try block below, and
    // so the path appears only once.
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
  // The shared clip went through Body() alone and has no events. They are filled into this copy,
  // which leaves the shared one unchanged for its other users.
  out = *shared;
  try {
    reader.Events(out, *ctx.content().AssetJson("animations", name));
  } catch (const FieldError& e) {
    throw FieldError(file + ": " + Placed(where, e.what()));
  }
}

// Replaces the whole list, then leaves the check of the clips' targets until nodes can be
// resolved.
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
      // Errors of clips named by a string were rethrown unchanged above, as they already tell
      // their file.
      const std::string reason = e.what();
      // Joins the index to the path inside the clip. For the third clip, "/length: reason" becomes
      // "/2/length: reason", and a reason without a path becomes "/2: reason".
      throw FieldError("/" + std::to_string(i) + (reason.starts_with("/") ? reason : ": " + reason));
    }
    // Motions and overrides refer to clips by name, so a name may stand for one clip only.
    if (!names.insert(out.list[i].name).second) throw FieldError("two clips are named \"" + out.list[i].name + "\"");
  }
  // The pointer is copied into the callback, so owner must be set before this read and the
  // animator must still exist when the callback runs.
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
  // Starts from default motions, dropping any from an earlier read.
  out.motions.assign(motions.size(), {});
  for (size_t i = 0; i < motions.size(); ++i) {
    const json& m = motions[i];
    // With both keys present, a size of 2 proves there is no third, unknown key.
    if (!m.is_object() || !m.contains("clip") || !m.contains("at") || m.size() != 2)
      throw FieldError("motion " + std::to_string(i) + ": expected {\"clip\": name, \"at\": value}");
    FieldCodec<std::string>::Read(out.motions[i].clip, m["clip"], ctx);
    FieldCodec<float>::Read(out.motions[i].at, m["at"], ctx);
    // Each place must exceed the one before: 0, 1.5, 4 passes and 0, 1.5, 1.5 fails. The first may
    // be any number, even a negative one.
    if (i > 0 && !(out.motions[i].at > out.motions[i - 1].at))
      throw FieldError("motion " + std::to_string(i) + ": the places rise strictly");
  }
  // Captures the address of out itself, so the blend must not move before the callback runs. Its
  // owner is looked up only then.
  const LocomotionBlend* blend = &out;
  ctx.ResolveNode(".", [blend](SceneNode&) { blend->owner->CheckLocomotion(); });
}

void FieldCodec<ClipOverrides>::Read(ClipOverrides& out, const json& j, LoadContext& ctx) {
  if (!j.is_array()) throw FieldError("expected a list of overrides");
  // Default entries, so an override without "fade" keeps the default of its type.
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
    // Also refuses NaN, and runs on the default fade too.
    if (!(out.list[i].fade >= 0)) throw FieldError(at + "a fade is 0 or more seconds");
  }
  // As with the locomotion blend, the list must stay at this address until the callback has run.
  const ClipOverrides* overrides = &out;
  ctx.ResolveNode(".", [overrides](SceneNode&) { overrides->owner->CheckOverrides(); });
}

}  // namespace Platform
