#pragma once
// How a shared material reads to the renderer: the material's named properties the shaders understand.
//   color             base colour; alpha below 1 draws it see-through
//   "_IndicatorAlpha" share of "_IndicatorColor" laid over the base colour (a highlight flash); the flash
//                     also lights the surface up by the same share
//   "_Emission"       0..1, how much of the colour shows regardless of light (glowing things)
//   "_Glossiness"     0..1, strength and tightness of the sun's highlight
//   "_Reflectivity"   0..1, how much of the "_Cube" surroundings a surface mirrors
//   "_MainTex"        an image multiplied into the base colour
//   "_Cube"           a cube render target sampled as reflections
//   "_TileSize"       world units a side of the square tiles laid on the surface's upward faces (a floor);
//                     none without it
//   "_TileColor"      the colour of every other tile; without it every tile has the base colour
#include <memory>
#include <string>

#include "engine/core/math_types.h"
#include "engine/render/render.h"

namespace Platform {

struct MaterialLook {
  Color color{1, 1, 1, 1};
  // Self-lit share, glossiness, reflectivity, unused.
  glm::vec4 surface{0, 0, 0, 0};
  // The colour of every other tile, and the tiles' size (0: no tiles).
  glm::vec4 tiles{0, 0, 0, 0};
  std::string image;
  std::shared_ptr<CubeRenderTarget> cube;
  bool transparent = false;
};

MaterialLook LookOf(const Material& material);

}  // namespace Platform
