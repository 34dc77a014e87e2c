/*
 * Turns widgets and labels into quads in a sprite batch. For the HUD, HudWalk goes down each tree
 * with two things in hand: the layout rectangle, which ignores node scales, and a Placement2D that
 * gathers those scales and is applied only when drawing. Labels skip the tree and build their
 * quads in world space from the view's axes. Both lay text out in the caller's scratch block,
 * which is overwritten for each text, so its glyphs must be added to the batch before the next
 * layout.
 */
#include "engine/render/gl/hud_sprites.h"

#include <algorithm>

#include "engine/core/scene_node.h"
#include "engine/render/render.h"
#include "engine/render/ui.h"

namespace Platform {
namespace {

// A scale and a shift per axis: what a node's scale about its pivot does to the points below it.
struct Placement2D {
  Vector2 scale{1, 1};
  Vector2 shift{0, 0};
  Vector2 operator()(Vector2 p) const { return p * scale + shift; }
  // This placement after a scale by k about the point pivot.
  Placement2D ScaledAbout(Vector2 pivot, Vector2 k) const { return {scale * k, scale * (pivot * (1.0f - k)) + shift}; }
};

class HudWalk {
 public:
  HudWalk(float pixelsPerUnit, GlyphAtlas& atlas, SpriteBatch& batch, TextBlock& scratch)
      : pixels_(pixelsPerUnit), atlas_(atlas), batch_(batch), scratch_(scratch) {}

  void Walk(const SceneNode& node, const UiRect& parent, const Placement2D& above) {
    // An inactive or dying node hides everything below it, while a disabled component further down
    // hides only itself.
    if (!node.ActiveFlag() || node.IsDestroying()) return;
    UiRect rect = parent;
    Placement2D placement = above;
    if (const auto* layout = node.Get<LayoutRect>(); layout && layout->Enabled()) {
      rect = layout->RectIn(parent);
      const Vector3 scale = node.LocalScale();
      // Scaling about the pivot leaves the pivot in place. From an identity placement, pivot x 100
      // and scale 2 give shift 100 * (1 - 2) = -100, so 100 stays at 100 and 110 goes to 120.
      placement = above.ScaledAbout(rect.min + rect.size * layout->pivot, {scale.x, scale.y});
    }
    // On screen: the placement, then layout units to pixels.
    const UiRect drawn{placement(rect.min) * pixels_, rect.size * placement.scale * pixels_};
    // Corner radii and font sizes are single numbers, so they follow the vertical scale alone; an
    // uneven scale does not stretch the letters.
    const float unit = pixels_ * placement.scale.y;
    for (const auto& c : node.Components()) {
      if (!c->Enabled()) continue;
      if (const auto* image = dynamic_cast<const UiImage*>(c.get())) Image(*image, drawn, unit);
      if (const auto* text = dynamic_cast<const UiText*>(c.get())) Text(*text, drawn, unit);
    }
    // Children are laid out in the unscaled rectangle; the scale reaches them through placement,
    // and passing drawn instead would apply it twice.
    for (const SceneNode* child : node.Children()) Walk(*child, rect, placement);
  }

 private:
  void Image(const UiImage& image, UiRect rect, float unit) {
    const float fill = image.FillAmount();
    if (image.color.a <= 0 || fill <= 0 || rect.size.x <= 0 || rect.size.y <= 0) return;
    SpriteQuad quad;
    const float radius = image.cornerRadius * unit;
    // A radial fill keeps the whole rectangle and passes the fraction along in the quad, whereas
    // the other methods shorten the rectangle itself.
    if (image.fillMethod == UiImage::FillMethod::Radial) {
      quad = ScreenPanel(rect.min, rect.size, image.color, radius);
      quad.mode = SpriteMode::Sector;
      quad.fill = fill;
      batch_.Add(quad);
      return;
    }
    // The texture range is cut along with the rectangle, so a horizontal fill of 0.25 shows the
    // left quarter of the image instead of squeezing all of it in.
    Vector2 uvMax(1, 1);
    if (image.fillMethod == UiImage::FillMethod::Horizontal) {
      rect.size.x *= fill;
      uvMax.x = fill;
    } else {
      rect.size.y *= fill;
      uvMax.y = fill;
    }
    quad = ScreenPanel(rect.min, rect.size, image.color, radius);
    if (!image.image.empty()) {
      quad.mode = SpriteMode::Image;
      quad.uv[1] = {uvMax.x, 0};
      quad.uv[2] = uvMax;
      quad.uv[3] = {0, uvMax.y};
    }
    batch_.Add(quad, image.image);
  }

