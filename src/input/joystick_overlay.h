#pragma once
// The finger's joystick drawn over the game: a ring centred where the finger went down (the very anchor the
// joystick source measures from) and a knob that shows the source's reading, clamped to the ring, so the knob
// touches the ring exactly when the drag saturates the source and rests on the centre inside its dead zone.
// It follows the touch tracker alone (mouse and touch alike) and changes nothing the input computes. When the
// finger lifts, the ring stays where it was and fades while the knob springs back.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/render/ui.h"
#include "input/joystick_input.h"

class JoystickOverlay : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("JoystickOverlay")

  // Run-wide switches: hide the overlay (while the autoplayer plays), and mark the finger's own point too.
  static inline bool hidden = false;
  static inline bool showFinger = false;

  // The source whose reading the knob shows.
  Platform::Ref<JoystickInput> joystick;
  // Widgets on child nodes of this one, each with a LayoutRect that the overlay places and sizes.
  Platform::Ref<Platform::UiImage> ring;
  Platform::Ref<Platform::UiImage> knob;
  Platform::Ref<Platform::UiImage> finger;
  // The ring's radius as a share of the screen's shorter side.
  float radius = 0.1f;
  // The knob's and the finger mark's diameters as shares of the ring's diameter.
  float knobSize = 0.45f;
  float fingerSize = 0.22f;
  // Seconds the overlay takes to fade once the finger lifts.
  float fadeTime = 0.25f;

  // The knob's offset from the ring's centre for a drag: the source's reading scaled to the ring's radius and
  // clamped to it; (0, 0) inside the source's dead zone.
  Platform::Vector2 KnobOffset(Platform::Vector2 drag, Platform::Vector2 screen, float ringRadius) const;
  // The ring's radius in pixels on a screen of this size.
  float RingRadius(Platform::Vector2 screen) const;
  // How far the overlay is shown, 1 while touching, falling to 0 after the finger lifts.
  float Shown() const { return shown_; }

 protected:
  // Takes each widget's own alpha as its full strength, and hides them.
  void BeforeFirstFrame() override;
  // After the tracker and the source have both read this frame's input.
  void AfterFrame() override;

 private:
  void Place(Platform::UiImage& widget, Platform::Vector2 centre, float diameter, float alpha, bool visible);

  Platform::Vector2 centre_{0, 0};
  Platform::Vector2 knobAt_{0, 0};
  Platform::Vector2 fingerAt_{0, 0};
  float shown_ = 0;
  float ringAlpha_ = 1, knobAlpha_ = 1, fingerAlpha_ = 1;
};
