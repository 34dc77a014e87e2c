#include "pizza/components.h"

void RegisterPizzaComponents(Platform::ComponentRegistry& /*registry*/) {}