  void Text(const UiText& text, const UiRect& rect, float unit) {
    if (text.text.empty() || text.color.a <= 0) return;
    LayOutText(atlas_, text.text, text.fontSize * unit, scratch_);
    // Alignment shares out the space left over: in a rectangle 200 wide, a text 80 wide with
    // alignment 0.5 starts 60 from the left.
    const Vector2 corner = rect.min + (rect.size - scratch_.size) * text.alignment;
    const Vector2 topLeft(corner.x, corner.y + scratch_.size.y);
    for (const PlacedGlyph& g : scratch_.glyphs) {
      SpriteQuad quad = ScreenPanel(topLeft + g.min, g.max - g.min, text.color, 0);
      quad.mode = SpriteMode::Glyph;
      quad.outline = kTextOutline;
      quad.uv[0] = g.uvMin;
      quad.uv[1] = {g.uvMax.x, g.uvMin.y};
      quad.uv[2] = g.uvMax;
      quad.uv[3] = {g.uvMin.x, g.uvMax.y};
      batch_.Add(quad);
    }
  }

  float pixels_;
  GlyphAtlas& atlas_;
  SpriteBatch& batch_;
  TextBlock& scratch_;
};

}  // namespace

void AddHudSprites(const std::vector<const SceneNode*>& roots, Vector2 screen, GlyphAtlas& atlas, SpriteBatch& batch,
                   TextBlock& scratch) {
  for (const SceneNode* root : roots) {
    // Layout happens in canvas units and HudWalk multiplies back to pixels: at scale 2, a 1920 x
    // 1080 screen is laid out as 960 x 540. The scale must not be zero.
    const float scale = UiCanvas::ScaleAt(*root, screen);
    HudWalk walk(scale, atlas, batch, scratch);
    walk.Walk(*root, {{0, 0}, screen / scale}, {});
  }
}

void AddLabelSprites(const std::vector<LabelDraw>& labels, const View& view, float pull, GlyphAtlas& atlas,
                     SpriteBatch& batch, TextBlock& scratch) {
  const Vector3 forward = glm::cross(view.right, view.up);
  for (const LabelDraw& draw : labels) {
    const TextLabel3D& label = *draw.label;
    if (label.text.empty() || label.color.a <= 0) continue;
    // The length of the matrix's second column is the node's world scale along y, whatever its
    // rotation.
    const float scale = glm::length(Vector3(draw.world[1]));
    LayOutText(atlas, label.text, label.fontSize * scale, scratch);
    // Pulled along the line of sight, where it shows in the same place at the same size, but never past half
    // its distance, so that a label right before the eye does not jump behind it.
    Vector3 centre(draw.world[3]);
    float shrink = 1;
    if (view.perspective) {
      const float distance = glm::length(centre - view.eye);
      // With pull 1, a label at distance 10 shrinks to 0.9 and one at distance 1 to 0.5. Size and
      // distance shrink by the same factor, which keeps the apparent size. At distance 0 there is
      // no direction to move in, so shrink stays 1.
      if (distance > 0) shrink = 1 - std::min(distance * 0.5f, pull) / distance;
      centre = view.eye + (centre - view.eye) * shrink;
    } else {
      // Without perspective, depth does not change the size on screen, so shrink stays 1.
      centre -= forward * pull;
    }
    const Vector2 topLeft(-scratch.size.x / 2, scratch.size.y / 2);
    auto at = [&](Vector2 p) {
      return centre + (view.right * (topLeft.x + p.x) + view.up * (topLeft.y + p.y)) * shrink;
    };
    for (const PlacedGlyph& g : scratch.glyphs) {
      SpriteQuad quad;
      quad.corners[0] = at(g.min);
      quad.corners[1] = at({g.max.x, g.min.y});
      quad.corners[2] = at(g.max);
      quad.corners[3] = at({g.min.x, g.max.y});
      quad.uv[0] = g.uvMin;
      quad.uv[1] = {g.uvMax.x, g.uvMin.y};
      quad.uv[2] = g.uvMax;
      quad.uv[3] = {g.uvMin.x, g.uvMax.y};
      quad.color = label.color;
      quad.mode = SpriteMode::Glyph;
      quad.outline = kTextOutline;
      // Follows the shrunken corners, so that the half size matches the quad as it is really
      // drawn.
      quad.halfSize = (g.max - g.min) * (shrink / 2.0f);
      batch.Add(quad);
    }
  }
}

}  // namespace Platform
