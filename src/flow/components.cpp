#include "flow/components.h"

void RegisterFlowComponents(Platform::ComponentRegistry& /*registry*/) {}
