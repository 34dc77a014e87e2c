#pragma once
// Draws the engine's scene (meshes, cameras, labels, particles) and its on-screen widgets into the current
// OpenGL context, which a Window provides. Game code sees only this header; OpenGL lives in backends/.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math_types.h"

namespace Platform {

class Engine;

// Pixels read back from the framebuffer: RGBA, 8 bits a channel, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Writes an image as a PNG file; false with *error set when it cannot be written.
bool WritePng(const Image& image, const std::string& path, std::string* error);

struct RenderStats {
  int drawCalls = 0;
};

class Renderer {
 public:
  // A renderer of the engine's scene in the context current on this thread.
  static std::unique_ptr<Renderer> Create(Engine& engine);

  virtual ~Renderer() = default;

  // Draws one frame of the engine's current state into the default framebuffer of this size in pixels.
  virtual void DrawFrame(Vector2 drawableSize) = 0;
  // The last frame drawn, as the player saw it.
  virtual Image ReadPixels() const = 0;
  // Figures of the last frame drawn.
  virtual RenderStats Stats() const = 0;
};

}  // namespace Platform
