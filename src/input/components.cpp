#include "input/components.h"

void RegisterInputComponents(Platform::ComponentRegistry& /*registry*/) {}
