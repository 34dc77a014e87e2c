/*
 * Turns content's JSON values into field values, refusing a wrong shape with a FieldError that
 * says what was expected. Vectors, colour arrays and rotations share one helper that checks count,
 * type and float range before the target is written. A node reference goes to the load context
 * instead, which supplies the node through a callback.
 */
#include "engine/core/field_codecs.h"

#include <fmt/format.h>

#include "engine/core/layers.h"
#include "engine/core/rotation.h"

namespace Platform {

using nlohmann::json;

namespace {
std::vector<float> Floats(const json& j, size_t minCount, size_t maxCount, const char* what) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) throw FieldError(std::string("expected ") + what);
  std::vector<float> out;
  for (const auto& v : j) {
    if (!v.is_number()) throw FieldError(std::string("expected ") + what);
    // Tested as a double before narrowing: 1e39 is finite there but beyond a float. The negated
    // comparison refuses NaN as well.
    if (!(std::abs(v.get<double>()) <= std::numeric_limits<float>::max()))
      throw FieldError(std::string("expected ") + what + " of numbers -3.4e38..3.4e38");
    out.push_back(v.get<float>());
  }
  return out;
}
}  // namespace

void FieldCodec<bool>::Read(bool& out, const json& j, LoadContext&) {
  if (!j.is_boolean()) throw FieldError("expected true or false");
  out = j.get<bool>();
}

void FieldCodec<std::string>::Read(std::string& out, const json& j, LoadContext&) {
  if (!j.is_string()) throw FieldError("expected a string");
  out = j.get<std::string>();
}

void FieldCodec<Vector2>::Read(Vector2& out, const json& j, LoadContext&) {
  const auto f = Floats(j, 2, 2, "[x, y]");
  out = {f[0], f[1]};
}

void FieldCodec<Vector3>::Read(Vector3& out, const json& j, LoadContext&) {
  const auto f = Floats(j, 3, 3, "[x, y, z]");
  out = {f[0], f[1], f[2]};
}

void FieldCodec<Color>::Read(Color& out, const json& j, LoadContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // The digits are checked first because std::stoi stops quietly at a bad character and would
    // read "1g" as 1.
    const bool valid = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                       s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!valid) throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    // Channel i starts at 1 + 2 * i, past the '#': in "#ff8000" channel 1 reads "80", which is 128
    // / 255 or about 0.5.
    auto channel = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16)) / 255; };
    out = {channel(0), channel(1), channel(2), s.size() == 9 ? channel(3) : 1.0f};
    return;
  }
  const auto f = Floats(j, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
  out = {f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f};
}

void FieldCodec<Quaternion>::Read(Quaternion& out, const json& j, LoadContext&) {
  const auto f = Floats(j, 3, 3, "Euler angles [x, y, z] in degrees");
  out = FromEulerDegrees({f[0], f[1], f[2]});
}

void FieldCodec<Ref<SceneNode>>::Read(Ref<SceneNode>& out, const json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected the path of a node");
  // out is captured by reference, so the field must stay at its address until the callback has
  // run.
  ctx.ResolveNode(j.get<std::string>(), [&out](SceneNode& node) { out = &node; });
}

void FieldCodec<LayerMask>::Read(LayerMask& out, const json& j, LoadContext&) {
  // A lone name becomes a one-element list, so both forms share the loop below.
  const json list = j.is_string() ? json::array({j}) : j;
  if (!list.is_array()) throw FieldError("expected a layer name or a list of layer names");
  // Cleared first, so the names replace any earlier mask and an empty list selects no layer.
  out.bits = 0;
  for (const auto& name : list) {
    if (!name.is_string()) throw FieldError("expected a layer name");
    out.bits |= Layers::Mask({name.get<std::string>()});
  }
}

}  // namespace Platform
