#pragma once
#include "engine/core/content.h"

namespace Platform {
// Registers every component type of the engine layer (render, UI, animation, IK, physics) with the loader.
void RegisterEngineComponents(ComponentRegistry& registry);
}  // namespace Platform
