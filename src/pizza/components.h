#pragma once
#include "engine/core/content.h"

// Registers the component types of this library with the content loader.
void RegisterPizzaComponents(Platform::ComponentRegistry& registry);
