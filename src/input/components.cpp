/*
 * Registers the input components and the joystick overlay under string names, tying field names to
 * member pointers. The strings are separate from the C++ identifiers, so renaming a member does
 * not rename its registered field.
 */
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
  // Has no fields to register, because its answers are constants in the code.
  registry.Register<DisabledInput>("DisabledInput");
  registry.Register<ConstantInput>("ConstantInput")
      .Field("horizontalSpeed", &ConstantInput::horizontalSpeed)
      .Field("verticalSpeed", &ConstantInput::verticalSpeed);
  registry.Register<KeyboardInput>("KeyboardInput").Field("actionKey", &KeyboardInput::actionKey);
  registry.Register<JoystickInput>("JoystickInput")
      .Field("sensitivity", &JoystickInput::sensitivity, Platform::Above(0));
  // The upper bound of 1 keeps knob and finger from being sized larger than the ring. Those shares
  // must lie above 0, whereas fadeTime may be 0 itself.
  registry.Register<JoystickOverlay>("JoystickOverlay")
      .Required("joystick", &JoystickOverlay::joystick)
      .Required("ring", &JoystickOverlay::ring)
      .Required("knob", &JoystickOverlay::knob)
      .Field("finger", &JoystickOverlay::finger)
      // Shares of the screen (radius) and of the ring (the sizes).
      .Field("radius", &JoystickOverlay::radius, Platform::Above(0).AtMost(1))
      .Field("knobSize", &JoystickOverlay::knobSize, Platform::Above(0).AtMost(1))
      .Field("fingerSize", &JoystickOverlay::fingerSize, Platform::Above(0).AtMost(1))
      .Field("fadeTime", &JoystickOverlay::fadeTime, Platform::AtLeast(0));
}
