#pragma once
#include "platform/content.h"

// Registers the component types of this library with the content loader.
void RegisterCharactersComponents(Platform::ComponentRegistry& registry);
