#include "input/components.h"

#include "input/mobile_input.h"

void RegisterInputComponents(Platform::ComponentRegistry& registry) {
  registry.Register<MobileInput>("MobileInput").Field("movementDecay", &MobileInput::movementDecay);
}
