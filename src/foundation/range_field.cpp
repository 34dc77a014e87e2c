/*
 * Parses both ends into locals and assigns them only after the order check, so a throw on the way
 * leaves out as it was.
 */
#include "foundation/range_field.h"

void Platform::FieldCodec<Utility::Math::Range>::Read(Utility::Math::Range& out, const nlohmann::json& j,
                                                      LoadContext& ctx) {
  float min = 0, max = 0;
  if (j.is_array() && j.size() == 2) {
    FieldCodec<float>::Read(min, j[0], ctx);
    FieldCodec<float>::Read(max, j[1], ctx);
  } else if (j.is_object() && j.size() == 2 && j.contains("min") && j.contains("max")) {
    FieldCodec<float>::Read(min, j["min"], ctx);
    FieldCodec<float>::Read(max, j["max"], ctx);
  } else {
    throw FieldError("expected [min, max] or {\"min\": ..., \"max\": ...}");
  }
  // Equal ends pass: [2, 2] is accepted, [3, 2] is not.
  if (min > max) throw FieldError("min lies above max");
  out.min = min;
  out.max = max;
}
