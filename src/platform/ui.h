#pragma once
// On-screen widgets as plain data for the renderer: text labels, images with a fill amount, and the layout
// rectangles that place them relative to their parent's rectangle (or the screen).
#include <string>

#include "platform/component.h"
#include "platform/content.h"
#include "platform/math_types.h"

namespace Platform {

// What every drawn widget has: a colour and a shown flag, which is its node's own active flag.
class UiWidget : public Component {
 public:
  Color color{1, 1, 1, 1};

  // Shows or hides the widget by activating or deactivating its node.
  void Show(bool shown);
  // The node's own active flag (a hidden parent still hides a shown widget).
  bool IsShown() const;
};

// A line of text on screen.
class UiText : public UiWidget {
 public:
  PLATFORM_COMPONENT_NAME("UiText")

  std::string text;
  // In screen pixels.
  float fontSize = 32;
};

// A picture (or a plain colour when image is empty), drawn up to its fill amount.
class UiImage : public UiWidget {
 public:
  PLATFORM_COMPONENT_NAME("UiImage")

  // Image asset name; empty draws a plain rectangle of the colour.
  std::string image;

  // The drawn fraction, 0..1 (1 draws it whole).
  float FillAmount() const { return fillAmount_; }
  // Sets the drawn fraction, clamped into 0..1 (NaN reads as 0).
  void SetFillAmount(float amount);

 protected:
  // Content values are clamped like SetFillAmount's.
  void AfterLoad() override { SetFillAmount(fillAmount_); }

 private:
  friend void RegisterUiComponents(ComponentRegistry& registry);
  float fillAmount_ = 1;
};

// A rectangle in screen pixels: min is its lower-left corner.
struct UiRect {
  Vector2 min{0, 0};
  Vector2 size{0, 0};
};

// Places a widget's node relative to its parent's rectangle. The anchors are fractions of the parent's
// rectangle; sizeOffset is added to the span between them, so with anchors (0, 0) and (1, 1) a size offset of
// (-40, -40) leaves a 20 pixel margin on each side. The node's local position x, y moves the pivot away from
// its anchor point, and its local scale scales the drawn widget about the pivot.
class LayoutRect : public Component {
 public:
  PLATFORM_COMPONENT_NAME("LayoutRect")

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 sizeOffset{100, 100};
  // The point of the rectangle, as fractions of its size, that sits on the anchor point.
  Vector2 pivot{0.5f, 0.5f};

  // The rectangle inside a parent rectangle.
  UiRect RectIn(const UiRect& parent) const;
  // The rectangle on a screen of this size, inside the nearest ancestor node's LayoutRect when there is one.
  UiRect ScreenRect(Vector2 screenSize) const;
};

// Registers UiText, UiImage and LayoutRect with the content loader.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace Platform
