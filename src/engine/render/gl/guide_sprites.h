#pragma once
// Editor guides as sprites: lines and wire boxes as lines, spheres as discs facing the viewer.
#include <vector>

#include "engine/render/gl/sprite_batch.h"
#include "engine/render/guides.h"

namespace Platform {

void AddGuideSprites(const std::vector<Guides::Primitive>& guides, Vector3 viewRight, Vector3 viewUp,
                     SpriteBatch& batch);

}  // namespace Platform
