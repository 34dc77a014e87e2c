#pragma once
// OpenGL reads pictures from the bottom row up; an Image keeps its rows from the top.
#include <algorithm>
#include <cstddef>

#include "engine/render/renderer.h"

namespace Platform {

inline void FlipRows(Image& image) {
  const auto row = static_cast<std::ptrdiff_t>(image.width) * 4;
  for (int y = 0; y < image.height / 2; ++y)
    std::swap_ranges(image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row,
                     image.rgba.begin() + (image.height - 1 - y) * row);
}

}  // namespace Platform
