#pragma once
// On-screen widgets as plain data for the renderer: text labels, images with a fill amount, and the layout
// rectangles that place them relative to their parent's rectangle (or the screen).
#include <string>

#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/math_types.h"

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
  // Line height, in layout units (screen pixels unless a canvas scales them).
  float fontSize = 32;
  // Where the text sits in its rectangle: (0, 0) bottom-left, (0.5, 0.5) centred, (1, 1) top-right.
  Vector2 alignment{0.5f, 0.5f};
};

// A picture (or a plain colour when image is empty), drawn up to its fill amount.
class UiImage : public UiWidget {
 public:
  PLATFORM_COMPONENT_NAME("UiImage")

  // How a partial fill is cut: from the left edge, from the bottom edge, or clockwise from the top like a
  // clock hand.
  enum class FillMethod { Horizontal, Vertical, Radial };

  // Image asset name (images/<name>.png in the content folder); empty draws a plain rectangle of the colour.
  std::string image;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Rounds the corners by this radius, in the same units as the layout (half the shorter side makes a pill
  // or a disc).
  float cornerRadius = 0;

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

// Scales the widgets below it with the screen: layout values (offsets, positions, font sizes, corner radii)
// are given for a screen of referenceSize pixels, and on another screen they grow or shrink by a blend of
// the width and height ratios, so the HUD looks the same on every screen and pixel density.
class UiCanvas : public Component {
 public:
  PLATFORM_COMPONENT_NAME("UiCanvas")

  Vector2 referenceSize{1080, 1920};
  // 0 follows the screen's width, 1 its height; values between blend the two ratios geometrically.
  float matchWidthOrHeight = 0.5f;

  // Screen pixels per layout unit on a screen of this size.
  float ScaleFor(Vector2 screenSize) const;
  // The scale of the nearest canvas on node or above it; 1 when there is none.
  static float ScaleAt(const SceneNode& node, Vector2 screenSize);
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

  // The rectangle inside a parent rectangle, all in layout units.
  UiRect RectIn(const UiRect& parent) const;
  // The rectangle in screen pixels on a screen of this size, inside the nearest ancestor node's LayoutRect
  // when there is one, scaled by the nearest canvas.
  UiRect ScreenRect(Vector2 screenSize) const;

 private:
  // The rectangle in layout units on a canvas of this size.
  UiRect CanvasRect(Vector2 canvasSize) const;
};

// Registers UiText, UiImage, UiCanvas and LayoutRect with the content loader.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace Platform
