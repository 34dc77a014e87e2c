#include "input/components.h"

#include <string>

#include "input/constant_input.h"
#include "input/disabled_input.h"
#include "input/joystick_input.h"
#include "input/joystick_overlay.h"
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
  registry.Register<JoystickOverlay>("JoystickOverlay")
      .Required("joystick", &JoystickOverlay::joystick)
      .Required("ring", &JoystickOverlay::ring)
      .Required("knob", &JoystickOverlay::knob)
      .Field("finger", &JoystickOverlay::finger)
      .Field("radius", &JoystickOverlay::radius)
      .Field("knobSize", &JoystickOverlay::knobSize)
      .Field("fingerSize", &JoystickOverlay::fingerSize)
      .Field("fadeTime", &JoystickOverlay::fadeTime)
      .Validate([](const JoystickOverlay& o) -> std::string {
        if (!(o.radius > 0 && o.radius <= 1)) return "radius must be above 0 and at most 1 (a share of the screen)";
        if (!(o.knobSize > 0 && o.knobSize <= 1) || !(o.fingerSize > 0 && o.fingerSize <= 1))
          return "knobSize and fingerSize must be above 0 and at most 1 (shares of the ring)";
        if (!(o.fadeTime >= 0)) return "fadeTime must not be negative";
        return "";
      });
}
