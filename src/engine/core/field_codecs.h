#pragma once
// How content's JSON values become field values: a codec per value type.
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/content_error.h"
#include "engine/core/load_context.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

namespace Platform {

// How a field value of type V is read from JSON. Specialise it for game types stored in content.
template <class V, class Enable = void>
struct FieldCodec;

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>> {
  static void Read(V& out, const nlohmann::json& j, LoadContext&) {
    if (!j.is_number()) throw FieldError("expected a number");
    if constexpr (std::is_integral_v<V>) {
      if (!j.is_number_integer()) throw FieldError("expected a whole number");
      const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <= std::numeric_limits<V>::max()
                                               : j.get<std::int64_t>() >= std::numeric_limits<V>::min() &&
                                                     j.get<std::int64_t>() <= std::numeric_limits<V>::max();
      if (!fits)
        throw FieldError("expected a whole number " + std::to_string(std::numeric_limits<V>::min()) + ".." +
                         std::to_string(std::numeric_limits<V>::max()));
    }
    if constexpr (std::is_same_v<V, float>) {
      // Beyond a float's range the value would become an infinity.
      if (!(std::abs(j.get<double>()) <= std::numeric_limits<float>::max()))
        throw FieldError("expected a number -3.4e38..3.4e38");
    }
    out = j.get<V>();
  }
};

template <>
struct FieldCodec<bool> {
  static void Read(bool& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<std::string> {
  static void Read(std::string& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<Vector2> {
  static void Read(Vector2& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<Vector3> {
  static void Read(Vector3& out, const nlohmann::json& j, LoadContext&);
};
// Colours: [r, g, b] or [r, g, b, a], or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static void Read(Color& out, const nlohmann::json& j, LoadContext&);
};
// Rotations: Euler degrees [x, y, z].
template <>
struct FieldCodec<Quaternion> {
  static void Read(Quaternion& out, const nlohmann::json& j, LoadContext&);
};
// A node by path.
template <>
struct FieldCodec<Ref<SceneNode>> {
  static void Read(Ref<SceneNode>& out, const nlohmann::json& j, LoadContext& ctx);
};
// A component by the path of its node: the first component of type T there.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void Read(Ref<T>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return;
    }
    if (!j.is_string()) throw FieldError("expected the path of a node");
    const std::string path = j.get<std::string>();
    ctx.ResolveNode(path, [&out, path](SceneNode& node) {
      T* found = node.Get<T>();
      if (!found) throw FieldError("node \"" + path + "\" has no component of the referenced type");
      out = found;
    });
  }
};
// A layer by name.
struct LayerMask {
  unsigned bits = 0;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((bits >> layer) & 1u); }
};
template <>
struct FieldCodec<LayerMask> {
  static void Read(LayerMask& out, const nlohmann::json& j, LoadContext&);
};
// Lists of any readable value.
template <class V>
struct FieldCodec<std::vector<V>> {
  static void Read(std::vector<V>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected a list");
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) FieldCodec<V>::Read(out[i], j[i], ctx);
  }
};

// Types that keep their saved state in an entry list with Key and Value, and rebuild derived state in
// OnAfterLoad (the serialisable dictionary).
template <class D>
concept EntryListContainer = requires(D d) {
  d.SerializedEntries();
  d.OnBeforeSave();
  d.OnAfterLoad();
  typename D::SerializableKeyValuePair;
};
// Written as [[key, value], ...]; the after-load hook runs once the list is filled.
template <EntryListContainer D>
struct FieldCodec<D> {
  static void Read(D& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected a list of [key, value] pairs");
    auto& entries = out.SerializedEntries();
    entries.clear();
    for (const auto& pair : j) {
      if (!pair.is_array() || pair.size() != 2) throw FieldError("expected a [key, value] pair");
      typename D::SerializableKeyValuePair entry{};
      FieldCodec<std::remove_cvref_t<decltype(entry.Key)>>::Read(entry.Key, pair[0], ctx);
      FieldCodec<std::remove_cvref_t<decltype(entry.Value)>>::Read(entry.Value, pair[1], ctx);
      entries.push_back(std::move(entry));
    }
    out.OnAfterLoad();
  }
};

}  // namespace Platform
