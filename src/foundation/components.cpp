/*
 * Registers the two foundation components under their names; frequency is the only field
 * registered here.
 */
#include "foundation/components.h"

#include "foundation/channels.h"
#include "foundation/scheduling.h"

void RegisterFoundationComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Channel>("Channel");
  registry.Register<Latte>("Latte").Field("frequency", &Latte::frequency);
}
