#pragma once
#include "platform/content.h"

namespace Platform {
// Registers every component type of the engine layer (render, UI, animation, IK, physics) with the loader.
void RegisterPlatformComponents(ComponentRegistry& registry);
}  // namespace Platform
