/*
 * Translates each guide primitive into batch entries: lines pass straight through, a box becomes
 * its twelve edges, and a sphere becomes one quad spanned by the view's right and up vectors.
 * Those two should have unit length, or the disc will not match the radius.
 */
#include "engine/render/gl/guide_sprites.h"

namespace Platform {
namespace {

void WireBox(Vector3 centre, Vector3 size, Color color, SpriteBatch& batch) {
  const Vector3 h = size / 2.0f;
  // Bits 0, 1 and 2 of i pick the positive side in x, y and z, so corner 5 is (+x, -y, +z).
  auto corner = [&](int i) { return centre + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z); };
  // Each edge joins two corners that differ in one axis bit.
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if (!(i & bit)) batch.Line(corner(i), corner(i | bit), color);
}

}  // namespace

void AddGuideSprites(const std::vector<Guides::Primitive>& guides, Vector3 viewRight, Vector3 viewUp,
                     SpriteBatch& batch) {
  using Kind = Guides::Primitive::Kind;
  for (const Guides::Primitive& g : guides) {
    switch (g.kind) {
      case Kind::Line:
        batch.Line(g.a, g.b, g.color);
        break;
      case Kind::WireBox:
        WireBox(g.a, g.b, g.color, batch);
        break;
      case Kind::Sphere: {
        SpriteQuad disc;
        const Vector3 r = viewRight * g.radius, u = viewUp * g.radius;
        disc.corners[0] = g.a - r - u;
        disc.corners[1] = g.a + r - u;
        disc.corners[2] = g.a + r + u;
        disc.corners[3] = g.a - r + u;
        disc.color = g.color;
        // A corner radius equal to half the side rounds the square into a full circle.
        disc.halfSize = {g.radius, g.radius};
        disc.cornerRadius = g.radius;
        batch.Add(disc);
        break;
      }
    }
  }
}

}  // namespace Platform
