#pragma once
// What the content loader's files share in reading JSON.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/content.h"

namespace Platform {

// Throws ContentError unless j is a JSON object; what names what it should be ("a scene").
inline void RequireObject(const nlohmann::json& j, const std::string& file, const std::string& where,
                          const char* what) {
  if (!j.is_object()) throw ContentError(file, where, std::string("expected ") + what + " (a JSON object)");
}

}  // namespace Platform
