#pragma once
// The smaller copies of an image that a texture samples when it shows smaller than its pixels, made on the CPU:
// a GPU's own mipmap generation costs a software rasteriser a shader compile at the first image a game shows.
#include <cstdint>
#include <vector>

namespace Platform {

struct ImageLevel {
  int width = 0;
  int height = 0;
  // RGBA, 8 bits a channel.
  std::vector<std::uint8_t> rgba;
};

// The level below one: half the size (at least 1 each way), each texel the mean of the two by two it covers.
// Colours are weighed by their alpha, so that clear texels (whatever colour they keep) do not darken edges.
ImageLevel HalveImage(const ImageLevel& level);

}  // namespace Platform
