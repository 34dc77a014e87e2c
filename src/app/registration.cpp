/*
 * Passes the one global registry to the engine first and then to each game module in turn, so
 * their component types end up together; the flow module's start-up operations take no registry
 * and are registered last.
 */
#include "app/registration.h"

#include "characters/components.h"
#include "engine/engine_components.h"
#include "flow/components.h"
#include "foundation/components.h"
#include "input/components.h"
#include "kitchen/components.h"
#include "pizza/components.h"
#include "side/components.h"

void RegisterGame() {
  auto& registry = Platform::ComponentRegistry::Global();
  Platform::RegisterEngineComponents(registry);
  RegisterFoundationComponents(registry);
  RegisterInputComponents(registry);
  RegisterFlowComponents(registry);
  RegisterCharactersComponents(registry);
  RegisterPizzaComponents(registry);
  RegisterKitchenComponents(registry);
  RegisterSideComponents(registry);
  RegisterFlowStartupOperations();
}
