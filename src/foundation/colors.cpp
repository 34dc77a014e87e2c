#include "foundation/colors.h"

#include <algorithm>
#include <cmath>

namespace Utility::Colors {
namespace {

using Platform::Color;

struct Hsv {
  float h = 0;
  float s = 0;
  float v = 0;
};

// The channel holding the value picks the hue sector: blue only when strictly largest, then green, then red.
struct Sector {
  float offset;
  float dominant;
  float first;
  float second;
};

Sector DominantSector(Color c) {
  if (c.b > c.g && c.b > c.r) return {4, c.b, c.r, c.g};
  if (c.g > c.r) return {2, c.g, c.b, c.r};
  return {0, c.r, c.g, c.b};
}

// Hexcone model, hue as a fraction of a full turn.
Hsv ToHsv(Color c) {
  const Sector sector = DominantSector(c);
  Hsv hsv;
  hsv.v = sector.dominant;
  if (sector.dominant == 0) return hsv;
  const float spread = sector.dominant - std::min(sector.first, sector.second);
  if (spread == 0) return hsv;
  hsv.s = spread / sector.dominant;
  hsv.h = (sector.offset + (sector.first - sector.second) / spread) / 6;
  if (hsv.h < 0) hsv.h += 1;
  return hsv;
}

Color FromHsv(Hsv hsv) {
  const float v = hsv.v;
  if (hsv.s == 0) return {v, v, v, 1};
  if (v == 0) return {0, 0, 0, 1};
  const float sector = std::floor(hsv.h * 6);
  // Hues outside the sectors the conversion knows (including NaN) give black.
  if (!(sector >= -1 && sector <= 6)) return {0, 0, 0, 1};
  const float t = hsv.h * 6 - sector;
  const float p = v * (1 - hsv.s);
  const float q = v * (1 - hsv.s * t);
  const float u = v * (1 - hsv.s * (1 - t));
  switch (static_cast<int>(sector)) {
    case 0:
    case 6:
      return {v, u, p, 1};
    case 1:
      return {q, v, p, 1};
    case 2:
      return {p, v, u, 1};
    case 3:
      return {p, q, v, 1};
    case 4:
      return {u, p, v, 1};
    default:  // 5 and -1
      return {v, p, q, 1};
  }
}

}  // namespace

namespace ColorExtensions {

Color R(Color c, float r) { return {r, c.g, c.b, c.a}; }
Color G(Color c, float g) { return {c.r, g, c.b, c.a}; }
Color B(Color c, float b) { return {c.r, c.g, b, c.a}; }
Color A(Color c, float a) { return {c.r, c.g, c.b, a}; }

float H(Color c) { return ToHsv(c).h; }
float S(Color c) { return ToHsv(c).s; }
float V(Color c) { return ToHsv(c).v; }

Color H(Color c, float h) {
  Hsv hsv = ToHsv(c);
  hsv.h = h;
  return FromHsv(hsv);
}

Color S(Color c, float s) {
  Hsv hsv = ToHsv(c);
  hsv.s = s;
  return FromHsv(hsv);
}

Color V(Color c, float v) {
  Hsv hsv = ToHsv(c);
  hsv.v = v;
  return FromHsv(hsv);
}

}  // namespace ColorExtensions

}  // namespace Utility::Colors
