/*
 * Draws the touch joystick from the state MobileInput keeps. While a finger is down, AfterFrame
 * takes the ring, knob and finger points from the tracker; afterwards it lowers shown_ and draws
 * the knob back, and Place applies the result to each widget that is set. The knob's offset comes
 * from the joystick source's own Axes, so picture and steering share one reading.
 */
#include "input/joystick_overlay.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/scene_node.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "input/mobile_input.h"

using Platform::Vector2;

namespace {
// Share of its way back to the centre that a released knob covers each frame.
constexpr float kKnobReturn = 0.35f;
}  // namespace

Vector2 JoystickOverlay::KnobOffset(Vector2 drag, Vector2 screen, float ringRadius) const {
  if (!joystick) return {0, 0};
  const Vector2 v = joystick->Axes(drag, screen);
  const float length = glm::length(v);
  if (length <= JoystickInput::kDeadZone) return {0, 0};
  // Only vectors longer than 1 are shortened: axes (1, 1) become about (0.71, 0.71) and land on
  // the ring, while (0.5, 0) stays halfway out.
  return v / std::max(1.0f, length) * ringRadius;
}

float JoystickOverlay::RingRadius(Vector2 screen) const { return radius * std::min(screen.x, screen.y); }

void JoystickOverlay::BeforeFirstFrame() {
  // Read before Place starts overwriting color.a; a later read would take a half-faded value for
  // full strength.
  if (ring) ringAlpha_ = ring->color.a;
  if (knob) knobAlpha_ = knob->color.a;
  if (finger) fingerAlpha_ = finger->color.a;
  shown_ = 0;
  if (ring) ring->Show(false);
  if (knob) knob->Show(false);
  if (finger) finger->Show(false);
}

void JoystickOverlay::AfterFrame() {
  const Vector2 screen = Platform::Input::RawFrame().screenSize;
  const float ringRadius = RingRadius(screen);
  if (MobileInput::touching() && !hidden) {
    centre_ = MobileInput::anchorPoint();
    knobAt_ = centre_ + KnobOffset(MobileInput::displacement(), MobileInput::screenSize(), ringRadius);
    fingerAt_ = MobileInput::touchPoint();
    shown_ = 1;
  } else {
    // A frame of 0.05 s with fadeTime 0.25 takes 0.2 off; a fadeTime of 0 hides at once instead of
    // dividing by it.
    shown_ = fadeTime > 0 ? std::max(0.0f, shown_ - Platform::Time::FrameDuration() / fadeTime) : 0.0f;
    // Counted per frame, not by time: 100 px from the centre becomes 65, then about 42.
    knobAt_ += (centre_ - knobAt_) * kKnobReturn;
  }
  if (hidden) shown_ = 0;
  // Eased, so the fade starts gently and ends softly.
  const float fade = shown_ * shown_ * (3 - 2 * shown_);
  const bool visible = shown_ > 0;
  if (ring) Place(*ring, centre_, 2 * ringRadius, ringAlpha_ * fade, visible);
  if (knob) Place(*knob, knobAt_, 2 * ringRadius * knobSize, knobAlpha_ * fade, visible);
  if (finger) Place(*finger, fingerAt_, 2 * ringRadius * fingerSize, fingerAlpha_ * fade, visible && showFinger);
}

void JoystickOverlay::Place(Platform::UiImage& widget, Vector2 centre, float diameter, float alpha, bool visible) {
  widget.Show(visible);
  if (!visible) return;
  widget.color.a = alpha;
  auto* rect = widget.Node().Get<Platform::LayoutRect>();
  if (!rect) return;
  // The overlay works in screen pixels; the layout in the units of its canvas, from the corner of the
  // rectangle the widgets are laid out in.
  const Vector2 screen = Platform::Input::RawFrame().screenSize;
  const float scale = Platform::UiCanvas::ScaleAt(widget.Node(), screen);
  Vector2 origin{0, 0};
  // The nearest ancestor with a LayoutRect sets the origin; without one it stays at (0, 0).
  for (Platform::SceneNode* up = widget.Node().Parent(); up; up = up->Parent())
    if (const auto* parent = up->Get<Platform::LayoutRect>()) {
      origin = parent->ScreenRect(screen).min;
      break;
    }
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->pivot = {0.5f, 0.5f};
  rect->sizeOffset = Vector2(diameter, diameter) / scale;
  const Vector2 local = (centre - origin) / scale;
  widget.Node().SetLocalPosition({local.x, local.y, 0});
}
