/*
 * Turns touches and pointer presses on a padded rectangle into clicks. Each frame it first tries
 * to take a new press, then follows the one it holds until that ends. The touch and pointer state
 * set on a press is cleared on release or when the component is disabled.
 */
#include "engine/render/ui_button.h"

#include <algorithm>
#include <string>

#include "engine/core/scene_node.h"
#include "engine/input/input.h"
#include "engine/render/ui.h"

namespace Platform {

bool UiButton::Contains(Vector2 point) const {
  const auto* rect = Node().Get<LayoutRect>();
  if (!rect) return false;
  const Vector2 screen = Input::RawFrame().screenSize;
  const UiRect r = rect->ScreenRect(screen);
  // Padding is scaled to screen pixels: a padding of 8 at scale 2 widens each side by 16.
  const float pad = padding * UiCanvas::ScaleAt(Node(), screen);
  return point.x >= r.min.x - pad && point.y >= r.min.y - pad && point.x <= r.min.x + r.size.x + pad &&
         point.y <= r.min.y + r.size.y + pad;
}

void UiButton::OnCreated() { restScale_ = Node().LocalScale(); }

void UiButton::OnFrame() {
  const InputFrame& frame = Input::RawFrame();
  if (!touch_)
    for (const Touch& t : frame.touches)
      if (t.phase == TouchPhase::Began && !Input::TouchCaptured(t.id) && Contains(t.position)) {
        Input::CaptureTouch(t.id);
        touch_ = t.id;
        break;
      }
  // Also while a touch holds the control: a platform may mirror the finger as a pointer a frame later.
  if (frame.pointerPressed[0] && !Input::PointerCaptured() && Contains(frame.pointerPosition)) {
    Input::CapturePointer();
    pointer_ = true;
  }
  if (!Pressed()) return;
  ShowPressed(true);

  bool ended = false, click = false;
  // A held touch decides the outcome alone; the pointer's state counts only when there is none.
  if (touch_) {
    const auto it =
        std::find_if(frame.touches.begin(), frame.touches.end(), [this](const Touch& t) { return t.id == *touch_; });
    // A touch missing from the frame ends the press without a click, just as a cancelled one does.
    if (it == frame.touches.end() || it->phase == TouchPhase::Cancelled) {
      ended = true;
    } else if (it->phase == TouchPhase::Ended) {
      ended = true;
      click = Contains(it->position);
    }
  } else if (frame.pointerReleased[0]) {
    ended = true;
    click = Contains(frame.pointerPosition);
  } else if (!frame.pointerHeld[0]) {
    ended = true;
  }
  if (!ended) return;
  // State and scale are restored before the callbacks run, so they find the button already
  // released.
  touch_.reset();
  pointer_ = false;
  ShowPressed(false);
  if (click) OnClick.Invoke();
}

void UiButton::OnDisabled() {
  // The captures end with their contacts on their own.
  touch_.reset();
  pointer_ = false;
  ShowPressed(false);
}

// Scaling starts from the rest scale, so calling this every pressed frame keeps 0.9 at 0.9 instead
// of shrinking to 0.81.
void UiButton::ShowPressed(bool pressed) { Node().SetLocalScale(pressed ? restScale_ * pressedScale : restScale_); }

void RegisterUiButton(ComponentRegistry& registry) {
  registry.Register<UiButton>("UiButton")
      .Field("padding", &UiButton::padding, AtLeast(0))
      .Field("pressedScale", &UiButton::pressedScale, Above(0))
      .Field("OnClick", &UiButton::OnClick);
}

}  // namespace Platform
