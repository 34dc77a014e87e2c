#pragma once
#include "engine/core/content.h"

// Registers the component types of this library with the content loader.
void RegisterFlowComponents(Platform::ComponentRegistry& registry);
// Registers the operations this library runs when the application starts (spawning "Main").
void RegisterFlowStartupOperations();
