/*
 * Applies the widgets' shown flag and fill amount, turns layout rectangles into screen pixels and
 * registers the three component types. ScreenRect climbs to the outermost LayoutRect, starts there
 * from the whole screen, and applies RectIn once per level on the way back down.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_node.h"

namespace Platform {

void UiWidget::Show(bool shown) { Node().SetActive(shown); }

bool UiWidget::IsShown() const { return Node().ActiveFlag(); }

// NaN is caught first because std::clamp would hand it back unchanged.
void UiImage::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

UiRect LayoutRect::RectIn(const UiRect& parent) const {
  const Vector2 low = parent.min + parent.size * anchorMin;
  const Vector2 span = parent.size * (anchorMax - anchorMin);
  const Vector3 offset = Node().LocalPosition();
  const Vector2 size = span + sizeOffset;
  // With a parent of 800 x 600 at (0, 0), anchors (0, 0) and (1, 1), size offset (-40, -40),
  // centred pivot and no local offset, this is (400, 300); the size is 760 x 560, so min becomes
  // (20, 20).
  const Vector2 pivotPoint = low + span * pivot + Vector2(offset.x, offset.y);
  return {pivotPoint - size * pivot, size};
}

UiRect LayoutRect::ScreenRect(Vector2 screenSize) const {
  // Ancestors without a LayoutRect are passed over, so their positions add nothing.
  for (SceneNode* up = Node().Parent(); up; up = up->Parent())
    if (const auto* parent = up->Get<LayoutRect>()) return RectIn(parent->ScreenRect(screenSize));
  return RectIn({{0, 0}, screenSize});
}

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<UiText>("UiText")
      .Field("text", &UiText::text)
      .Field<Color>("color", &UiText::color)
      .Field("fontSize", &UiText::fontSize, Above(0))
      .Operation<bool>("Show", &UiText::Show);
  registry.Register<UiImage>("UiImage")
      .Image("image", &UiImage::image)
      .Field<Color>("color", &UiImage::color)
      .Field("fillAmount", &UiImage::fillAmount_)
      .Operation<bool>("Show", &UiImage::Show)
      .Operation("SetFillAmount", &UiImage::SetFillAmount);
  registry.Register<LayoutRect>("LayoutRect")
      .Field("anchorMin", &LayoutRect::anchorMin)
      .Field("anchorMax", &LayoutRect::anchorMax)
      .Field("sizeOffset", &LayoutRect::sizeOffset)
      .Field("pivot", &LayoutRect::pivot);
}

}  // namespace Platform
