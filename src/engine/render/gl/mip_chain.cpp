/*
 * Makes the next smaller level of an image by averaging blocks of two by two texels in integer
 * arithmetic.
 */
#include "engine/render/gl/mip_chain.h"

#include <algorithm>

namespace Platform {

ImageLevel HalveImage(const ImageLevel& level) {
  ImageLevel half{std::max(1, level.width / 2), std::max(1, level.height / 2), {}};
  half.rgba.resize(static_cast<size_t>(half.width) * half.height * 4);
  // A side of one texel stays one texel: its level's texel is used twice.
  const int stepX = level.width > 1 ? 1 : 0, stepY = level.height > 1 ? 1 : 0;
  auto at = [&](int x, int y) { return level.rgba.data() + (static_cast<size_t>(y) * level.width + x) * 4; };
  for (int y = 0; y < half.height; ++y)
    for (int x = 0; x < half.width; ++x) {
      // Beyond a side of one texel, an odd last column or row is left out: a width of 5 halves to
      // 2, which covers columns 0 to 3.
      const std::uint8_t* texels[4] = {at(2 * x, 2 * y), at(2 * x + stepX, 2 * y), at(2 * x, 2 * y + stepY),
                                       at(2 * x + stepX, 2 * y + stepY)};
      unsigned alpha = 0, plain[3] = {0, 0, 0}, weighed[3] = {0, 0, 0};
      for (const std::uint8_t* t : texels) {
        alpha += t[3];
        for (int c = 0; c < 3; ++c) {
          plain[c] += t[c];
          weighed[c] += t[c] * t[3];
        }
      }
      std::uint8_t* out = half.rgba.data() + (static_cast<size_t>(y) * half.width + x) * 4;
      // Adding half the divisor rounds to the nearest value. One opaque texel of 200 among three
      // clear black ones gives (51000 + 127) / 255 = 200, where a plain mean gives 50.
      for (int c = 0; c < 3; ++c)
        out[c] = static_cast<std::uint8_t>(alpha ? (weighed[c] + alpha / 2) / alpha : (plain[c] + 2) / 4);
      out[3] = static_cast<std::uint8_t>((alpha + 2) / 4);
    }
  return half;
}

}  // namespace Platform
