#include "input/components.h"

#include "input/constant_input.h"
#include "input/disabled_input.h"
#include "input/joystick_input.h"
#include "input/keyboard_input.h"
#include "input/mobile_input.h"

void RegisterInputComponents(Platform::ComponentRegistry& registry) {
  registry.Register<MobileInput>("MobileInput").Field("movementDecay", &MobileInput::movementDecay);
  registry.Register<DisabledInput>("DisabledInput");
  registry.Register<ConstantInput>("ConstantInput")
      .Field("horizontalSpeed", &ConstantInput::horizontalSpeed)
      .Field("verticalSpeed", &ConstantInput::verticalSpeed);
  registry.Register<KeyboardInput>("KeyboardInput").Field("actionKey", &KeyboardInput::actionKey);
  registry.Register<JoystickInput>("JoystickInput").Field("sensitivity", &JoystickInput::sensitivity);
}
