#include "kitchen/components.h"

void RegisterKitchenComponents(Platform::ComponentRegistry& /*registry*/) {}
