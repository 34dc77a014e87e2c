#pragma once
// An on-screen control. A touch or click that begins on its rectangle belongs to the control for as long as it
// lasts: the rest of the game never sees it (see Input::CaptureTouch), so pressing a control neither steers
// nor taps. Lifting the finger, or releasing the button, while still over it runs OnClick.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/math_types.h"

namespace Platform {

class UiButton : public Component {
 public:
  PLATFORM_COMPONENT_NAME("UiButton")
  // Ahead of every reader of touches, so that a press is taken before anyone sees it.
  int ExecutionOrder() const override { return -1000; }

  // How far the touch area reaches beyond the node's LayoutRect on every side, in layout units (fingers are
  // wider than icons).
  float padding = 0;
  // The node's scale while pressed, as a share of its scale at rest.
  float pressedScale = 0.9f;
  CallbackList OnClick;

  bool Pressed() const { return touch_.has_value() || pointer_; }
  // Whether a screen point (pixels, y up) is on the control's touch area.
  bool Contains(Vector2 point) const;

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnDisabled() override;

 private:
  void ShowPressed(bool pressed);

  std::optional<int> touch_;  // the touch that pressed the control
  bool pointer_ = false;      // the pointer pressed it (alone, or mirroring the touch)
  Vector3 restScale_{1, 1, 1};
};

// Registers UiButton with the content loader.
void RegisterUiButton(ComponentRegistry& registry);

}  // namespace Platform
