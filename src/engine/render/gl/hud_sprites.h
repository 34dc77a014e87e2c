#pragma once
// Turns on-screen widgets and 3D text labels into sprites: the HUD in picture pixels (y up), labels in the
// world facing the viewer.
#include <vector>

#include "engine/render/gl/camera_math.h"
#include "engine/render/gl/scene_snapshot.h"
#include "engine/render/gl/sprite_batch.h"
#include "engine/render/gl/text_layout.h"

namespace Platform {

// Outline of HUD and label text, in distance units of the glyph atlas: a thin dark rim that keeps light text
// readable over a light floor.
inline constexpr float kTextOutline = 0.22f;

// Adds every shown widget below the roots in tree order (a node's own widgets, then its children) for a
// screen of this many pixels.
void AddHudSprites(const std::vector<const SceneNode*>& roots, Vector2 screen, GlyphAtlas& atlas, SpriteBatch& batch,
                   TextBlock& scratch);

// Adds the labels, each centred on its node and turned to face the view; a label's size follows its node's
// scale. Each is drawn pull units nearer the eye and shrunk to look the same, so that the scene's depth hides
// it behind what stands before it but not in the surface it rises out of.
void AddLabelSprites(const std::vector<LabelDraw>& labels, const View& view, float pull, GlyphAtlas& atlas,
                     SpriteBatch& batch, TextBlock& scratch);

}  // namespace Platform
