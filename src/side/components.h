#pragma once
#include "engine/core/content.h"

// Registers the side behaviours' component types with the content loader.
void RegisterSideComponents(Platform::ComponentRegistry& registry);
