/*
 * Works out where on-screen widgets lie and how large their layout units are in pixels. A screen
 * rectangle is found by dividing the screen by the canvas scale, resolving the chain of enclosing
 * rectangles from the outermost inwards, and multiplying the result back into pixels. The end of
 * the code registers the widgets' content fields.
 */
#include "engine/render/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_node.h"

namespace Platform {

void UiWidget::Show(bool shown) { Node().SetActive(shown); }

bool UiWidget::IsShown() const { return Node().ActiveFlag(); }

// NaN is tested first because std::clamp would return it unchanged.
void UiImage::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

// In a 200 by 100 parent at (0, 0), anchors (0, 0) and (1, 1), size offset (-40, -40) and a
// centred pivot with no local offset give size (160, 60) and min (20, 20).
UiRect LayoutRect::RectIn(const UiRect& parent) const {
  const Vector2 low = parent.min + parent.size * anchorMin;
  const Vector2 span = parent.size * (anchorMax - anchorMin);
  const Vector3 offset = Node().LocalPosition();
  const Vector2 size = span + sizeOffset;
  // The pivot is applied to the anchor span here and to the final size below, so sizeOffset grows
  // the rectangle around its pivot.
  const Vector2 pivotPoint = low + span * pivot + Vector2(offset.x, offset.y);
  return {pivotPoint - size * pivot, size};
}

float UiCanvas::ScaleFor(Vector2 screenSize) const {
  // Guards the divisions and logarithms; ScreenRect also divides by the result.
  if (referenceSize.x <= 0 || referenceSize.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0) return 1;
  const float byWidth = std::log(screenSize.x / referenceSize.x);
  const float byHeight = std::log(screenSize.y / referenceSize.y);
  // Averaging logarithms blends ratios geometrically: at 0.5, ratios 2 and 0.5 give 1, not 1.25.
  return std::exp(byWidth + (byHeight - byWidth) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f));
}

// The nearest canvas alone decides; scales of canvases further up are not multiplied in.
float UiCanvas::ScaleAt(const SceneNode& node, Vector2 screenSize) {
  for (const SceneNode* up = &node; up; up = up->Parent())
    if (const auto* canvas = up->Get<UiCanvas>()) return canvas->ScaleFor(screenSize);
  return 1;
}

UiRect LayoutRect::CanvasRect(Vector2 canvasSize) const {
  // Ancestors without a LayoutRect are passed over, so their local positions do not count.
  for (SceneNode* up = Node().Parent(); up; up = up->Parent())
    if (const auto* parent = up->Get<LayoutRect>()) return RectIn(parent->CanvasRect(canvasSize));
  return RectIn({{0, 0}, canvasSize});
}

UiRect LayoutRect::ScreenRect(Vector2 screenSize) const {
  const float scale = UiCanvas::ScaleAt(Node(), screenSize);
  // On a screen twice the reference size the scale is 2, so 100 layout units cover 200 pixels.
  const UiRect rect = CanvasRect(screenSize / scale);
  return {rect.min * scale, rect.size * scale};
}

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<UiText>("UiText")
      .Field("text", &UiText::text)
      .Field<Color>("color", &UiText::color)
      .Field("fontSize", &UiText::fontSize, Above(0))
      .Field("alignment", &UiText::alignment, Between(0, 1))
      .Operation<bool>("Show", &UiText::Show);
  // fillAmount_ has no range here because AfterLoad clamps it.
  registry.Register<UiImage>("UiImage")
      .Image("image", &UiImage::image)
      .Field<Color>("color", &UiImage::color)
      .Field("fillAmount", &UiImage::fillAmount_)
      .Enum("fillMethod", &UiImage::fillMethod,
            {{"Horizontal", UiImage::FillMethod::Horizontal},
             {"Vertical", UiImage::FillMethod::Vertical},
             {"Radial", UiImage::FillMethod::Radial}})
      .Field("cornerRadius", &UiImage::cornerRadius, AtLeast(0))
      .Operation<bool>("Show", &UiImage::Show)
      .Operation("SetFillAmount", &UiImage::SetFillAmount);
  registry.Register<UiCanvas>("UiCanvas")
      .Field("referenceSize", &UiCanvas::referenceSize, Above(0))
      .Field("matchWidthOrHeight", &UiCanvas::matchWidthOrHeight, Between(0, 1));
  // Anchors and pivot have no range; values outside 0..1 reach beyond the parent or the rectangle.
  registry.Register<LayoutRect>("LayoutRect")
      .Field("anchorMin", &LayoutRect::anchorMin)
      .Field("anchorMax", &LayoutRect::anchorMax)
      .Field("sizeOffset", &LayoutRect::sizeOffset)
      .Field("pivot", &LayoutRect::pivot);
}

}  // namespace Platform
