/*
 * Reads a material's named properties into the plain values of a MaterialLook, clamping the shares
 * it reads to 0..1 and filling in defaults where the material sets none.
 */
#include "engine/render/gl/material_look.h"

#include <algorithm>

namespace Platform {
namespace {

float Unit(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

MaterialLook LookOf(const Material& material) {
  MaterialLook look;
  look.color = material.BaseColor();
  float flash = 0;
  if (material.HasFloat("_IndicatorAlpha")) {
    flash = Unit(material.GetFloat("_IndicatorAlpha"));
    Color tint = material.GetColor("_IndicatorColor");
    // Without a colour of its own the flash is white.
    if (tint == Color(0, 0, 0, 0)) tint = Color(1, 1, 1, 1);
    // Only the colour channels are mixed, so a flash leaves alpha, and with it the transparency
    // test below, unchanged.
    look.color = Color(glm::mix(Vector3(look.color), Vector3(tint), flash), look.color.a);
  }
  const Texture cube = material.GetTexture("_Cube");
  const float defaultReflectivity = cube.cube ? 0.35f : 0.0f;
  // A flash of 0.6 gives a self-lit share of at least 0.3, even without emission.
  look.surface = {std::max(Unit(material.GetFloat("_Emission")), flash * 0.5f), Unit(material.GetFloat("_Glossiness")),
                  material.HasFloat("_Reflectivity") ? Unit(material.GetFloat("_Reflectivity")) : defaultReflectivity,
                  0};
  if (const float tile = material.GetFloat("_TileSize"); tile > 0) {
    const Color other = material.GetColor("_TileColor");
    look.tiles = glm::vec4(other == Color(0, 0, 0, 0) ? Vector3(material.BaseColor()) : Vector3(other), tile);
  }
  look.image = material.GetTexture("_MainTex").image;
  look.cube = cube.cube;
  // Without a cube there is nothing to mirror, so even an explicit "_Reflectivity" is dropped.
  if (!look.cube) look.surface.z = 0;
  look.transparent = look.color.a < 0.999f;
  return look;
}

}  // namespace Platform
