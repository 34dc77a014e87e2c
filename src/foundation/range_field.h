#pragma once
// Ranges as content writes them: [min, max] or {"min": min, "max": max}; min may not lie above max.
#include "engine/core/content.h"
#include "foundation/math.h"

template <>
struct Platform::FieldCodec<Utility::Math::Range> {
  static void Read(Utility::Math::Range& out, const nlohmann::json& j, LoadContext& ctx);
};
