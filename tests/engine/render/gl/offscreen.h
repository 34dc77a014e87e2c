#pragma once
// An off-screen window with a renderer for tests that look at drawn pictures, and ways to read them: pixel
// colours, colours "under light" (a material colour scaled by how lit the surface is) and where things are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"
#include "support/gl_context.h"

// Opens a hidden window (on SDL's off-screen driver unless another is asked for) and a renderer of engine.
// Without any OpenGL context here the test skips, or fails where one is required (see gl_context.h).
class Offscreen {
 public:
  void Open(Platform::Engine& engine) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Platform::WindowSettings settings;
    settings.hidden = true;
    settings.vsync = false;
    std::string why;
    window = Platform::Window::Open(settings, &why);
    if (!window) FAIL_OR_SKIP_WITHOUT_GL(why);
    renderer = Platform::Renderer::Create(engine, &why);
    ASSERT_TRUE(renderer) << why;
  }

  Platform::Image Draw(Platform::Vector2 size = {540, 960}) {
    renderer->DrawFrame(size);
    return renderer->ReadPixels();
  }

  std::unique_ptr<Platform::Window> window;
  std::unique_ptr<Platform::Renderer> renderer;
};

struct Rgb {
  float r, g, b;
};

inline Rgb PixelAt(const Platform::Image& image, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
  return {image.rgba[at] / 255.0f, image.rgba[at + 1] / 255.0f, image.rgba[at + 2] / 255.0f};
}

// True when the pixel is the colour as some light shows it: every channel scaled by about the same amount,
// between deep shade and a little over full sun (the sun and the sky tint the light only slightly).
inline bool LooksLit(Rgb pixel, Platform::Color color) {
  const float base[3] = {color.r, color.g, color.b};
  const float seen[3] = {pixel.r, pixel.g, pixel.b};
  float lowest = 10, highest = 0;
  for (int c = 0; c < 3; ++c) {
    if (base[c] < 0.12f) {
      if (seen[c] > 0.15f) return false;
      continue;
    }
    const float k = seen[c] / base[c];
    lowest = std::min(lowest, k);
    highest = std::max(highest, k);
  }
  if (highest == 0) return true;
  return lowest > 0.25f && highest < 1.45f && highest / lowest < 1.2f;
}

// The colours a set of materials shows: each opaque one, and each see-through one laid over each opaque one.
inline std::vector<Platform::Color> SeenColors(const std::vector<Platform::Color>& materials) {
  std::vector<Platform::Color> seen;
  for (const auto& c : materials)
    if (c.a >= 1) seen.push_back(c);
  const size_t opaque = seen.size();
  for (const auto& c : materials)
    if (c.a < 1)
      for (size_t i = 0; i < opaque; ++i)
        seen.push_back(Platform::Color(glm::mix(glm::vec3(seen[i]), glm::vec3(c), c.a), 1));
  return seen;
}

// The share of pixels within radius of a point (image pixels, rows from the top) that look like one of colors.
inline float ShareLookingLike(const Platform::Image& image, Platform::Vector2 at, int radius,
                              const std::vector<Platform::Color>& colors) {
  int inside = 0, matching = 0;
  for (int y = static_cast<int>(at.y) - radius; y <= static_cast<int>(at.y) + radius; ++y)
    for (int x = static_cast<int>(at.x) - radius; x <= static_cast<int>(at.x) + radius; ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      ++inside;
      const Rgb p = PixelAt(image, x, y);
      if (std::any_of(colors.begin(), colors.end(), [&](const Platform::Color& c) { return LooksLit(p, c); }))
        ++matching;
    }
  return inside ? static_cast<float>(matching) / static_cast<float>(inside) : 0.0f;
}
